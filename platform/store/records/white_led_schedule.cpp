// White-light schedules: the table is chosen by name among the fixed family
// tables, never taken into SQL as given.
#include "white_led_schedule.h"

#include "text.h"

#include <cstring>

// Exact match against the fixed table names; any other text, even a prefix of one, yields nullptr,
// so only listed tables reach the store.
const RecordKind *white_led_schedule_kind(std::string_view table)
{
    for (const RecordKind &kind : white_led_schedule_kinds)
        if (table == kind.table)
            return &kind;
    return nullptr;
}

int read_whiteled_effective_schedule(std::string_view path, const white_led_schedule_key *key, weekly_schedule *out)
{
    if (!out)
        return -1;
    // field_text keeps the name within the 64-byte field even when it lacks a NUL; a null key
    // counts as an unknown table.
    const RecordKind *kind = key ? white_led_schedule_kind(field_text(key->table)) : nullptr;
    if (!kind) {
        // Cleared here too, so an unknown table leaves zeros just as a failed store_read does.
        std::memset(out, 0, sizeof *out);
        return -1;
    }
    return store_read(path, *kind, key->channel, out);
}

int write_whiteled_effective_schedule(std::string_view path, const white_led_schedule_key *key,
                                      const weekly_schedule *schedule)
{
    const RecordKind *kind = key ? white_led_schedule_kind(field_text(key->table)) : nullptr;
    // A null key or an unknown table gives -1 without touching the database.
    return kind ? store_write(path, *kind, key->channel, schedule) : -1;
}

int copy_whiteled_effective_schedules(std::string_view path, std::string_view table, const weekly_schedule *source,
                                      uint64_t mask)
{
    const RecordKind *kind = white_led_schedule_kind(table);
    return kind ? store_copy(path, *kind, source, mask) : -1;
}
