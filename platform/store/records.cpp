// The generic record calls: every typed read_/write_/copy_ call lands here
// with the description of its kind.  Reads run on the database as it is (a
// missing file, table or row is the factory value) and never write; every
// change is one write transaction that writes only what differs.
#include "store.h"

#include "internal.h"

#include <algorithm>
#include <vector>

namespace {

// Channel masks are 64 bits wide: keys beyond them, or beyond the kind's
// slots, are never chosen by a mask.
int mask_keys(const RecordKind &kind)
{
    return std::min(kind.slots, 64);
}

bool key_valid(const RecordKind &kind, int key)
{
    return key >= 0 && key < kind.slots;
}

using record_bytes = std::vector<unsigned char>;

// Runs change(record, key) on the stored record of every key of mask and
// stores what it leaves, in one transaction.
template <class Change>
int change_masked(std::string_view path, const RecordKind &kind, uint64_t mask, Change &&change)
{
    return with_store(path, [&](Store &store) {
        remember_kind(store, kind);
        Transaction transaction(store);
        if (!transaction.begun())
            return -1;
        record_bytes record(kind.layout->size);
        for (int key = 0; key < mask_keys(kind); ++key) {
            if (!((mask >> key) & 1u))
                continue;
            if (load_record(path, &store, kind, key, record.data()))
                return -1;
            change(record.data(), key);
            if (put_record(store, kind, key, record.data()))
                return -1;
        }
        return transaction.commit();
    });
}

} // namespace

int store_read(std::string_view path, const RecordKind &kind, int key, void *out)
{
    if (!out)
        return -1;
    std::memset(out, 0, kind.layout->size);
    if (!key_valid(kind, key))
        return -1;
    if (image_read_record(path, kind, key, out) == ImageAnswer::ANSWERED)
        return 0;
    int rc = with_store_read(path, [&](Store *store) {
        if (store)
            remember_kind(*store, kind);
        return load_record(path, store, kind, key, out);
    });
    if (rc)
        std::memset(out, 0, kind.layout->size);
    return rc;
}

int store_write(std::string_view path, const RecordKind &kind, int key, const void *record)
{
    if (!record || !key_valid(kind, key))
        return -1;
    return with_store(path, [&](Store &store) {
        remember_kind(store, kind);
        Transaction transaction(store);
        if (!transaction.begun() || put_record(store, kind, key, record))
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
    const int n = std::min(capacity, kind.slots);
    if (image_read_records(path, kind, records, n) == ImageAnswer::ANSWERED) {
        if (count)
            *count = n;
        return 0;
    }
    int rc = with_store_read(path, [&](Store *store) {
        for (int key = 0; key < n; ++key)
            factory_record(path, kind, key, records + size * static_cast<size_t>(key));
        if (!store)
            return 0;
        remember_kind(*store, kind);
        int exists = table_exists(*store, kind.table);
        if (exists <= 0)
            return exists;
        // The rows there are, over their factory records.
        Statement select = prepare(*store, select_sql(kind, "WHERE " + sql_name(kind.key) + " >= 0 AND " +
                                                                sql_name(kind.key) + " < ?1"));
        if (!select || sqlite3_bind_int(select.get(), 1, n) != SQLITE_OK)
            return -1;
        int step;
        while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
            const auto key = static_cast<size_t>(sqlite3_column_int(select.get(), 0));
            load_row(select.get(), kind, records + size * key);
        }
        return step == SQLITE_DONE ? 0 : -1;
    });
    if (rc) {
        std::memset(records, 0, size * static_cast<size_t>(capacity));
        return -1;
    }
    if (count)
        *count = n;
    return 0;
}

int store_write_masked(std::string_view path, const RecordKind &kind, const void *records, int count, uint64_t mask)
{
    if (!records || count < 0)
        return -1;
    const auto *base = static_cast<const unsigned char *>(records);
    const uint64_t counted = count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    return change_masked(path, kind, mask & counted, [&](unsigned char *record, int key) {
        std::memcpy(record, base + kind.layout->size * static_cast<size_t>(key), kind.layout->size);
    });
}

int store_copy(std::string_view path, const RecordKind &kind, const void *source, uint64_t mask)
{
    if (!source)
        return -1;
    // Only the copied fields are taken, so each target keeps its key and its
    // per-channel fields.
    const std::vector<const Field *> copied = stored_fields(kind, true);
    const auto *from = static_cast<const unsigned char *>(source);
    return change_masked(path, kind, mask, [&](unsigned char *record, int) {
        for (const Field *f : copied)
            std::memcpy(record + f->offset, from + f->offset, f->width * f->count);
    });
}

int copy_table_column_int(std::string_view path, std::string_view table, std::string_view column, int value,
                          std::string_view key_column, uint64_t mask)
{
    // The names are only looked up among the described kinds: those of the
    // database's schema and those this process has used on it.
    const RecordKind *kind = nullptr;
    for_each_kind(schema_for(path), [&](const RecordKind &k) {
        if (table == k.table)
            kind = &k;
    });
    if (!kind)
        with_store_read(path, [&](Store *store) {
            for (const RecordKind *k : store ? store->kinds : std::vector<const RecordKind *>{})
                if (table == k->table)
                    kind = k;
            return 0;
        });
    if (!kind || key_column != kind->key)
        return -1;
    const Field *field = nullptr;
    for (const Field *f : stored_fields(*kind, false))
        if (column == f->name && !field_is_json(*f) && (f->type == FieldType::I32 || f->type == FieldType::U32))
            field = f;
    if (!field)
        return -1;
    return change_masked(path, *kind, mask, [&](unsigned char *record, int) {
        std::memcpy(record + field->offset, &value, sizeof value);
    });
}

int store_transaction(std::string_view path, int (*change)(void *context), void *context)
{
    return with_store(path, [&](Store &store) {
        Transaction transaction(store);
        if (!transaction.begun() || change(context))
            return -1;
        return transaction.commit();
    });
}
