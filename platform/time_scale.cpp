/*
 * Yields the wait divisor: 1 on the device, else NVR_TIME_SCALE, parsed once per process and used
 * only when it is a whole number of at least 1.
 */
#include "time_scale.h"

#include <cstdlib>

long host_time_scale()
{
#ifdef NVR_DEVICE_BUILD
    return 1;
#else
    static const long scale = [] {
        const char *env = std::getenv("NVR_TIME_SCALE");
        char *end = nullptr;
        long v = env ? std::strtol(env, &end, 10) : 1;
        return env && *env && *end == '\0' && v >= 1 ? v : 1L;
    }();
    return scale;
#endif
}
