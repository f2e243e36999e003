/*
 * Sends the core daemon the notices and operation-log records that follow a change to event
 * settings, without waiting, each through events_reply as the reply callback. It also turns a
 * channel mask into an ascending channel list.
 */
#include "events_notice.h"

#include "events.h"
#include "events_msgs.h"
#include "messaging.h"
#include "oplog.h"

namespace {

constexpr int64_t OP_SETTINGS_CHANGED = 204;

} // namespace

void events_notify_channel(int32_t msg_id, int32_t channel)
{
    const channel_id_msg notice{channel};
    daemon_notify(events_reply, msg_id, notice);
}

void events_notify_mask(int32_t msg_id, uint64_t mask)
{
    const channel_mask_msg notice = mask_msg(mask);
    daemon_notify(events_reply, msg_id, notice);
}

void events_log_channel(int32_t param_type, int32_t channel)
{
    // The record counts channels from 1, so channel 0 is logged as 1.
    op_log_simple(events_reply, OP_SETTINGS_CHANGED, param_type, channel + 1);
}

void events_log_batch(int32_t param_type, uint64_t mask)
{
    op_log_batch batch{};
    // op_log_init fills the record first, and the sub-type and parameter type set after it are
    // what the record carries.
    op_log_init(&batch.record);
    batch.record.sub_type = OP_SETTINGS_CHANGED;
    batch.record.param_type = param_type;
    batch.channels = mask_msg(mask);
    daemon_notify(events_reply, MSG_OP_LOG_BATCH, batch);
}

channel_list_msg channel_list_of(uint64_t mask)
{
    channel_list_msg list{};
    // Only bits 0 to MAX_CHANNELS - 1 are tested. For example, mask 0b1010 gives count 2 and
    // channels {1, 3}, and mask 0 gives count 0.
    for (int c = 0; c < MAX_CHANNELS; ++c)
        if ((mask >> c) & 1u)
            list.channels[list.count++] = c;
    return list;
}
