// PTZ (module 5): live pan, tilt and zoom control, presets, and the lists
// of a camera's presets, tours and patterns; the settings the recorder
// keeps per channel (serial port, speeds, tours) and running tours and
// patterns.  No control state is kept here: every request becomes messages
// to the core daemon, which passes them on to the camera, and the module's
// reply callback prints what comes back.
#pragma once

#include <cstdint>
#include <span>

#include "kxsocket.h"
#include "messaging.h"
#include "records/channels.h"
#include "registry.h"

extern const std::span<const webreq> ptz_webreqs;

// The module's reply callback: every message of this module names it.
void ptz_reply(void *unused, const kx_msg_header *header, const void *payload);

// Operation-log parameter types of PTZ operations.
inline constexpr int32_t PARAM_PTZ_CONTROL = 900;
inline constexpr int32_t PARAM_PTZ_SETTINGS = 904;
// The operation-log record of a PTZ operation on a channel (counted from 1
// in the record).
void ptz_log(int32_t param_type, int32_t channel);

// Live control, presets and the camera's PTZ speed (ptz_control.cpp).
void on_ptz_control(const char *arg);
void on_ptz_preset(const char *arg);
void on_ptz_aux(const char *arg);
void on_ptz_zoom(const char *arg);
void on_camera_ptz_speed(const char *arg);
void print_camera_param_done(int count, const void *payload, uint32_t length);

// Questions about a camera's PTZ (ptz_queries.cpp).
void on_ptz_preset_list(const char *arg);
void on_camera_ptz_command(const char *arg);
void on_camera_ptz_status(const char *arg);
void on_ptz_capability(const char *arg);
void print_preset_list(int count, const void *payload, uint32_t length);
void print_camera_ptz_result(int count, const void *payload, uint32_t length);
void print_camera_ptz_status(int count, const void *payload, uint32_t length);
void print_ptz_capability(int count, const void *payload, uint32_t length);

// Whether the store keeps the PTZ settings of channel: the endpoints that
// store one refuse any other.
inline bool ptz_channel_stored(int32_t channel)
{
    return channel >= 0 && channel < MAX_CHANNELS;
}

// The serial port and the default speeds (ptz_settings.cpp).
void on_ptz_port_read(const char *arg);
void on_ptz_port_save(const char *arg);
void on_ptz_speed_read(const char *arg);
void on_ptz_speed_save(const char *arg);

// Tours and patterns (ptz_tours.cpp).
void on_ptz_tour_save(const char *arg);
void on_ptz_tour_upload(const char *arg);
void on_ptz_tour_delete(const char *arg);
void on_ptz_tour_start(const char *arg);
void on_ptz_tour_stop(const char *arg);
void on_ptz_pattern(const char *arg);
