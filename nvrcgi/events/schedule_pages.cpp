/*
 * Implements the schedule page helpers: reading one channel's stored weekly schedule into JSON,
 * storing a page's schedule for one channel or a mask of channels, and the multi-channel PTZ save.
 * Channel validity is checked against the record kind's slot count before anything is written. The
 * PTZ save copies the source channel's linkage entries to the other listed channels and stores the
 * schedule for every listed channel inside one store_change. Each saver notifies the daemon and
 * then prints "OK".
 */
#include "schedule_pages.h"

#include <span>

#include "events.h"
#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "output.h"
#include "paths.h"
#include "records/ptz_linkage.h"
#include "request_env.h"
#include "schedule_json.h"
#include "store.h"
#include "wire/common.h"

namespace {

bool has_slot(const RecordKind &kind, int32_t channel)
{
    return channel >= 0 && channel < kind.slots;
}

uint64_t all_slots(const RecordKind &kind)
{
    // Mask of the lowest kind.slots bits, e.g. 4 slots give 0xF; 64 or more takes all bits because
    // shifting a uint64 by 64 is undefined.
    return kind.slots >= 64 ? ~uint64_t{0} : (uint64_t{1} << kind.slots) - 1;
}

} // namespace

void schedule_page_print(const char *arg, const RecordKind &kind, int32_t last_channel)
{
    int32_t channel = 0;
    // A nonzero result means the text is not a whole number from 0 to last_channel; nothing is
    // printed then.
    if (parse_whole_number(arg, 0, last_channel, &channel))
        return;
    weekly_schedule schedule;
    store_read(PATH_CONFIG_DB, kind, channel, &schedule);
    json_ptr days(schedule_to_json(schedule));
    print_json(1, days.get());
}

void schedule_page_save(const char *arg, const RecordKind &kind, int32_t notice)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    const int32_t channel = json_int_or_zero(body.get(), "camId");
    if (!has_slot(kind, channel)) {
        cgi_error(0);
        return;
    }
    weekly_schedule schedule;
    // A nonzero result keeps the stored schedule, yet the notice and "OK" still go out.
    if (schedule_from_json(body.get(), "schedule", &schedule) == 0)
        store_write(PATH_CONFIG_DB, kind, channel, &schedule);
    daemon_notify(events_reply, notice, channel_id_msg{channel});
    cgi_output(0, "OK");
}

void schedule_copy_from_body(json_object *body, const RecordKind &kind, uint64_t mask)
{
    weekly_schedule schedule;
    // An empty mask returns before the body is even parsed.
    if (mask && schedule_from_json(body, "schedule", &schedule) == 0)
        store_copy(PATH_CONFIG_DB, kind, &schedule, mask);
}

void ptz_schedule_page_save_many(const char *arg, const action_family &family, int32_t notice)
{
    const RecordKind *ptz_schedule = action_set_schedule(family, "ptz");
    json_ptr body(json_parse_or_null(arg));
    if (!body || !ptz_schedule)
        return;
    const int32_t source = json_int_or_zero(body.get(), "camId");
    if (!has_slot(*family.record, source)) {
        cgi_error(0);
        return;
    }
    // Listed channels outside the family's slots are dropped from the mask.
    const uint64_t targets = copy_set_from_json(body.get(), "chnid", "cnt") & all_slots(*family.record);
    // The source's own bit is removed so its linkage is not copied onto itself.
    const uint64_t others = targets & ~(uint64_t{1} << source);
    // Linkage copy and schedule store happen as one change of the store.
    store_change(PATH_CONFIG_DB, [&] {
        if (others) {
            ptz_linkage linkage[PTZ_LINKAGE_ENTRIES];
            int count = 0;
            read_ptz_params(PATH_CONFIG_DB, family.ptz_linkage_kind, source, linkage, &count);
            copy_ptz_params_all(PATH_CONFIG_DB, family.ptz_linkage_kind,
                                std::span(linkage, static_cast<size_t>(count)), others);
        }
        // The schedule goes to every target, the source included when listed.
        schedule_copy_from_body(body.get(), *ptz_schedule, targets);
        return 0;
    });
    // The notice is sent even when the target mask is empty.
    daemon_notify(events_reply, notice, mask_msg(targets));
    cgi_output(0, "OK");
}
