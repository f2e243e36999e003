// Direct SQL on a database file of a test root, for setting up states that
// no endpoint makes (a disabled slot that keeps its name, a full user
// table) and for seeing exactly what a request changed.
#pragma once

#include <string>

namespace testing_nvr {

// Runs statements on the database file; false (with the error on stderr)
// when SQLite refuses them.
bool sql_exec(const std::string &file, const std::string &statements);

// The first column of the first row of a query, or "(no row)".
std::string sql_value(const std::string &file, const std::string &query);

// Every row of every table, table by table in name order: equal dumps mean
// an unchanged database.
std::string sql_dump(const std::string &file);

} // namespace testing_nvr
