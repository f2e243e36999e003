// Cameras: the channel table (list, read, add, change, delete, credentials,
// transport), connection tests and the PoE settings; camera discovery,
// protocols and models, channel devices and camera streams; image settings,
// profiles, areas and the camera's own schedules; camera-side detection and
// the event arming schedules.
#pragma once

#include <cstdint>
#include <span>

#include "kxsocket.h"
#include "registry.h"

extern const std::span<const webreq> cameras_webreqs;

// The module's reply callback: every message of this module names it.
void cameras_reply(void *unused, const kx_msg_header *header, const void *payload);

// The channel ids that reading, adding, changing and deleting accept: 0 to
// 64, one more than the 64 channels the store keeps.
inline constexpr int32_t LAST_CAMERA_ID = 64;
inline bool camera_id_valid(int32_t id)
{
    return id >= 0 && id <= LAST_CAMERA_ID;
}

// Camera protocols 0 to 6 are accepted and stored (0 ONVIF, 1 RTSP, 2 and
// above the maker's own).
inline constexpr int32_t LAST_CAMERA_PROTOCOL = 6;

// Channel list and names (camera_list.cpp).
void on_camera_list(const char *arg);
void on_camera_names(const char *arg);
void print_camera_list(int count, const void *payload, uint32_t length);

// One channel's settings (camera_read.cpp).
void on_camera_read(const char *arg);

// Add, change, delete, credentials, transport (camera_edit.cpp, camera_delete.cpp).
void on_camera_change(const char *arg);
void on_camera_add(const char *arg);
void on_camera_credentials(const char *arg);
void on_camera_transport(const char *arg);
void on_camera_delete(const char *arg);

// Connection tests (camera_test.cpp).
void on_camera_test(const char *arg);
void on_camera_test_wide(const char *arg);
void print_camera_test(int count, const void *payload, uint32_t length);

// PoE settings (camera_poe.cpp).
void on_poe_password(const char *arg);
void on_poe_ports(const char *arg);

// ---------------------------------------------------------------------------
// Discovery, protocols and models, channel devices, and camera streams.
// ---------------------------------------------------------------------------

// The search and the address changes of found cameras (camera_search.cpp,
// camera_address.cpp).
void on_camera_search(const char *arg);
void print_camera_search(int count, const void *payload, uint32_t length);
void on_camera_address(const char *arg);
void on_camera_address_batch(const char *arg);
void on_camera_address_results(const char *arg);
void print_camera_address(int count, const void *payload, uint32_t length);
void print_camera_address_results(int count, const void *payload, uint32_t length);

// The protocols and models the recorder knows (camera_protocols.cpp).
void on_camera_protocols(const char *arg);

// Live facts of the recorder and its cameras (camera_device.cpp).
void on_channel_devices(const char *arg);
void on_channel_device_type(const char *arg);
void on_daemon_command(const char *arg);
void on_chip_code(const char *arg);
void on_have_ipv6(const char *arg);
void print_channel_devices(int count, const void *payload, uint32_t length);
void print_channel_device_type(int count, const void *payload, uint32_t length);
void print_daemon_command(int count, const void *payload, uint32_t length);
void print_chip_code(int count, const void *payload, uint32_t length);

// Stream capabilities and encoding settings (camera_streams.cpp).
void on_stream_read(const char *arg);
void on_stream_set(const char *arg);
void on_stream_set_many(const char *arg);
void print_stream_read(int count, const void *payload, uint32_t length);
void print_stream_set_many(int count, const void *payload, uint32_t length);

// Replies that are the camera's result word alone (camera_results.cpp):
// "OK" (flag 2) or "ERROR" when it is 0 or not; or {"res": word}.
void print_ok_or_error(int count, const void *payload, uint32_t length);
void print_result_word(int count, const void *payload, uint32_t length);

// ---------------------------------------------------------------------------
// Image settings, profiles, areas and the camera's own schedules.
// ---------------------------------------------------------------------------

// The two image settings blocks and single camera parameters (camera_image.cpp).
void on_image_a_read(const char *arg);
void on_image_a_write(const char *arg);
void on_image_b_read(const char *arg);
void on_image_b_write(const char *arg);
void on_camera_param_read(const char *arg);
void on_camera_param_write(const char *arg);
void print_image_a(int count, const void *payload, uint32_t length);
void print_image_b(int count, const void *payload, uint32_t length);
void print_camera_param(int count, const void *payload, uint32_t length);

// The exposure table kept in the store (camera_exposure.cpp).
void on_exposure_write(const char *arg);
void on_exposure_read(const char *arg);

// Image profiles and image areas (camera_profiles.cpp).
void on_image_profiles_read(const char *arg);
void on_image_profile_write(const char *arg);
void on_image_profiles_write_many(const char *arg);
void on_image_areas_read(const char *arg);
void on_image_areas_write(const char *arg);
void on_image_area_command(const char *arg);
void print_image_profiles(int count, const void *payload, uint32_t length);
void print_image_areas(int count, const void *payload, uint32_t length);

// The camera's weekly schedules A and C and its exposure schedule
// (camera_schedules.cpp).
void on_camera_schedule_a_read(const char *arg);
void on_camera_schedule_a_write(const char *arg);
void on_exposure_schedule_read(const char *arg);
void on_exposure_schedule_write(const char *arg);
void on_camera_schedule_c_read(const char *arg);
void on_camera_schedule_c_write(const char *arg);
void print_camera_schedule_a(int count, const void *payload, uint32_t length);
void print_exposure_schedule(int count, const void *payload, uint32_t length);
void print_camera_schedule_c(int count, const void *payload, uint32_t length);

// ---------------------------------------------------------------------------
// Camera-side detection and the event arming schedules.
// ---------------------------------------------------------------------------

// Motion state, the camera's motion detection and auto-tracking, its event
// query and PTZ capability (camera_detection.cpp).
void on_motion_state(const char *arg);
void on_camera_motion_settings_read(const char *arg);
void on_camera_motion_settings_write(const char *arg);
void on_camera_event_query(const char *arg);
void on_auto_tracking_read(const char *arg);
void on_auto_tracking_write(const char *arg);
void on_ptz_capability_query(const char *arg);
void print_motion_state(int count, const void *payload, uint32_t length);
void print_camera_motion_settings(int count, const void *payload, uint32_t length);
void print_camera_event_text(int count, const void *payload, uint32_t length);
void print_auto_tracking(int count, const void *payload, uint32_t length);

// The motion and smart event arming schedules of a channel (camera_arming.cpp).
void on_arming_schedules_read(const char *arg);
void on_arming_schedules_write(const char *arg);
