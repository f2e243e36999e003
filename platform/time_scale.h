// Host builds run the device's long waits faster.
//
// Every pause and time limit that stands for device time (the messaging
// layer's polls, the packet capture's time limit) is divided by
// NVR_TIME_SCALE in a host build, so that tests go through waits of minutes
// in milliseconds.  Device builds ignore the environment.
#pragma once

#include <chrono>

// The divisor in force: NVR_TIME_SCALE when it is a whole number of at least
// 1, else 1; always 1 on the device.
long host_time_scale();

// A device-time duration as this build waits it.
inline std::chrono::nanoseconds scaled(std::chrono::nanoseconds device_time)
{
    return device_time / host_time_scale();
}
