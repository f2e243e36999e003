// Record descriptions.
//
// Every record kind of the configuration store is a fixed-layout C++ struct
// described exactly once by a constant table of its fields.  That table is all
// the store knows about a kind: it makes the table's columns, binds and reads
// the values, and decides what a copy to other channels carries.  The offset
// and width of each field are taken from the struct itself (STORE_FIELD), so
// the description cannot drift from the layout; store_kind_valid() checks the
// rest at compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

enum class FieldType : uint8_t {
    I32,    // signed 32-bit integer
    U32,    // unsigned 32-bit integer (masks)
    F64,    // double (screen positions)
    TEXT,   // NUL-terminated text in a fixed-width field
    RECORD, // a nested fixed-layout struct with a description of its own
};

// A copy of one channel's record to other channels leaves this field as it is.
inline constexpr unsigned FIELD_PER_CHANNEL = 1u;
// A password: a configuration backup leaves it out (blank), and a restore
// keeps the device's own value where the backup has none.
inline constexpr unsigned FIELD_SECRET = 2u;

struct RecordLayout;

struct Field {
    const char *name;            // column name (member name inside a nested record)
    size_t offset;               // from the start of the record
    FieldType type;
    size_t width;                // bytes of one element
    size_t count;                // 1 for a single value, N for a fixed array of N
    unsigned flags;              // FIELD_*
    const RecordLayout *element; // layout of a RECORD element, else nullptr
};

struct RecordLayout {
    size_t size; // sizeof the struct
    std::span<const Field> fields;
};

// One table of the store: a record layout stored under a key column, keys
// 0 to slots - 1.  A key whose record is at its factory value has no row.
// When the layout has a field named like the key column, that field holds
// the key in the record; otherwise the key is only passed as an argument
// (records such as schedules carry no id of their own).
struct RecordKind {
    const char *table;
    const RecordLayout *layout;
    const char *key;
    int slots;
};

// How a member's declared type maps to a field: the element type, the width of
// one element and the element count.  Arrays of texts are char[N][W].
template <class T>
struct FieldShape {
    static constexpr FieldType type = FieldType::RECORD;
    static constexpr size_t width = sizeof(T);
    static constexpr size_t count = 1;
};
template <>
struct FieldShape<int32_t> {
    static constexpr FieldType type = FieldType::I32;
    static constexpr size_t width = 4;
    static constexpr size_t count = 1;
};
template <>
struct FieldShape<uint32_t> {
    static constexpr FieldType type = FieldType::U32;
    static constexpr size_t width = 4;
    static constexpr size_t count = 1;
};
template <>
struct FieldShape<double> {
    static constexpr FieldType type = FieldType::F64;
    static constexpr size_t width = 8;
    static constexpr size_t count = 1;
};
template <size_t N>
struct FieldShape<char[N]> {
    static constexpr FieldType type = FieldType::TEXT;
    static constexpr size_t width = N;
    static constexpr size_t count = 1;
};
template <class T, size_t N>
struct FieldShape<T[N]> {
    static_assert(FieldShape<T>::count == 1, "arrays of arrays are only supported for texts");
    static constexpr FieldType type = FieldShape<T>::type;
    static constexpr size_t width = FieldShape<T>::width;
    static constexpr size_t count = N;
};

template <class Member>
constexpr Field store_field(const char *name, size_t offset, unsigned flags = 0,
                            const RecordLayout *element = nullptr)
{
    using Shape = FieldShape<Member>;
    return {name, offset, Shape::type, Shape::width, Shape::count, flags, element};
}

// STORE_FIELD(user_record, name) describes member `name` as column "name";
// optional arguments: flags, then the element layout of a nested record.
// STORE_COLUMN does the same under a column name that differs from the member.
#define STORE_COLUMN(Record, member, column, ...) \
    store_field<decltype(Record::member)>(column, offsetof(Record, member) __VA_OPT__(, ) __VA_ARGS__)
#define STORE_FIELD(Record, member, ...) STORE_COLUMN(Record, member, #member __VA_OPT__(, ) __VA_ARGS__)

// Compile-time checks of a description.

// Whether a pointer that a description must give is there.  Under the
// undefined-behaviour sanitizer GCC cannot compare an object's address with
// null at compile time; there a null pointer fails the build when followed.
constexpr bool store_given(const void *pointer)
{
    return std::is_constant_evaluated() || pointer != nullptr;
}

constexpr bool store_same_name(const char *a, const char *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Table and column names are pasted into SQL text, so they are plain identifiers.
constexpr bool store_identifier(const char *s)
{
    if (!s || !*s || (*s >= '0' && *s <= '9'))
        return false;
    for (; *s; ++s) {
        bool ok = (*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z') || (*s >= '0' && *s <= '9') || *s == '_';
        if (!ok)
            return false;
    }
    return true;
}

constexpr bool store_field_valid(const Field &f)
{
    if (!store_identifier(f.name) || f.count == 0)
        return false;
    switch (f.type) {
    case FieldType::I32:
    case FieldType::U32:
        return f.width == 4 && !f.element;
    case FieldType::F64:
        return f.width == 8 && !f.element;
    case FieldType::TEXT:
        return f.width >= 2 && !f.element;
    case FieldType::RECORD:
        return store_given(f.element) && f.element->size == f.width;
    }
    return false;
}

// Fields in offset order, none overlapping another or the end, names unique,
// nested layouts valid in turn.
constexpr bool store_layout_valid(const RecordLayout &layout)
{
    size_t end = 0;
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const Field &f = layout.fields[i];
        if (!store_field_valid(f) || f.offset < end)
            return false;
        if (f.type == FieldType::RECORD && !store_layout_valid(*f.element))
            return false;
        for (size_t j = 0; j < i; ++j)
            if (store_same_name(layout.fields[j].name, f.name))
                return false;
        end = f.offset + f.width * f.count;
    }
    return end <= layout.size;
}

// The index of the field that holds the key in the record, or -1.
constexpr int store_key_index(const RecordKind &kind)
{
    for (size_t i = 0; i < kind.layout->fields.size(); ++i)
        if (store_same_name(kind.layout->fields[i].name, kind.key))
            return static_cast<int>(i);
    return -1;
}

// The field that holds the key in the record, or nullptr.
constexpr const Field *store_key_field(const RecordKind &kind)
{
    int i = store_key_index(kind);
    return i < 0 ? nullptr : &kind.layout->fields[static_cast<size_t>(i)];
}

constexpr bool store_kind_valid(const RecordKind &kind)
{
    if (!store_identifier(kind.table) || !store_identifier(kind.key) || kind.slots < 1 || !store_given(kind.layout) ||
        !store_layout_valid(*kind.layout))
        return false;
    int key = store_key_index(kind);
    return key < 0 || (kind.layout->fields[static_cast<size_t>(key)].type == FieldType::I32 &&
                       kind.layout->fields[static_cast<size_t>(key)].count == 1);
}
