/*
 * Reads, saves and copies an event family's action set, driven entirely by the family's
 * action_item list. Record items (INT, TEXT, TRI_CHANNELS, TRI_CHN_ALARMS) sit at byte offsets
 * inside one store record per channel. That record is read into a zeroed byte buffer of the
 * layout's size and patched with memcpy. Schedule and white-light items live in separate store
 * tables, keyed by channel or by the family's table names. Reading walks the answer list (or
 * items) and emits one JSON key per item. Saving stores the schedules first, then rewrites the
 * record only when the body carried one of its fields, all inside store_change.
 */
#include "action_set.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "json_write.h"
#include "json_read.h"
#include "output.h"
#include "paths.h"
#include "records/ptz_linkage.h"
#include "records/white_led_schedule.h"
#include "schedule_json.h"
#include "store.h"
#include "text.h"

namespace {

using record_bytes = std::vector<unsigned char>;

// memcpy rather than a cast, because offset is an arbitrary byte position in the buffer and need
// not be aligned for int32_t.
int32_t get_int(const unsigned char *record, size_t offset)
{
    int32_t v;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}

// Writes exactly sizeof v bytes, so the argument's type sets how many bytes change; callers must
// pass a value of the field's own type.
template <class T>
void set_word(unsigned char *record, size_t offset, T v)
{
    std::memcpy(record + offset, &v, sizeof v);
}

char *text_at(unsigned char *record, size_t offset)
{
    return reinterpret_cast<char *>(record + offset);
}

// Reads at most width bytes through field_text, so a full-width field is never read past its end.
std::string_view get_text(const unsigned char *record, size_t offset, size_t width)
{
    return field_text(reinterpret_cast<const char *>(record + offset), width);
}

// The key names the channel and the family's white-light schedule table; both the reader and the
// writer below use the same key.
white_led_schedule_key white_key(const action_family &family, int channel)
{
    white_led_schedule_key key{channel, {}};
    copy_text(key.table, family.white_schedule_table);
    return key;
}

// The stored schedule of a SCHEDULE or WHITE_SCHEDULE item.
json_object *schedule_item_to_json(const action_family &family, const action_item &item, int channel)
{
    weekly_schedule schedule;
    // Only SCHEDULE items carry a schedule kind; WHITE_SCHEDULE items have a null schedule pointer
    // and go through the white-light key instead.
    if (item.value == action_value::SCHEDULE) {
        store_read(PATH_CONFIG_DB, *item.schedule, channel, &schedule);
    } else {
        const white_led_schedule_key key = white_key(family, channel);
        read_whiteled_effective_schedule(PATH_CONFIG_DB, &key, &schedule);
    }
    return schedule_to_json(schedule);
}

json_object *text_json(std::string_view text)
{
    return json_object_new_string_len(text.data(), static_cast<int>(text.size()));
}

json_object *item_to_json(const action_family &family, const action_item &item, int channel,
                          const unsigned char *record)
{
    // record is read only for INT, TEXT and the two trigger values; CHANNEL and NUMBER come from
    // the arguments. TRI_CHANNELS answers with its text alone, not the mask.
    switch (item.value) {
    case action_value::CHANNEL:
        return json_object_new_int(channel);
    case action_value::NUMBER:
        return json_object_new_int(family.number);
    case action_value::INT:
        return json_object_new_int(get_int(record, item.offset));
    case action_value::TEXT:
    case action_value::TRI_CHANNELS:
        return text_json(get_text(record, item.offset, item.width));
    case action_value::TRI_CHN_ALARMS:
        // The second alarm text starts width bytes after the first; with width 65 that is offset
        // and offset + 65, matching the char[2][65] field.
        return tri_chn_alarms_to_json(get_text(record, item.offset, item.width),
                                      get_text(record, item.offset + item.width, item.width));
    case action_value::SCHEDULE:
    case action_value::WHITE_SCHEDULE:
        return schedule_item_to_json(family, item, channel);
    case action_value::WHITE_INFO:
        return white_led_params_to_json(channel, family.white_params_table);
    }
    return nullptr;
}

void save_schedule_item(const action_family &family, const action_item &item, int channel, json_object *body)
{
    weekly_schedule schedule;
    // A nonzero result from schedule_from_json (key absent or rejected) leaves the stored schedule
    // untouched.
    if (schedule_from_json(body, item.key, &schedule))
        return;
    if (item.value == action_value::SCHEDULE) {
        store_write(PATH_CONFIG_DB, *item.schedule, channel, &schedule);
    } else {
        const white_led_schedule_key key = white_key(family, channel);
        write_whiteled_effective_schedule(PATH_CONFIG_DB, &key, &schedule);
    }
}

// The two alarm texts: what body carries replaces the stored one, slot by slot.
bool apply_tri_chn_alarms(const action_item &item, int channel, json_object *body, unsigned char *record)
{
    tri_chn_alarm entries[2];
    // Each slot is preloaded with its stored text, so a slot the body does not carry keeps its
    // current value when the texts are written back.
    for (int slot = 0; slot < 2; ++slot) {
        entries[slot] = {static_cast<uint32_t>(channel), slot, {}};
        copy_text(entries[slot].text, get_text(record, item.offset + item.width * static_cast<size_t>(slot), item.width));
    }
    if (tri_chn_alarms_from_json(static_cast<uint32_t>(channel), body, item.key, entries))
        return false;
    for (int slot = 0; slot < 2; ++slot)
        copy_text(text_at(record, item.offset + item.width * static_cast<size_t>(slot)), item.width, entries[slot].text);
    return true;
}

// Sets one record item from body; false when body does not carry it.
bool apply_item(const action_item &item, int channel, json_object *body, unsigned char *record)
{
    json_object *value = nullptr;
    // Checked before the key lookup, because tri_chn_alarms_from_json reads item.key from body
    // itself.
    if (item.value == action_value::TRI_CHN_ALARMS)
        return apply_tri_chn_alarms(item, channel, body, record);
    if (!json_object_object_get_ex(body, item.key, &value))
        return false;
    switch (item.value) {
    case action_value::INT:
        set_word(record, item.offset, json_object_get_int(value));
        return true;
    case action_value::TEXT:
        copy_text(text_at(record, item.offset), item.width, json_text(value));
        return true;
    case action_value::TRI_CHANNELS:
        // The mask follows the text as stored, rebuilt from nothing.
        copy_text(text_at(record, item.offset), item.width, json_text(value));
        // The mask is built from the text as stored after copy_text, which may have been cut to
        // width, not from the raw JSON string.
        set_word(record, item.mask_offset, channel_mask_from_text(0, get_text(record, item.offset, item.width)));
        return true;
    // Never reached through action_set_apply, whose is_record_item filter only passes the three
    // cases above and TRI_CHN_ALARMS.
    default:
        return false;
    }
}

// These items live in the record bytes; the rest live in other tables and are handled by
// action_set_save_schedules.
bool is_record_item(const action_item &item)
{
    switch (item.value) {
    case action_value::INT:
    case action_value::TEXT:
    case action_value::TRI_CHANNELS:
    case action_value::TRI_CHN_ALARMS:
        return true;
    default:
        return false;
    }
}

} // namespace

// Only the first CHANNEL item counts. json_int_or_zero turns a missing key into 0, which passes as
// channel 0. With 16 slots, 15 passes and 16 gives -1.
int action_set_channel(const action_family &family, json_object *body)
{
    if (!body)
        return -1;
    for (const action_item &item : family.items) {
        if (item.value != action_value::CHANNEL)
            continue;
        const int32_t channel = json_int_or_zero(body, item.key);
        return channel >= 0 && channel < family.record->slots ? channel : -1;
    }
    return -1;
}

// Linear search by key string; the first SCHEDULE item whose key matches wins.
const RecordKind *action_set_schedule(const action_family &family, const char *key)
{
    for (const action_item &item : family.items)
        if (item.value == action_value::SCHEDULE && std::string_view(item.key) == key)
            return item.schedule;
    return nullptr;
}

void action_set_read_request(const action_family &family, const char *arg)
{
    // A body that does not parse yields null, so the channel is -1 and action_set_print answers
    // with the error.
    json_ptr body(json_parse_or_null(arg));
    action_set_print(family, action_set_channel(family, body.get()));
}

void action_set_save_request(const action_family &family, const char *arg, action_save_fn save)
{
    json_ptr body(json_parse_or_null(arg));
    const int channel = action_set_channel(family, body.get());
    if (channel < 0) {
        cgi_error(1);
        return;
    }
    // The page answers "OK" once save returns, whatever save did with the body.
    save(channel, body.get());
    cgi_output(0, "OK");
}

// The caller owns the returned object.
json_object *action_set_to_json(const action_family &family, int channel)
{
    json_object *set = json_object_new_object();
    action_set_add_json(family, channel, set);
    return set;
}

void action_set_add_json(const action_family &family, int channel, json_object *object)
{
    // The vector is value-initialized, so a record the store lacks leaves zeros, and the answer
    // shows zeros.
    record_bytes record(family.record->layout->size);
    store_read(PATH_CONFIG_DB, *family.record, channel, record.data());
    for (const action_item &item : family.answer.empty() ? family.items : family.answer)
        json_object_object_add(object, item.key, item_to_json(family, item, channel, record.data()));
}

void action_set_print(const action_family &family, int channel)
{
    if (channel < 0) {
        cgi_error(1);
        return;
    }
    // json_ptr frees the object after printing.
    json_ptr set(action_set_to_json(family, channel));
    print_json(1, set.get());
}

// Only saved items are considered. The white-light list is written only when
// white_led_params_from_json returns 0, and then through the family's parameter table.
void action_set_save_schedules(const action_family &family, int channel, json_object *body)
{
    for (const action_item &item : family.items) {
        if (!item.saved)
            continue;
        if (item.value == action_value::SCHEDULE || item.value == action_value::WHITE_SCHEDULE) {
            save_schedule_item(family, item, channel, body);
        } else if (item.value == action_value::WHITE_INFO) {
            white_led_params params;
            if (white_led_params_from_json(channel, &params, body, item.key) == 0)
                write_whiteled_params_all(PATH_CONFIG_DB, &params, family.white_params_table);
        }
    }
}

// The && chain is evaluated per item, so once carried is true, later items are still applied;
// every carried field gets set.
bool action_set_apply(const action_family &family, int channel, json_object *body, void *record)
{
    bool carried = false;
    for (const action_item &item : family.items)
        if (item.saved && is_record_item(item) && apply_item(item, channel, body, static_cast<unsigned char *>(record)))
            carried = true;
    return carried;
}

void action_set_save(const action_family &family, int channel, json_object *body)
{
    // Schedules are stored before the record is read, and the record is written back only if one
    // of its fields was carried, so an unrelated request leaves it byte-for-byte as it was.
    store_change(PATH_CONFIG_DB, [&] {
        action_set_save_schedules(family, channel, body);
        record_bytes record(family.record->layout->size);
        store_read(PATH_CONFIG_DB, *family.record, channel, record.data());
        if (action_set_apply(family, channel, body, record.data()))
            store_write(PATH_CONFIG_DB, *family.record, channel, record.data());
        return 0;
    });
}

// record is copied as given, not reread from the source. The white schedule, white parameters and
// PTZ linkage are always copied, even when the family has no item for them.
void action_set_copy(const action_family &family, int source, const void *record, uint64_t mask)
{
    store_change(PATH_CONFIG_DB, [&] {
        store_copy(PATH_CONFIG_DB, *family.record, record, mask);
        weekly_schedule schedule;
        for (const action_item &item : family.items) {
            if (item.value != action_value::SCHEDULE)
                continue;
            store_read(PATH_CONFIG_DB, *item.schedule, source, &schedule);
            store_copy(PATH_CONFIG_DB, *item.schedule, &schedule, mask);
        }
        const white_led_schedule_key key = white_key(family, source);
        read_whiteled_effective_schedule(PATH_CONFIG_DB, &key, &schedule);
        copy_whiteled_effective_schedules(PATH_CONFIG_DB, family.white_schedule_table, &schedule, mask);

        white_led_params params;
        read_whiteled_params(PATH_CONFIG_DB, source, &params, family.white_params_table, nullptr);
        copy_whiteled_params(PATH_CONFIG_DB, &params, family.white_params_table, mask);

        ptz_linkage linkage[PTZ_LINKAGE_ENTRIES];
        // count starts at 0, so the copied span covers only the entries that read_ptz_params
        // reports.
        int count = 0;
        read_ptz_params(PATH_CONFIG_DB, family.ptz_linkage_kind, source, linkage, &count);
        copy_ptz_params_all(PATH_CONFIG_DB, family.ptz_linkage_kind, std::span(linkage, static_cast<size_t>(count)),
                            mask);
        return 0;
    });
}

void action_set_save_and_copy(const action_family &family, int channel, json_object *body, uint64_t mask,
                              action_record_fn save_record)
{
    store_change(PATH_CONFIG_DB, [&] {
        action_set_save_schedules(family, channel, body);
        record_bytes record(family.record->layout->size);
        // save_record receives a zeroed buffer and must read, patch and store the channel's record
        // itself; that buffer then becomes the record copied below.
        save_record(channel, body, record.data());
        // A zero mask saves this channel only and copies nothing.
        if (mask)
            action_set_copy(family, channel, record.data(), mask);
        return 0;
    });
}
