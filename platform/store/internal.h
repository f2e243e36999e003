// Inner parts of the store, for its own sources only.
#pragma once

#include "record_layout.h"

#include <cstdint>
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
    bool read_only = false;                // opened for reads only: no file of it is written
    bool writable = false;                 // in WAL mode, ready for write transactions
    int depth = 0;                         // open transactions: the outermost, then savepoints
    std::vector<std::string> tables;       // tables known to exist (tables are never dropped)
    std::vector<const RecordKind *> kinds; // kinds this process has used on it
    Statement table_lookup;                // asks the file whether a table exists (table_exists)

    Store() = default;
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;
    ~Store();
};

// Every store call runs under this lock: the messaging thread of nvrcgi reads
// the store from reply callbacks while the main thread may be writing.  It is
// recursive so that the calls made inside store_change() take part in its
// transaction.
std::recursive_mutex &store_mutex();

// How a call needs its database: a read never makes the file (a device that
// has never saved anything answers its factory values), a change does.
// RECOVER is a read again through a writing connection, when the read-only
// one failed (needs_writer).
enum class Open { EXISTING, RECOVER, CREATE };

// The store of path, opened on first use and ready for writing when how is
// CREATE.  nullptr when it cannot be opened; for EXISTING also when the file
// does not exist, which *absent then tells.  The caller holds store_mutex().
Store *open_store(std::string_view path, Open how, bool *absent = nullptr);

// Whether this process holds a transaction on the database of path.
bool store_in_transaction(std::string_view path);

// The read image (image.cpp): a read answered from it needs no SQLite.
// NOT_HERE when it cannot answer: no image of the database as it is now,
// the kind not in it, or this process inside a transaction on the
// database; the read then goes through SQLite.  Take store_mutex().
enum class ImageAnswer { ANSWERED, NOT_HERE };
// The record of key (its factory value when it has no row).
ImageAnswer image_read_record(std::string_view path, const RecordKind &kind, int key, void *out);
// The records of keys 0 to count - 1, count at most kind.slots.
ImageAnswer image_read_records(std::string_view path, const RecordKind &kind, unsigned char *records, int count);
// The saved value of a parameter: *saved false when it has none.
ImageAnswer image_read_param(std::string_view path, std::string_view key, std::string *value, bool *saved);
// Writes the image anew when it is not of the database as it is now: after
// an outermost commit, and after a read through SQLite that the image
// could not answer.
void image_after_commit(Store &store);
void image_after_read(Store &store);
// Forgets the images this process has mapped (store_close_all).
void image_forget_all();

// Runs fn(Store &) for a change, on the store of path made when missing;
// -1 when it cannot be opened.
template <class Fn>
int with_store(std::string_view path, Fn &&fn)
{
    std::lock_guard<std::recursive_mutex> lock(store_mutex());
    Store *store = open_store(path, Open::CREATE);
    return store ? fn(*store) : -1;
}

// Runs fn(Store *) for a read: nullptr when the database does not exist yet,
// so that everything in it is at its factory value.  -1 when it exists but
// cannot be opened.
// Whether the last failure of the read-only connection store calls for a
// writing one: a WAL left with frames by a writer that died needs a
// writer's recovery, which a read-only connection cannot run; it fails
// (after SQLite's retries) with a locking error.
bool needs_writer(const Store &store);

template <class Fn>
int with_store_read(std::string_view path, Fn &&fn)
{
    std::lock_guard<std::recursive_mutex> lock(store_mutex());
    bool absent = false;
    Store *store = open_store(path, Open::EXISTING, &absent);
    if (!store && !absent)
        return -1;
    int rc = fn(store);
    if (rc < 0 && store && needs_writer(*store) && (store = open_store(path, Open::RECOVER)))
        rc = fn(store);
    if (rc >= 0 && store)
        image_after_read(*store);
    return rc;
}

// The WAL and its index stay when db, the last connection to its file,
// closes, so that no request makes them again (docs/store.md "Files").
void keep_wal_files(sqlite3 *db);

// A prepared statement, or null (with a line on standard error) when the SQL is refused.
Statement prepare(Store &store, const std::string &sql);
// Runs a statement that carries no values to its end; 0 or -1.
int run_sql(Store &store, const std::string &sql);
// Steps a prepared statement that returns no rows, then resets it for the next binding.
int step_done(Store &store, sqlite3_stmt *statement);

// A write transaction.  The outermost one is BEGIN IMMEDIATE, which takes the
// write lock up front (waiting for it under the busy timeout), so a writer
// never fails half-way on a lock another process holds, and what it reads
// inside cannot change before it commits.  One begun inside another is a
// savepoint of it.  Rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Store &store);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool begun() const { return begun_; }
    int commit();

private:
    int end(bool keep);

    Store &store_;
    bool begun_ = false;
};

// Binds a text as a value (never NULL, even for an empty view without data).
int bind_text(sqlite3_stmt *statement, int index, std::string_view text);

// "name" with the double quotes of an SQL identifier.  Only names from the
// constant descriptions (checked by store_identifier) ever get here.
std::string sql_name(const char *name);

// Tables (schema.cpp).  A table is made by the first change that needs it,
// inside that change's transaction.
// 1 when the table exists, 0 when it does not, -1 when the store fails.
int table_exists(Store &store, const char *table);
int ensure_kind_table(Store &store, const RecordKind &kind);
int ensure_param_table(Store &store);
// Notes that this process used kind on the store (copy_table_column_int
// names only such kinds and those of the database's schema).
void remember_kind(Store &store, const RecordKind &kind);

// Records as rows (record_sql.cpp).  Only records that differ from their
// factory value have a row.
std::vector<const Field *> stored_fields(const RecordKind &kind, bool copied_only);
std::string select_sql(const RecordKind &kind, std::string_view tail);
// Fills out from a row of select_sql (cleared first: what the row leaves out is zero).
void load_row(sqlite3_stmt *statement, const RecordKind &kind, void *out);
// The record of key in the database of path: its row, or its factory value
// when it has none (also when store is nullptr, a database not made yet).
// 0 or -1.
int load_record(std::string_view path, Store *store, const RecordKind &kind, int key, void *out);
// Stores record as the record of key inside the caller's transaction,
// writing only a change: a record equal to its factory value has no row,
// and a row that already holds it is left alone.  0 or -1.
int put_record(Store &store, const RecordKind &kind, int key, const void *record);

// Arrays and nested records are kept as one JSON text column (record_json.cpp).
bool field_is_json(const Field &field);
std::string field_to_json(const Field &field, const unsigned char *record);
void field_from_json(const Field &field, unsigned char *record, const char *text);

// The factory state of a database (defaults.cpp): its record kinds with the
// filling of their default records, and its parameters with their values.
using DefaultsFill = void (*)(void *record, int key);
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
    // Kept in RAM on the device (gone at every boot): commits are not synced.
    bool in_ram = false;
    // The database's other kinds, all zero but their key on a fresh device.
    // Apart from kinds, so that the backup fingerprint (part of every
    // exported file) does not change with them.
    std::span<const std::span<const RecordKind>> other_kinds;
    // Device path of the database's read image (image.cpp), nullptr for none.
    const char *image = nullptr;
};
const StoreSchema &schema_for(std::string_view path);
// Calls each(const RecordKind &) for every kind of the schema, both lists.
template <class Each>
void for_each_kind(const StoreSchema &schema, Each &&each)
{
    for (const KindDefaults &entry : schema.kinds)
        each(*entry.kind);
    for (std::span<const RecordKind> group : schema.other_kinds)
        for (const RecordKind &kind : group)
            each(kind);
}
// The factory record of key: zero but for its key and its kind's defaults.
void factory_record(std::string_view path, const RecordKind &kind, int key, void *out);
// The factory value of a parameter, or nullptr for a key without one.
const char *factory_param(std::string_view path, std::string_view key);
