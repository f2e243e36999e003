// Records as table rows: one column per field, named after it.  Integers are
// INTEGER columns, texts TEXT columns, arrays and nested records one JSON
// text column each.  The key is the INTEGER PRIMARY KEY column.
//
// Only a record that differs from its factory value has a row; a missing row
// reads as the factory record.  A change compares before it writes, so
// storing what is already there, or a factory value that has no row, writes
// nothing at all.
#include "internal.h"
#include "text.h"

#include <cstring>

namespace {

// One column's value, as it is bound and as it is stored.
struct ColumnValue {
    int type = SQLITE_NULL; // SQLITE_INTEGER, SQLITE_FLOAT or SQLITE_TEXT
    int64_t integer = 0;
    double real = 0;
    std::string text;
    bool operator==(const ColumnValue &) const = default;
};
using RowValues = std::vector<ColumnValue>;

ColumnValue field_value(const Field &field, const unsigned char *record)
{
    const unsigned char *at = record + field.offset;
    ColumnValue v;
    if (field_is_json(field)) {
        v.type = SQLITE_TEXT;
        v.text = field_to_json(field, record);
        return v;
    }
    switch (field.type) {
    case FieldType::I32: {
        int32_t i;
        std::memcpy(&i, at, sizeof i);
        v.type = SQLITE_INTEGER;
        v.integer = i;
        break;
    }
    case FieldType::U32: {
        uint32_t u;
        std::memcpy(&u, at, sizeof u);
        v.type = SQLITE_INTEGER;
        v.integer = u;
        break;
    }
    case FieldType::F64:
        std::memcpy(&v.real, at, sizeof v.real);
        v.type = SQLITE_FLOAT;
        break;
    case FieldType::TEXT: {
        // Stored as it will be read back: cut at width - 1 even when the field lacks its NUL.
        const char *text = reinterpret_cast<const char *>(at);
        v.type = SQLITE_TEXT;
        v.text.assign(text, strnlen(text, field.width - 1));
        break;
    }
    case FieldType::RECORD:
        break; // kept as JSON above
    }
    return v;
}

// The stored columns of a record (all but the key), in column order.
RowValues row_values(const RecordKind &kind, const void *record)
{
    RowValues values;
    for (const Field *field : stored_fields(kind, false))
        values.push_back(field_value(*field, static_cast<const unsigned char *>(record)));
    return values;
}

ColumnValue column_value(sqlite3_stmt *statement, int column)
{
    ColumnValue v;
    v.type = sqlite3_column_type(statement, column);
    switch (v.type) {
    case SQLITE_INTEGER:
        v.integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        v.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_TEXT:
        v.text.assign(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                      static_cast<size_t>(sqlite3_column_bytes(statement, column)));
        break;
    default:
        break; // a NULL or a blob never equals a value of ours
    }
    return v;
}

int bind_value(sqlite3_stmt *statement, int index, const ColumnValue &v)
{
    switch (v.type) {
    case SQLITE_INTEGER:
        return sqlite3_bind_int64(statement, index, v.integer);
    case SQLITE_FLOAT:
        return sqlite3_bind_double(statement, index, v.real);
    default:
        return bind_text(statement, index, v.text);
    }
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

std::string where_key(const RecordKind &kind)
{
    return "WHERE " + sql_name(kind.key) + " = ?1";
}

// The stored columns of key's row into *values: 1, or 0 when it has no row
// (or its table does not exist yet), -1 when the store fails.
int stored_row(Store &store, const RecordKind &kind, int key, RowValues *values)
{
    int exists = table_exists(store, kind.table);
    if (exists <= 0)
        return exists;
    Statement select = prepare(store, select_sql(kind, where_key(kind)));
    if (!select || sqlite3_bind_int(select.get(), 1, key) != SQLITE_OK)
        return -1;
    int rc = sqlite3_step(select.get());
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? 0 : -1;
    int columns = sqlite3_column_count(select.get());
    for (int column = 1; column < columns; ++column)
        values->push_back(column_value(select.get(), column));
    return 1;
}

int delete_row(Store &store, const RecordKind &kind, int key)
{
    Statement remove = prepare(store, "DELETE FROM " + sql_name(kind.table) + " " + where_key(kind));
    if (!remove || sqlite3_bind_int(remove.get(), 1, key) != SQLITE_OK)
        return -1;
    return step_done(store, remove.get());
}

int replace_row(Store &store, const RecordKind &kind, int key, const RowValues &values)
{
    if (ensure_kind_table(store, kind))
        return -1;
    std::string sql = "INSERT OR REPLACE INTO " + sql_name(kind.table) + " (" + sql_name(kind.key);
    std::string placeholders = "?1";
    int index = 2;
    for (const Field *field : stored_fields(kind, false)) {
        sql += ", " + sql_name(field->name);
        placeholders += ", ?" + std::to_string(index++);
    }
    Statement insert = prepare(store, sql + ") VALUES (" + placeholders + ")");
    if (!insert || sqlite3_bind_int(insert.get(), 1, key) != SQLITE_OK)
        return -1;
    for (size_t i = 0; i < values.size(); ++i)
        if (bind_value(insert.get(), static_cast<int>(i) + 2, values[i]) != SQLITE_OK)
            return -1;
    return step_done(store, insert.get());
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
    std::memset(record, 0, kind.layout->size);
    if (const Field *key = store_key_field(kind)) {
        int32_t v = static_cast<int32_t>(sqlite3_column_int64(statement, 0));
        std::memcpy(record + key->offset, &v, sizeof v);
    }
    int column = 1;
    for (const Field *field : stored_fields(kind, false))
        load_value(statement, column++, *field, record);
}

int load_record(std::string_view path, Store *store, const RecordKind &kind, int key, void *out)
{
    factory_record(path, kind, key, out);
    if (!store)
        return 0;
    int exists = table_exists(*store, kind.table);
    if (exists <= 0)
        return exists;
    Statement select = prepare(*store, select_sql(kind, where_key(kind)));
    if (!select || sqlite3_bind_int(select.get(), 1, key) != SQLITE_OK)
        return -1;
    int rc = sqlite3_step(select.get());
    if (rc == SQLITE_ROW)
        load_row(select.get(), kind, out);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? 0 : -1;
}

int put_record(Store &store, const RecordKind &kind, int key, const void *record)
{
    const RowValues values = row_values(kind, record);
    std::vector<unsigned char> factory(kind.layout->size);
    factory_record(store.path, kind, key, factory.data());
    RowValues stored;
    int found = stored_row(store, kind, key, &stored);
    if (found < 0)
        return -1;
    if (values == row_values(kind, factory.data()))
        return found ? delete_row(store, kind, key) : 0;
    if (found && stored == values)
        return 0;
    return replace_row(store, kind, key, values);
}
