// Endpoints through which the browser's player reports what it did on a
// channel, so that the recorder's log shows it.
#include "playback.h"

#include "oplog.h"
#include "output.h"

template <int64_t SubType>
void on_player_action(const char *arg)
{
    int32_t channel = 0;
    if (!channel_query(arg, &channel))
        return;
    if (SubType != 0)
        op_log_simple(playback_reply, SubType, OP_LOG_PARAM_NONE, channel + 1);
    cgi_output(0, "OK");
}

template void on_player_action<0>(const char *);
template void on_player_action<205>(const char *);
template void on_player_action<208>(const char *);
template void on_player_action<218>(const char *);
