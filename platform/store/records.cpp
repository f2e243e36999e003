// The generic record calls: every typed read_/write_/copy_ call lands here
// with the description of its kind.
#include "store.h"

#include "internal.h"

#include <algorithm>

namespace {

// Channel masks are 64 bits wide: keys beyond them, or beyond the kind's
// slots, are never chosen by a mask.
int mask_keys(const RecordKind &kind)
{
    return std::min(kind.slots, 64);
}

std::string where_key(const RecordKind &kind)
{
    return "WHERE " + sql_name(kind.key) + " = ?1";
}

// Runs statement once per key of mask (bound to ?1; the other values stay bound).
int for_each_key(Store &store, sqlite3_stmt *statement, const RecordKind &kind, uint64_t mask)
{
    for (int key = 0; key < mask_keys(kind); ++key)
        if (((mask >> key) & 1u) &&
            (sqlite3_bind_int(statement, 1, key) != SQLITE_OK || step_done(store, statement)))
            return -1;
    return 0;
}

} // namespace

int store_read(std::string_view path, const RecordKind &kind, int key, void *out)
{
    if (!out)
        return -1;
    std::memset(out, 0, kind.layout->size);
    return with_store(path, [&](Store &store) {
        if (ensure_kind(store, kind))
            return -1;
        Statement select = prepare(store, select_sql(kind, where_key(kind)));
        if (!select || sqlite3_bind_int(select.get(), 1, key) != SQLITE_OK ||
            sqlite3_step(select.get()) != SQLITE_ROW)
            return -1;
        load_row(select.get(), kind, out);
        return 0;
    });
}

int store_write(std::string_view path, const RecordKind &kind, int key, const void *record)
{
    if (!record || key < 0 || key >= kind.slots)
        return -1;
    return with_store(path, [&](Store &store) {
        if (ensure_kind(store, kind))
            return -1;
        Transaction transaction(store);
        Statement insert = prepare_insert(store, kind, "INSERT OR REPLACE");
        if (!transaction.begun() || !insert || insert_row(store, insert.get(), kind, key, record))
            return -1;
        return transaction.commit();
    });
}

int store_read_all(std::string_view path, const RecordKind &kind, void *out, int capacity, int *count)
{
    if (count)
        *count = 0;
    if (!out || capacity < 0)
        return -1;
    const size_t size = kind.layout->size;
    auto *records = static_cast<unsigned char *>(out);
    std::memset(records, 0, size * static_cast<size_t>(capacity));
    int read = 0;
    int rc = with_store(path, [&](Store &store) {
        if (ensure_kind(store, kind))
            return -1;
        Statement select = prepare(store, select_sql(kind, "ORDER BY " + sql_name(kind.key) + " LIMIT ?1"));
        if (!select || sqlite3_bind_int(select.get(), 1, capacity) != SQLITE_OK)
            return -1;
        int step;
        while ((step = sqlite3_step(select.get())) == SQLITE_ROW)
            load_row(select.get(), kind, records + size * static_cast<size_t>(read++));
        return step == SQLITE_DONE ? 0 : -1;
    });
    if (rc) {
        std::memset(records, 0, size * static_cast<size_t>(capacity));
        return -1;
    }
    if (count)
        *count = read;
    return 0;
}

int store_write_masked(std::string_view path, const RecordKind &kind, const void *records, int count, uint64_t mask)
{
    if (!records || count < 0)
        return -1;
    const auto *base = static_cast<const unsigned char *>(records);
    return with_store(path, [&](Store &store) {
        if (ensure_kind(store, kind))
            return -1;
        Transaction transaction(store);
        Statement insert = prepare_insert(store, kind, "INSERT OR REPLACE");
        if (!transaction.begun() || !insert)
            return -1;
        for (int key = 0; key < std::min(count, mask_keys(kind)); ++key)
            if (((mask >> key) & 1u) &&
                insert_row(store, insert.get(), kind, key, base + kind.layout->size * static_cast<size_t>(key)))
                return -1;
        return transaction.commit();
    });
}

int store_copy(std::string_view path, const RecordKind &kind, const void *source, uint64_t mask)
{
    if (!source)
        return -1;
    return with_store(path, [&](Store &store) {
        if (ensure_kind(store, kind))
            return -1;
        std::vector<const Field *> copied = stored_fields(kind, true);
        if (copied.empty())
            return 0;
        // Only the copied columns are set, so each target keeps its key and
        // its per-channel fields.
        std::string sql = "UPDATE " + sql_name(kind.table) + " SET ";
        for (size_t i = 0; i < copied.size(); ++i)
            sql += (i ? ", " : "") + sql_name(copied[i]->name) + " = ?" + std::to_string(i + 2);
        Transaction transaction(store);
        Statement update = prepare(store, sql + " " + where_key(kind));
        if (!transaction.begun() || !update || bind_fields(update.get(), copied, source, 2) ||
            for_each_key(store, update.get(), kind, mask))
            return -1;
        return transaction.commit();
    });
}

int copy_table_column_int(std::string_view path, std::string_view table, std::string_view column, int value,
                          std::string_view key_column, uint64_t mask)
{
    return with_store(path, [&](Store &store) {
        // The names are only looked up among the described kinds; the SQL is
        // built from the descriptions' own names.
        auto kind = std::find_if(store.kinds.begin(), store.kinds.end(),
                                 [table](const RecordKind *k) { return table == k->table; });
        if (kind == store.kinds.end() || key_column != (*kind)->key)
            return -1;
        std::vector<const Field *> fields = stored_fields(**kind, false);
        auto field = std::find_if(fields.begin(), fields.end(), [column](const Field *f) {
            return column == f->name && !field_is_json(*f) &&
                   (f->type == FieldType::I32 || f->type == FieldType::U32);
        });
        if (field == fields.end())
            return -1;
        int64_t stored = (*field)->type == FieldType::U32 ? static_cast<int64_t>(static_cast<uint32_t>(value)) : value;
        Transaction transaction(store);
        Statement update = prepare(store, "UPDATE " + sql_name((*kind)->table) + " SET " + sql_name((*field)->name) +
                                              " = ?2 " + where_key(**kind));
        if (!transaction.begun() || !update || sqlite3_bind_int64(update.get(), 2, stored) != SQLITE_OK ||
            for_each_key(store, update.get(), **kind, mask))
            return -1;
        return transaction.commit();
    });
}
