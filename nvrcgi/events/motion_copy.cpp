// Copying one channel's motion settings, with its whole action set, to the
// channels the page lists; the cameras of those channels get the source's
// map, sensitivity and switch.
#include "events.h"

#include "json_read.h"
#include "json_util.h"
#include "motion.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/motion.h"
#include "schedule_json.h"
#include "text.h"

// The source must be a channel of the recorder: its settings are what every
// target receives.  The source is a target only when it is listed.
void on_motion_copy(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    const int32_t source = json_int_or_zero(body.get(), "chnid");
    if (!body || !channel_valid(source))
        return;
    const int32_t enable_kx = json_int_or_zero(body.get(), "enableKX");
    const int32_t sensitivity = json_int_or_zero(body.get(), "sensitivity");
    const uint64_t targets = copy_set_from_json(body.get(), "copyChn", "copyCnt");

    camera_motion_copy copy{};
    copy_text(copy.map, json_text(json_member(body.get(), "motionTable")));
    copy.sensitivity = sensitivity;
    copy.source = source;
    copy.enable_kx = enable_kx;
    copy.targets = channel_list_of(targets);
    const camera_motion_switch on_off{source, enable_kx == 1 ? 1 : 0, copy.targets};
    const camera_motion_schedule week = all_day_week(0, targets);

    store_change(PATH_CONFIG_DB, [&] {
        motion_record r;
        read_motion(PATH_CONFIG_DB, source, &r);
        r.sensitivity = sensitivity;
        r.enable_kx = enable_kx;
        action_set_copy(MOTION_ACTIONS, source, &r, targets);
        return 0;
    });

    op_log_batch_send(events_reply, OP_SETTINGS_CHANGED, PARAM_EVENT_SETTINGS, 0, targets);
    daemon_notify(events_reply, MSG_CAMERA_MOTION_COPY, copy);
    daemon_notify(events_reply, MSG_MOTION_COPIED, mask_msg(targets));
    daemon_notify(events_reply, MSG_CAMERA_MOTION_SWITCH, on_off);
    if (enable_kx == 1)
        daemon_notify(events_reply, MSG_CAMERA_MOTION_SCHEDULE_COPY, week);
    cgi_output(0, "OK");
}
