// The tables of a database.  None is made in advance: a record that was never
// changed is its factory value (defaults.cpp) and needs no row, so a kind's
// table is made by the first change that stores a row of it, inside that
// change's transaction.  A device that has only been read has no tables.
#include "internal.h"

#include <algorithm>

namespace {

// The type alone: every row is written with all its columns bound, never
// NULL.  Each process parses every table's declaration at its first
// statement, and constraints of no use doubled that cost; tables made by
// earlier builds keep theirs.
const char *column_declaration(const Field &field)
{
    if (field_is_json(field) || field.type == FieldType::TEXT)
        return " TEXT";
    if (field.type == FieldType::F64)
        return " REAL";
    return " INTEGER";
}

bool known(const Store &store, const char *table)
{
    return std::find(store.tables.begin(), store.tables.end(), table) != store.tables.end();
}

int create_table(Store &store, const char *table, const std::string &columns)
{
    if (run_sql(store, "CREATE TABLE IF NOT EXISTS " + sql_name(table) + " (" + columns + ")"))
        return -1;
    store.tables.emplace_back(table);
    return 0;
}

} // namespace

int table_exists(Store &store, const char *table)
{
    if (known(store, table))
        return 1;
    // The schema SQLite has parsed answers without a statement to prepare;
    // tables are never dropped, so a table found there exists.
    if (sqlite3_table_column_metadata(store.db.get(), "main", table, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr) == SQLITE_OK) {
        store.tables.emplace_back(table);
        return 1;
    }
    // Not there: asked of the file, whose schema another process may have
    // changed since it was parsed.
    // Prepared once per connection: a request may ask for several tables.
    if (!store.table_lookup)
        store.table_lookup = prepare(store, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    sqlite3_stmt *exists = store.table_lookup.get();
    if (!exists || sqlite3_bind_text(exists, 1, table, -1, SQLITE_STATIC) != SQLITE_OK)
        return -1;
    int rc = sqlite3_step(exists);
    // Reset at once: a statement left at a row keeps its read transaction.
    sqlite3_reset(exists);
    sqlite3_clear_bindings(exists);
    if (rc == SQLITE_ROW) {
        store.tables.emplace_back(table);
        return 1;
    }
    return rc == SQLITE_DONE ? 0 : -1;
}

int ensure_kind_table(Store &store, const RecordKind &kind)
{
    if (known(store, kind.table))
        return 0;
    if (!store_kind_valid(kind))
        return -1;
    std::string columns = sql_name(kind.key) + " INTEGER PRIMARY KEY";
    for (const Field *field : stored_fields(kind, false))
        columns += ", " + sql_name(field->name) + column_declaration(*field);
    return create_table(store, kind.table, columns);
}

int ensure_param_table(Store &store)
{
    if (known(store, "param"))
        return 0;
    return create_table(store, "param", "\"key\" TEXT PRIMARY KEY NOT NULL, \"value\" TEXT");
}

void remember_kind(Store &store, const RecordKind &kind)
{
    if (std::find(store.kinds.begin(), store.kinds.end(), &kind) == store.kinds.end())
        store.kinds.push_back(&kind);
}
