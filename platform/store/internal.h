// Inner parts of the store, for its own sources only.
#pragma once

#include "record_layout.h"

#include <memory>
#include <mutex>
#include <span>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct SqliteCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// One open database of this process.
struct Store {
    std::string path; // device path, as the callers name it
    pid_t owner = 0;  // the process that opened it
    SqliteDb db;
    std::vector<const RecordKind *> kinds; // kinds whose table is known to exist

    Store() = default;
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;
    ~Store();
};

// Every store call runs under this lock: the messaging thread of nvrcgi reads
// the store from reply callbacks while the main thread may be writing.
std::mutex &store_mutex();

// The store of path, opened and given its schema on first use; nullptr when it
// cannot be opened.  The caller holds store_mutex().
Store *open_store(std::string_view path);

// Runs fn(Store &) on the store of path under the lock; -1 when it cannot be opened.
template <class Fn>
int with_store(std::string_view path, Fn &&fn)
{
    std::lock_guard<std::mutex> lock(store_mutex());
    Store *store = open_store(path);
    return store ? fn(*store) : -1;
}

// A prepared statement, or null (with a line on standard error) when the SQL is refused.
Statement prepare(Store &store, const std::string &sql);
// Runs a statement that carries no values to its end; 0 or -1.
int run_sql(Store &store, const std::string &sql);
// Steps a prepared statement that returns no rows, then resets it for the next binding.
int step_done(Store &store, sqlite3_stmt *statement);

// A write transaction.  BEGIN IMMEDIATE takes the write lock up front (waiting
// for it under the busy timeout), so a writer never fails half-way on a lock
// another process holds.  Rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Store &store);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool begun() const { return begun_; }
    int commit();

private:
    Store &store_;
    bool begun_ = false;
};

// Binds a text as a value (never NULL, even for an empty view without data).
int bind_text(sqlite3_stmt *statement, int index, std::string_view text);

// "name" with the double quotes of an SQL identifier.  Only names from the
// constant descriptions (checked by store_identifier) ever get here.
std::string sql_name(const char *name);

// Record tables (record_sql.cpp).
using DefaultsFill = void (*)(void *record, int key);
std::vector<const Field *> stored_fields(const RecordKind &kind, bool copied_only);
std::string select_sql(const RecordKind &kind, std::string_view tail);
void load_row(sqlite3_stmt *statement, const RecordKind &kind, void *out);
Statement prepare_insert(Store &store, const RecordKind &kind, const char *verb);
int insert_row(Store &store, sqlite3_stmt *insert, const RecordKind &kind, int key, const void *record);
int bind_fields(sqlite3_stmt *statement, std::span<const Field *const> fields, const void *record, int first);
int create_kind(Store &store, const RecordKind &kind, DefaultsFill fill);
int ensure_kind(Store &store, const RecordKind &kind);

// Arrays and nested records are kept as one JSON text column (record_json.cpp).
bool field_is_json(const Field &field);
std::string field_to_json(const Field &field, const unsigned char *record);
void field_from_json(const Field &field, unsigned char *record, const char *text);

// The factory state of a database (defaults.cpp): its record kinds with the
// filling of their default records, and its parameters with their values.
struct KindDefaults {
    const RecordKind *kind;
    DefaultsFill fill; // nullptr: the record is all zero but its key
};
struct ParamDefault {
    const char *key;
    const char *value;
};
struct StoreSchema {
    std::span<const KindDefaults> kinds;
    std::span<const ParamDefault> params;
};
const StoreSchema &schema_for(std::string_view path);

// Creates the parameter table with the given factory values (params.cpp).
int create_params(Store &store, std::span<const ParamDefault> params);

// Creates the tables and factory records of a fresh or older database (schema.cpp).
int setup_schema(Store &store);
