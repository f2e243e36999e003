#include "recording.h"

#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "request_env.h"
#include "wire/recording.h"

static const webreq table[] = {
    {"/6030", on_holiday_list},
    {"/6031", on_holiday_change},
    {"/6040", on_record_schedule_read},
    {"/6041", on_record_schedule_write},
    {"/6042", on_record_modes_read},
    {"/6043", on_record_modes_write},
    {"/6044", on_record_settings_read},
    {"/6045", on_record_settings_write},
    {"/6046", on_anr_support},
    {"/6047", on_stream_list},
};
const std::span<const webreq> recording_webreqs = table;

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
    return parse_whole_number(arg, 0, MAX_CHANNELS - 1, &channel) == 0 ? channel : -1;
}

