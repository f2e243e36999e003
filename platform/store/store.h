// The configuration store: records.
//
// Every call takes the device path of a database first ("/mnt/nand/app/kxdb.db",
// PATH_CONFIG_DB); it is resolved with device_path() and its folders are made
// when missing.  One SQLite connection per path is opened at the first call of
// a process and kept until the process ends.  Results are 0 for success and -1
// for failure.  A read clears its buffer first, so a failed read leaves zeros.
//
// A record that was never changed reads as its factory value (defaults.cpp)
// and a read never writes: not a row, not a table, not the database file.  A
// change writes only what differs from what is stored, and a record equal to
// its factory value takes no space.
//
// The generic calls below work on any described kind (record_layout.h); each
// kind declares its typed calls from them with NVR_STORE_RECORD_CALLS.
#pragma once

#include "record_layout.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// Reads the record of one key into out (kind.layout->size bytes).
int store_read(std::string_view path, const RecordKind &kind, int key, void *out);

// Stores one whole record under key (0 to slots - 1).
int store_write(std::string_view path, const RecordKind &kind, int key, const void *record);

// Reads records in key order into out, room for capacity records; *count
// (when given) gets the number read.
int store_read_all(std::string_view path, const RecordKind &kind, void *out, int capacity, int *count);

// Stores records[i] under key i for every i below count whose bit is set in mask.
int store_write_masked(std::string_view path, const RecordKind &kind, const void *records, int count,
                       uint64_t mask);

// Stores source into the record of every channel of mask (bit n = key n);
// each target keeps its key and its FIELD_PER_CHANNEL fields.
int store_copy(std::string_view path, const RecordKind &kind, const void *source, uint64_t mask);

// Sets one integer field to value in the records whose key (key_column) is a
// channel of mask, in one transaction.  table, column and key_column must
// name a described kind, one of its integer fields and its key column;
// anything else is refused.
int copy_table_column_int(std::string_view path, std::string_view table, std::string_view column, int value,
                          std::string_view key_column, uint64_t mask);

// Runs change() inside one write transaction of the database at path and
// commits what it stored when it returns 0; anything else rolls every change
// back and is returned as -1.  The store calls that change() makes on that
// database take part in the transaction, so a read, change and write back of
// records cannot lose another process's change made in between: the write
// lock is taken before the first read (BEGIN IMMEDIATE) and others wait for
// it.  Nested calls are savepoints of the outer one.  Keep change() to store
// calls: others wait while it runs (no daemon messages, no answers).
//
//   store_change(PATH_CONFIG_DB, [&] {
//       motion_record r;
//       read_motion(PATH_CONFIG_DB, channel, &r);
//       r.email_enable = enable;
//       return write_motion(PATH_CONFIG_DB, &r);
//   });
int store_transaction(std::string_view path, int (*change)(void *context), void *context);

template <class Change>
int store_change(std::string_view path, Change &&change)
{
    auto *target = &change;
    return store_transaction(
        path, [](void *context) -> int { return (*static_cast<decltype(target)>(context))(); },
        const_cast<void *>(static_cast<const void *>(target)));
}

// Closes every connection this process holds, and forgets the read images
// it has mapped; the next call opens again.  Needed before the database file
// is replaced or removed under a running process.
void store_close_all();

// The key held in a record's key field, or -1 when the kind keeps none there.
inline int store_record_key(const RecordKind &kind, const void *record)
{
    const Field *f = store_key_field(kind);
    if (!f || !record)
        return -1;
    int32_t key;
    std::memcpy(&key, static_cast<const unsigned char *>(record) + f->offset, sizeof key);
    return key;
}

// Declares the typed calls of a kind whose records hold their own key:
//   read_<one>(path, key, Record *out)
//   write_<one>(path, const Record *record)                 key from the record
//   read_<many>(path, Record *out, int capacity, int *count)
//   write_<many>(path, const Record *records, int count, uint64_t mask)
//   copy_<many>(path, const Record *source, uint64_t mask)
#define NVR_STORE_RECORD_CALLS(one, many, Record, kind)                                                  \
    static_assert(store_kind_valid(kind) && (kind).layout->size == sizeof(Record) &&                    \
                      store_key_index(kind) >= 0,                                                        \
                  "bad description of " #Record);                                                       \
    inline int read_##one(std::string_view path, int key, Record *out)                                  \
    {                                                                                                    \
        return store_read(path, kind, key, out);                                                         \
    }                                                                                                    \
    inline int write_##one(std::string_view path, const Record *record)                                 \
    {                                                                                                    \
        return store_write(path, kind, store_record_key(kind, record), record);                          \
    }                                                                                                    \
    inline int read_##many(std::string_view path, Record *out, int capacity, int *count)                \
    {                                                                                                    \
        return store_read_all(path, kind, out, capacity, count);                                         \
    }                                                                                                    \
    inline int write_##many(std::string_view path, const Record *records, int count, uint64_t mask)      \
    {                                                                                                    \
        return store_write_masked(path, kind, records, count, mask);                                     \
    }                                                                                                    \
    inline int copy_##many(std::string_view path, const Record *source, uint64_t mask)                  \
    {                                                                                                    \
        return store_copy(path, kind, source, mask);                                                     \
    }

// Declares read_<one>(path, Record *out) and write_<one>(path, const Record *)
// for a kind of one row whose record holds no key (key 0).
#define NVR_STORE_SINGLE_CALLS(one, Record, kind)                                                        \
    static_assert(store_kind_valid(kind) && (kind).layout->size == sizeof(Record) &&                    \
                      store_key_index(kind) < 0 && (kind).slots == 1,                                    \
                  "bad description of " #Record);                                                       \
    inline int read_##one(std::string_view path, Record *out)                                           \
    {                                                                                                    \
        return store_read(path, kind, 0, out);                                                           \
    }                                                                                                    \
    inline int write_##one(std::string_view path, const Record *record)                                 \
    {                                                                                                    \
        return store_write(path, kind, 0, record);                                                       \
    }
