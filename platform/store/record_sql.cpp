// Records as table rows: one column per field, named after it.  Integers are
// INTEGER columns, texts TEXT columns, arrays and nested records one JSON
// text column each.  The key is the INTEGER PRIMARY KEY column.
#include "internal.h"
#include "text.h"

#include <algorithm>
#include <cstring>

namespace {

const char *column_declaration(const Field &field)
{
    if (field_is_json(field) || field.type == FieldType::TEXT)
        return " TEXT NOT NULL DEFAULT ''";
    if (field.type == FieldType::F64)
        return " REAL NOT NULL DEFAULT 0";
    return " INTEGER NOT NULL DEFAULT 0";
}

int bind_value(sqlite3_stmt *statement, int index, const Field &field, const unsigned char *record)
{
    const unsigned char *at = record + field.offset;
    if (field_is_json(field)) {
        std::string json = field_to_json(field, record);
        return sqlite3_bind_text(statement, index, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
    }
    switch (field.type) {
    case FieldType::I32: {
        int32_t v;
        std::memcpy(&v, at, sizeof v);
        return sqlite3_bind_int64(statement, index, v);
    }
    case FieldType::U32: {
        uint32_t v;
        std::memcpy(&v, at, sizeof v);
        return sqlite3_bind_int64(statement, index, v);
    }
    case FieldType::F64: {
        double v;
        std::memcpy(&v, at, sizeof v);
        return sqlite3_bind_double(statement, index, v);
    }
    case FieldType::TEXT: {
        // Stored as it will be read back: cut at width - 1 even when the field lacks its NUL.
        const char *text = reinterpret_cast<const char *>(at);
        return sqlite3_bind_text(statement, index, text, static_cast<int>(strnlen(text, field.width - 1)),
                                 SQLITE_TRANSIENT);
    }
    case FieldType::RECORD:
        break; // kept as JSON above
    }
    return SQLITE_MISUSE;
}

const char *column_text(sqlite3_stmt *statement, int column)
{
    return reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
}

void load_value(sqlite3_stmt *statement, int column, const Field &field, unsigned char *record)
{
    unsigned char *at = record + field.offset;
    if (field_is_json(field)) {
        if (const char *json = column_text(statement, column))
            field_from_json(field, record, json);
        return;
    }
    switch (field.type) {
    case FieldType::I32:
    case FieldType::U32: {
        // Both widths keep the low 32 bits: an unsigned mask is stored as its
        // unsigned value, a signed integer as its signed one.
        uint32_t v = static_cast<uint32_t>(sqlite3_column_int64(statement, column));
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case FieldType::F64: {
        double v = sqlite3_column_double(statement, column);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case FieldType::TEXT:
        if (const char *text = column_text(statement, column))
            copy_text(reinterpret_cast<char *>(at), field.width,
                      std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))));
        break;
    case FieldType::RECORD:
        break; // kept as JSON above
    }
}

} // namespace

std::vector<const Field *> stored_fields(const RecordKind &kind, bool copied_only)
{
    const Field *key = store_key_field(kind);
    std::vector<const Field *> fields;
    for (const Field &field : kind.layout->fields)
        if (&field != key && !(copied_only && (field.flags & FIELD_PER_CHANNEL)))
            fields.push_back(&field);
    return fields;
}

std::string select_sql(const RecordKind &kind, std::string_view tail)
{
    std::string sql = "SELECT " + sql_name(kind.key);
    for (const Field *field : stored_fields(kind, false))
        sql += ", " + sql_name(field->name);
    sql += " FROM " + sql_name(kind.table) + " ";
    sql += tail;
    return sql;
}

void load_row(sqlite3_stmt *statement, const RecordKind &kind, void *out)
{
    auto *record = static_cast<unsigned char *>(out);
    if (const Field *key = store_key_field(kind)) {
        int32_t v = static_cast<int32_t>(sqlite3_column_int64(statement, 0));
        std::memcpy(record + key->offset, &v, sizeof v);
    }
    int column = 1;
    for (const Field *field : stored_fields(kind, false))
        load_value(statement, column++, *field, record);
}

int bind_fields(sqlite3_stmt *statement, std::span<const Field *const> fields, const void *record, int first)
{
    const auto *base = static_cast<const unsigned char *>(record);
    for (size_t i = 0; i < fields.size(); ++i)
        if (bind_value(statement, first + static_cast<int>(i), *fields[i], base) != SQLITE_OK)
            return -1;
    return 0;
}

// verb: "INSERT OR REPLACE" to store a whole record, "INSERT OR IGNORE" to add a missing one.
Statement prepare_insert(Store &store, const RecordKind &kind, const char *verb)
{
    std::string sql = std::string(verb) + " INTO " + sql_name(kind.table) + " (" + sql_name(kind.key);
    std::string values = "?1";
    int index = 2;
    for (const Field *field : stored_fields(kind, false)) {
        sql += ", " + sql_name(field->name);
        values += ", ?" + std::to_string(index++);
    }
    return prepare(store, sql + ") VALUES (" + values + ")");
}

int insert_row(Store &store, sqlite3_stmt *insert, const RecordKind &kind, int key, const void *record)
{
    if (sqlite3_bind_int(insert, 1, key) != SQLITE_OK || bind_fields(insert, stored_fields(kind, false), record, 2))
        return -1;
    return step_done(store, insert);
}

int create_kind(Store &store, const RecordKind &kind, DefaultsFill fill)
{
    if (!store_kind_valid(kind))
        return -1;
    std::string sql = "CREATE TABLE IF NOT EXISTS " + sql_name(kind.table) + " (" + sql_name(kind.key) +
                      " INTEGER PRIMARY KEY";
    for (const Field *field : stored_fields(kind, false))
        sql += ", " + sql_name(field->name) + column_declaration(*field);
    if (run_sql(store, sql + ")"))
        return -1;
    // Every slot exists from the start, so a read-modify-write finds its record.
    Statement insert = prepare_insert(store, kind, "INSERT OR IGNORE");
    if (!insert)
        return -1;
    std::vector<unsigned char> record(kind.layout->size);
    for (int key = 0; key < kind.slots; ++key) {
        std::fill(record.begin(), record.end(), 0);
        if (fill)
            fill(record.data(), key);
        if (insert_row(store, insert.get(), kind, key, record.data()))
            return -1;
    }
    return 0;
}

int ensure_kind(Store &store, const RecordKind &kind)
{
    if (std::find(store.kinds.begin(), store.kinds.end(), &kind) != store.kinds.end())
        return 0;
    if (!store_kind_valid(kind))
        return -1;
    // A kind outside the database's schema gets its table at its first use,
    // with records all zero but their key.
    Statement exists = prepare(store, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!exists || sqlite3_bind_text(exists.get(), 1, kind.table, -1, SQLITE_STATIC) != SQLITE_OK)
        return -1;
    int rc = sqlite3_step(exists.get());
    exists.reset(); // its read snapshot must not outlive the look-up
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            return -1;
        Transaction transaction(store);
        if (!transaction.begun() || create_kind(store, kind, nullptr) || transaction.commit())
            return -1;
    }
    store.kinds.push_back(&kind);
    return 0;
}
