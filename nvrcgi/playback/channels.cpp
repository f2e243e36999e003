// The channels the playback endpoints accept.
#include "playback.h"

#include "request_env.h"

bool channel_query(const char *arg, int32_t *channel)
{
    return parse_whole_number(arg, 0, device_channel_count() - 1, channel) == 0;
}
