// Cameras: the channel table (list, read, add, change, delete, credentials,
// transport), connection tests and the PoE settings; camera discovery,
// protocols and models, channel devices and camera streams.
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
void print_stream_set(int count, const void *payload, uint32_t length);
void print_stream_set_many(int count, const void *payload, uint32_t length);
