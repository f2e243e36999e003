/*
 * Maps this module's web paths to their handlers, each with the access level it needs, and binds
 * daemon replies to the functions that print them. recording_reply passes every reply it receives
 * to reply_dispatch with that table.
 */
#include "recording.h"

#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "request_env.h"
#include "wire/recording.h"

static const webreq table[] = {
    {"/6030", on_holiday_list, ACCESS_VIEW},
    {"/6031", on_holiday_change, ACCESS_CONFIGURE},
    {"/6040", on_record_schedule_read, ACCESS_VIEW},
    {"/6041", on_record_schedule_write, ACCESS_CONFIGURE},
    {"/6042", on_record_modes_read, ACCESS_VIEW},
    {"/6043", on_record_modes_write, ACCESS_CONFIGURE},
    {"/6044", on_record_settings_read, ACCESS_VIEW},
    {"/6045", on_record_settings_write, ACCESS_CONFIGURE},
    {"/6046", on_anr_support, ACCESS_VIEW},
    {"/6047", on_stream_list, ACCESS_VIEW},
};
const std::span<const webreq> recording_webreqs = table;

// Each reply id is its question's message id plus 5000, and each entry carries the payload size of
// the struct its printer copies.
static const reply_binding replies[] = {
    {MSG_SET_ANR + 5000, sizeof(anr_result), print_anr_result},
    {MSG_ANR_SUPPORT + 5000, sizeof(anr_support), print_anr_support},
    {MSG_STREAM_LIST + 5000, sizeof(stream_list), print_stream_list},
};

void recording_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}

int query_channel(const char *arg)
{
    int32_t channel;
    // parse_whole_number returning 0 means a whole number within 0 to MAX_CHANNELS-1; any other
    // result becomes -1.
    return parse_whole_number(arg, 0, MAX_CHANNELS - 1, &channel) == 0 ? channel : -1;
}

