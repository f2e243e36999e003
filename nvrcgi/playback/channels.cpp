// The channels the playback endpoints accept.
#include "playback.h"

#include <algorithm>

#include "params.h"
#include "paths.h"
#include "wire/playback.h"
#include "request_env.h"

int channel_count()
{
    return std::clamp(get_param_int(PATH_CONFIG_DB, "max_cameras", 32), 0, CHANNEL_MASK_BYTES);
}

bool channel_query(const char *arg, int32_t *channel)
{
    return parse_whole_number(arg, 0, channel_count() - 1, channel) == 0;
}
