// The action sets of the smart events (one family per event 0 to 8, page
// key `event`) and of the plate lists (one per mode -1 to 2, key `mode`),
// and the smart events' trigger save and basic read.
#include "events.h"

#include <array>

#include "action_set.h"
#include "json_read.h"
#include "json_write.h"
#include "output.h"
#include "paths.h"
#include "records/smart_event.h"
#include "schedule_json.h"
#include "smart.h"
#include "store.h"
#include "text.h"
#include "wire/analytics.h"

namespace {

// These families keep no PTZ linkage of their own.
constexpr int32_t NO_PTZ_LINKAGE = -1;

enum class answer_order { SMART_EVENT, PLATE };

constexpr size_t EVENT_ITEMS = 17;
using event_items = std::array<action_item, EVENT_ITEMS>;

// One event's items over its tables, in the order its read page shows them:
// the plate pages show `white_interval` before the trigger channels.
constexpr event_items items_of(const event_action_tables &t, const char *number_key, answer_order order)
{
    const action_item white_interval = ACTION_INT(smart_event_record, white_interval, "white_interval", ITEM_SAVED);
    const action_item head[] = {
        action_channel("chnid"),
        action_number(number_key),
        ACTION_INT(smart_event_record, enable, "enable", ITEM_SAVED),
        ACTION_INT(smart_event_record, tri_alarms, "triAlarms", ITEM_SAVED),
        ACTION_INT(smart_event_record, interval, "interval", ITEM_SAVED),
        ACTION_INT(smart_event_record, email_interval, "email_interval", ITEM_SAVED),
        ACTION_INT(smart_event_record, ptz_interval, "ptz_interval", ITEM_SAVED),
        ACTION_INT(smart_event_record, alarmout_interval, "alarmout_interval", ITEM_SAVED),
    };
    const action_item tail[] = {
        ACTION_TRI_CHANNELS(smart_event_record, tri_channels, tri_channels_mask, "triChannels"),
        action_schedule("effective", *t.effective),
        action_schedule("audible", t.audible),
        action_schedule("email", t.mail),
        action_schedule("ptz", t.ptz),
        ACTION_TRI_CHN_ALARMS(smart_event_record, tri_chn_alarms, "triChnAlarms"),
        action_white_schedule("white"),
        action_white_info("whiteInfo"),
    };
    event_items items{};
    size_t n = 0;
    for (const action_item &item : head)
        items[n++] = item;
    if (order == answer_order::PLATE)
        items[n++] = white_interval;
    for (const action_item &item : tail)
        items[n++] = item;
    if (order == answer_order::SMART_EVENT)
        items[n++] = white_interval;
    return items;
}

template <size_t N>
constexpr std::array<event_items, N> all_items(const event_action_tables (&tables)[N], const char *number_key,
                                               answer_order order)
{
    std::array<event_items, N> all{};
    for (size_t i = 0; i < N; ++i)
        all[i] = items_of(tables[i], number_key, order);
    return all;
}

constexpr std::array<event_items, SMART_EVENTS> SMART_ITEMS =
    all_items(smart_event_tables, "event", answer_order::SMART_EVENT);
constexpr std::array<event_items, ANPR_MODES> PLATE_ITEMS = all_items(anpr_event_tables, "mode", answer_order::PLATE);

// Any plate (mode -1) is only armed: its page shows the effective schedule alone.
constexpr action_item ANY_PLATE_ANSWER[] = {
    action_channel("chnid"),
    action_number("mode"),
    action_schedule("effective", anpr_effective_schedule_kinds[0]),
};

template <size_t N>
constexpr std::array<action_family, N> families_of(const event_action_tables (&tables)[N],
                                                   const std::array<event_items, N> &items, int32_t first)
{
    std::array<action_family, N> families{};
    for (size_t i = 0; i < N; ++i)
        families[i] = {&tables[i].record,         items[i],      tables[i].white_schedule_table,
                       tables[i].white_params_table, NO_PTZ_LINKAGE, first + static_cast<int32_t>(i)};
    return families;
}

const std::array<action_family, SMART_EVENTS> SMART_FAMILIES = families_of(smart_event_tables, SMART_ITEMS, 0);
const std::array<action_family, ANPR_MODES> PLATE_FAMILIES = [] {
    std::array<action_family, ANPR_MODES> families = families_of(anpr_event_tables, PLATE_ITEMS, ANPR_MODE_ANY);
    families[0].answer = ANY_PLATE_ANSWER;
    return families;
}();

// The family whose number body's key names, or nullptr (also for a body
// that did not parse).
const action_family *family_named(json_object *body, const char *key, std::span<const action_family> families)
{
    if (!body)
        return nullptr;
    const int32_t number = json_int_or_zero(body, key);
    for (const action_family &family : families)
        if (family.number == number)
            return &family;
    return nullptr;
}

// The family and channel a page names: false when either is out of range.
bool chosen(json_object *body, const char *key, std::span<const action_family> families,
            const action_family **family, int *channel)
{
    *family = family_named(body, key, families);
    *channel = *family ? action_set_channel(**family, body) : -1;
    return *channel >= 0;
}

// A page pair over families: the key that picks a family, how the save
// answers a body that does not parse (cgi_error kind) or names no family
// and channel, and the change notice of a save.
struct family_pages {
    const char *key;
    std::span<const action_family> families;
    int save_unparsed;
    int save_refused;
    void (*notify)(const action_family &family, int channel);
};

void read_page(const family_pages &pages, const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    const action_family *family;
    int channel;
    if (!chosen(body.get(), pages.key, pages.families, &family, &channel)) {
        cgi_error(1);
        return;
    }
    action_set_print(*family, channel);
}

void save_page(const family_pages &pages, const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body) {
        cgi_error(pages.save_unparsed);
        return;
    }
    const action_family *family;
    int channel;
    if (!chosen(body.get(), pages.key, pages.families, &family, &channel)) {
        cgi_error(pages.save_refused);
        return;
    }
    action_set_save(*family, channel, body.get());
    pages.notify(*family, channel);
    cgi_output(0, "OK");
}

const family_pages SMART_PAGES{"event", SMART_FAMILIES, PRINT_NOTHING, 0, [](const action_family &, int channel) {
                                   daemon_notify(events_reply, MSG_SMART_EVENT_CHANGED, channel_id_msg{channel});
                               }};
const family_pages PLATE_PAGES{"mode", PLATE_FAMILIES, 1, 1, [](const action_family &family, int channel) {
                                   daemon_notify(events_reply, MSG_ANPR_EVENT_CHANGED,
                                                 anpr_event_changed{channel, family.number});
                               }};

} // namespace

void on_smart_actions_read(const char *arg)
{
    read_page(SMART_PAGES, arg);
}

void on_smart_actions_save(const char *arg)
{
    save_page(SMART_PAGES, arg);
}

void on_plate_actions_read(const char *arg)
{
    read_page(PLATE_PAGES, arg);
}

void on_plate_actions_save(const char *arg)
{
    save_page(PLATE_PAGES, arg);
}

// `type` 0 sets the alarm outputs, 1 the trigger channels; the record is
// written back whatever the type.
void on_smart_trigger_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    const int32_t channel = json_int_or_zero(body.get(), "channel");
    const int32_t event = json_int_or_zero(body.get(), "event");
    const int32_t type = json_int_or_zero(body.get(), "type");
    const int rc = store_change(PATH_CONFIG_DB, [&] {
        smart_event_record record;
        if (read_smart_event(PATH_CONFIG_DB, channel, event, &record))
            return -1;
        if (type == 0) {
            record.tri_alarms = json_int_or_zero(body.get(), "triAlarms");
        } else if (type == 1) {
            copy_text(record.tri_channels, json_text(json_member(body.get(), "triChannels")));
            record.tri_channels_mask = channel_mask_from_text(0, field_text(record.tri_channels));
        }
        return write_smart_event(PATH_CONFIG_DB, &record, event);
    });
    if (rc) {
        cgi_output(0, "ERROT");
        return;
    }
    daemon_notify(events_reply, MSG_SMART_EVENT_CHANGED, channel_id_msg{channel});
    cgi_output(0, "OK");
}

void on_smart_basic_read(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    smart_event_record record;
    if (read_smart_event(PATH_CONFIG_DB, json_int_or_zero(body.get(), "channel"),
                         json_int_or_zero(body.get(), "type"), &record)) {
        cgi_error(0);
        return;
    }
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "chnid", record.id);
    json_add_int(answer.get(), "enable", record.enable);
    json_add_int(answer.get(), "triAlarms", record.tri_alarms);
    json_add_int(answer.get(), "interval", record.interval);
    json_add_int(answer.get(), "email_interval", record.email_interval);
    json_add_text(answer.get(), "triChannels", record.tri_channels);
    print_json(1, answer.get());
}
