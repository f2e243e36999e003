/*
 * Runs direct SQL on an existing SQLite file, opening it anew for every call and closing it when
 * db_ptr goes out of scope. Files are opened read-write without SQLITE_OPEN_CREATE, so a missing
 * file fails. each_row prepares one statement, hands every result row to a callback, then
 * finalizes it. sql_value keeps the first column of the first row, and sql_dump prints every table
 * in name order with its rows in rowid order.
 */
#include "store_sql.h"

#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace testing_nvr {

namespace {

struct db_closer {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using db_ptr = std::unique_ptr<sqlite3, db_closer>;

db_ptr open_db(const std::string &file)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The handle is owned even on failure, because SQLite can return a handle with an error code
    // and that handle still needs closing.
    db_ptr owner(db);
    if (rc != SQLITE_OK)
        return nullptr;
    // A busy database makes calls wait up to 30 seconds instead of failing at once.
    sqlite3_busy_timeout(db, 30000);
    return owner;
}

// Calls row(statement) for every row of query.
template <class Row>
bool each_row(sqlite3 *db, const std::string &query, Row row)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sql: %s: %s\n", sqlite3_errmsg(db), query.c_str());
        return false;
    }
    // Stepping ends at the first result that is not a row, whether done or an error, and true is
    // still returned.
    while (sqlite3_step(statement) == SQLITE_ROW)
        row(statement);
    sqlite3_finalize(statement);
    return true;
}

std::string column_text(sqlite3_stmt *statement, int column)
{
    const unsigned char *text = sqlite3_column_text(statement, column);
    // SQL NULL prints as "(null)", so in a dump it differs from an empty string.
    return text ? reinterpret_cast<const char *>(text) : "(null)";
}

} // namespace

bool sql_exec(const std::string &file, const std::string &statements)
{
    db_ptr db = open_db(file);
    char *error = nullptr;
    // sqlite3_exec runs every statement in the text, separated by semicolons, and stops at the
    // first one that fails.
    if (!db || sqlite3_exec(db.get(), statements.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sql: %s: %s\n", error ? error : "cannot open", statements.c_str());
        sqlite3_free(error);
        return false;
    }
    return true;
}

std::string sql_value(const std::string &file, const std::string &query)
{
    // "(no row)" is also returned when the file cannot be opened or the query does not prepare.
    std::string value = "(no row)";
    bool first = true;
    if (db_ptr db = open_db(file))
        each_row(db.get(), query, [&](sqlite3_stmt *s) {
            if (first)
                value = column_text(s, 0);
            first = false;
        });
    return value;
}

std::string sql_dump(const std::string &file)
{
    db_ptr db = open_db(file);
    if (!db)
        return "(no database)";
    std::vector<std::string> tables;
    each_row(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
             [&](sqlite3_stmt *s) { tables.push_back(column_text(s, 0)); });
    std::string dump;
    for (const std::string &table : tables) {
        dump += "[" + table + "]\n";
        // Ordering by rowid keeps the row order the same from one dump to the next.
        each_row(db.get(), "SELECT * FROM \"" + table + "\" ORDER BY rowid", [&](sqlite3_stmt *s) {
            // Each column is followed by "|", so a row of values 1 and NULL prints as "1|(null)|".
            for (int c = 0; c < sqlite3_column_count(s); c++)
                dump += column_text(s, c) + "|";
            dump += "\n";
        });
    }
    return dump;
}

} // namespace testing_nvr
