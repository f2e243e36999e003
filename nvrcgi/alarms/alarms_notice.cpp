/*
 * Sends the alarm endpoints' after-change messages to the core daemon through alarms_reply:
 * notices carrying one id or a mask, and operation-log records of the settings-changed subtype,
 * with the id counted from 1 (input 0 logs as 1).
 */
#include "alarms_notice.h"

#include "alarms.h"
#include "events/events_msgs.h"
#include "messaging.h"
#include "oplog.h"

namespace {

constexpr int64_t OP_SETTINGS_CHANGED = 204;

} // namespace

void alarms_notify_id(int32_t msg_id, int32_t id)
{
    const channel_id_msg notice{id};
    daemon_notify(alarms_reply, msg_id, notice);
}

void alarms_notify_mask(int32_t msg_id, uint64_t mask)
{
    const channel_mask_msg notice = mask_msg(mask);
    daemon_notify(alarms_reply, msg_id, notice);
}

void alarms_log(int32_t param_type, int32_t id)
{
    op_log_simple(alarms_reply, OP_SETTINGS_CHANGED, param_type, id + 1);
}

void alarms_log_batch(int32_t param_type, int32_t id, uint64_t mask)
{
    // Built here so that the record and the mask travel in one MSG_OP_LOG_BATCH message.
    op_log_batch batch{};
    op_log_init(&batch.record);
    batch.record.sub_type = OP_SETTINGS_CHANGED;
    batch.record.param_type = param_type;
    batch.record.channel = id + 1;
    batch.channels = mask_msg(mask);
    daemon_notify(alarms_reply, MSG_OP_LOG_BATCH, batch);
}
