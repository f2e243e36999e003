// Status (module 7, "OnState"): the live state of the recorder as the core
// daemon reports it, named from the store, and the packet capture of the
// recorder's own network traffic.  Daemon answers come through the module's
// one reply callback.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "kxsocket.h"
#include "records/channels.h"
#include "registry.h"

struct json_object;

extern const std::span<const webreq> status_webreqs;

// The module's reply callback: every message of this module names it.
void status_reply(void *unused, const kx_msg_header *header, const void *payload);

// What every printer shares (status_replies.cpp): a reply without one whole
// record gets the JSON failure answer (true when it did); an answer is
// printed, released, and the reply-received flag raised.
bool status_answered_empty(int count);
void status_answer(json_object *answer);
// "max_cameras", held to the 64 channels the store and the masks have.
int status_max_cameras();

// The name (from the OSD record), the switch and the address (from the
// camera record) of every channel, with one plural read of each kind
// (camera_states.cpp).
struct channel_label {
    char name[64];
    int32_t enable;
    char address[64];
};
using channel_labels = std::array<channel_label, MAX_CHANNELS>;
void read_channel_labels(channel_labels &labels);

// The daemon's pages (status_replies.cpp, camera_states.cpp, alarm_states.cpp).
void print_storage_totals(int count, const void *payload, uint32_t length);
void print_netif_list(int count, const void *payload, uint32_t length);
void print_netif_traffic(int count, const void *payload, uint32_t length);
void print_smart_support(int count, const void *payload, uint32_t length);
void print_camera_states(int count, const void *payload, uint32_t length);
void print_alarm_states(int count, const void *payload, uint32_t length);

// The disk groups, from the store alone (disk_groups.cpp).
void on_disk_groups(const char *arg);

// Packet capture (capture_endpoints.cpp).
void on_capture_start(const char *arg);
void on_capture_stop(const char *arg);
void on_capture_download(const char *arg);
