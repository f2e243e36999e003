// Event action sets: what the recorder does when one event source fires
// (when detection is armed, buzzer, e-mail and PTZ schedules, the white
// light's schedule and parameters, trigger sets and intervals).
//
// Every event family (motion, video loss, alarm inputs, smart events, plate
// lists) keeps its action set in a record of its own plus shared kinds of
// store tables.  A family describes its set once, as a constant list of the
// items its pages exchange, in the order its answer shows them; one reader,
// one saver and one copier serve every family:
//
//   constexpr action_item ITEMS[] = {
//       action_channel("chnid"),
//       ACTION_INT(motion_record, enable, "enable", ITEM_SAVED),
//       action_schedule("audible", motion_audible_schedule_kind),
//       ...
//   };
//   constexpr action_family MOTION{&motion_kind, ITEMS, "motion_whiteled_esche",
//                                  "motion_white_led_params", PTZ_LINKAGE_MOTION};
#pragma once

#include <cstddef>
#include <cstdint>
#include <json-c/json.h>
#include <span>
#include <type_traits>

#include "record_layout.h"

enum class action_value : uint8_t {
    CHANNEL,        // the channel itself (answers only)
    INT,            // an int32 field of the record
    TEXT,           // a text field of the record
    TRI_CHANNELS,   // the trigger-channel text and the mask built from it
    TRI_CHN_ALARMS, // the two camera alarm output texts of the record
    SCHEDULE,       // one of the family's weekly schedules, keyed by channel
    WHITE_SCHEDULE, // the family's white-light schedule
    WHITE_INFO,     // the family's white-light parameter list
    NUMBER,         // the family's number: its event or list mode (answers only)
};

inline constexpr bool ITEM_SAVED = true;  // a save takes it when the request carries it
inline constexpr bool ITEM_SHOWN = false; // answers show it; saves leave it alone

struct action_item {
    const char *key;            // the JSON key
    action_value value;
    bool saved;
    size_t offset;              // record fields: where the field starts in the record
    size_t width;               // texts: the field width (each of the two alarm texts)
    size_t mask_offset;         // TRI_CHANNELS: the uint32 mask
    const RecordKind *schedule; // SCHEDULE: the schedule's kind
};

struct action_family {
    const RecordKind *record;           // the family's record kind, keyed by channel
    std::span<const action_item> items; // in answer order
    const char *white_schedule_table;   // white_led_schedule_kinds
    const char *white_params_table;     // white_led_param_kinds
    int32_t ptz_linkage_kind;           // ptz_linkage_kind
    // Families of one page told apart by a second key (smart events by
    // `event`, plate lists by `mode`): the value its NUMBER item shows.
    int32_t number = 0;
    // When not empty, the read page shows these items instead of items
    // (saves still take all of items).
    std::span<const action_item> answer = {};
};

constexpr action_item action_channel(const char *key)
{
    return {key, action_value::CHANNEL, ITEM_SHOWN, 0, 0, 0, nullptr};
}

constexpr action_item action_number(const char *key)
{
    return {key, action_value::NUMBER, ITEM_SHOWN, 0, 0, 0, nullptr};
}

constexpr action_item action_schedule(const char *key, const RecordKind &kind)
{
    return {key, action_value::SCHEDULE, ITEM_SAVED, 0, 0, 0, &kind};
}

constexpr action_item action_white_schedule(const char *key)
{
    return {key, action_value::WHITE_SCHEDULE, ITEM_SAVED, 0, 0, 0, nullptr};
}

constexpr action_item action_white_info(const char *key)
{
    return {key, action_value::WHITE_INFO, ITEM_SAVED, 0, 0, 0, nullptr};
}

template <class Member>
constexpr action_item action_int(const char *key, size_t offset, bool saved)
{
    static_assert(std::is_same_v<Member, int32_t>, "an integer item is an int32_t field");
    return {key, action_value::INT, saved, offset, sizeof(Member), 0, nullptr};
}

template <class Member>
constexpr action_item action_text(const char *key, size_t offset, bool saved)
{
    static_assert(std::is_array_v<Member> && std::is_same_v<std::remove_extent_t<Member>, char>,
                  "a text item is a char[N] field");
    return {key, action_value::TEXT, saved, offset, sizeof(Member), 0, nullptr};
}

template <class Text, class Mask>
constexpr action_item action_tri_channels(const char *key, size_t text_offset, size_t mask_offset)
{
    static_assert(std::is_array_v<Text> && std::is_same_v<std::remove_extent_t<Text>, char>,
                  "trigger channels are a char[N] field");
    static_assert(std::is_same_v<Mask, uint32_t>, "the trigger-channel mask is a uint32_t field");
    return {key, action_value::TRI_CHANNELS, ITEM_SAVED, text_offset, sizeof(Text), mask_offset, nullptr};
}

template <class Texts>
constexpr action_item action_tri_chn_alarms(const char *key, size_t offset)
{
    static_assert(std::is_same_v<Texts, char[2][65]>, "the camera alarm texts are a char[2][65] field");
    return {key, action_value::TRI_CHN_ALARMS, ITEM_SAVED, offset, 65, 0, nullptr};
}

// Items over a member of the family's record.
#define ACTION_INT(Record, member, key, saved) action_int<decltype(Record::member)>(key, offsetof(Record, member), saved)
#define ACTION_TEXT(Record, member, key, saved) \
    action_text<decltype(Record::member)>(key, offsetof(Record, member), saved)
#define ACTION_TRI_CHANNELS(Record, text, mask, key)                                                           \
    action_tri_channels<decltype(Record::text), decltype(Record::mask)>(key, offsetof(Record, text),            \
                                                                         offsetof(Record, mask))
#define ACTION_TRI_CHN_ALARMS(Record, member, key) \
    action_tri_chn_alarms<decltype(Record::member)>(key, offsetof(Record, member))

// The channel a family's page names in body under the family's channel key
// (its action_channel item): one the family keeps a record for, else -1
// (also for a body that did not parse).
int action_set_channel(const action_family &family, json_object *body);

// The store kind of the family's schedule item of key ("ptz", ...), or
// nullptr when the family has none.
const RecordKind *action_set_schedule(const action_family &family, const char *key);

// A family's read page: the set of the channel the request names.
void action_set_read_request(const action_family &family, const char *arg);

// A family's save page: save stores what body carries for the channel it
// names and tells the daemon; the page then answers "OK".  A request that
// names no channel of the family is answered with the JSON error.
using action_save_fn = void (*)(int channel, json_object *body);
void action_set_save_request(const action_family &family, const char *arg, action_save_fn save);

// The whole set of channel as one JSON object, keys in item order.  A
// record or schedule the store lacks shows as zeros.
json_object *action_set_to_json(const action_family &family, int channel);

// The same keys added to object, after the members it already has.
void action_set_add_json(const action_family &family, int channel, json_object *object);

// The answer of a family's read page: the set of channel as JSON, or the
// JSON error when channel is -1 (the request named none the family has).
void action_set_print(const action_family &family, int channel);

// Stores the schedules, the white-light schedule and the white-light list
// that body carries (saved items only); absent ones stay as stored.
void action_set_save_schedules(const action_family &family, int channel, json_object *body);

// Sets the saved record fields that body carries in record (a record of
// the family); true when body carried at least one of them.
bool action_set_apply(const action_family &family, int channel, json_object *body, void *record);

// Both of the above for a stored record, as one change of the store: the
// record is written only when body carried one of its fields.
void action_set_save(const action_family &family, int channel, json_object *body);

// Copies record (the source's record, as the caller prepared it), the
// source's schedules, white-light schedule and list, and its PTZ linkage
// to every channel of mask, as one change of the store.
void action_set_copy(const action_family &family, int source, const void *record, uint64_t mask);

// A family's save that also copies: the schedules and lists body carries
// are stored for channel, save_record reads channel's record into record,
// sets what body carries as the family wants it and stores it, and then
// channel's whole set (that record included) is copied to every channel of
// mask; all as one change of the store.
using action_record_fn = void (*)(int channel, json_object *body, void *record);
void action_set_save_and_copy(const action_family &family, int channel, json_object *body, uint64_t mask,
                              action_record_fn save_record);
