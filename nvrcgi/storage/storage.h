// Storage (module 8): the recorder's disks.  The core daemon owns them;
// the endpoints ask it for the disk table, merge in the network disks that
// are configured but not present, and forward commands on one disk.  All
// answers come through the module's one reply callback.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "kxsocket.h"
#include "messaging.h"
#include "registry.h"
#include "reply.h"

extern const std::span<const webreq> storage_webreqs;

// The module's reply callback: every message of this module names it.
void storage_reply(void *unused, const kx_msg_header *header, const void *payload);

// The disk list (disk_list.cpp).
void on_disk_list(const char *arg);
void print_disk_list(int count, const void *payload, uint32_t length);

// Commands on one disk (disk_commands.cpp).
void on_disk_property(const char *arg);
void on_disk_format(const char *arg);
void on_disk_check_port(const char *arg);
void on_disk_self_check(const char *arg);
void on_disk_remove(const char *arg);

// RAID volumes and the eSATA mode (raid.cpp).
void on_raid_create(const char *arg);
void on_raid_delete(const char *arg);
void on_hot_spare(const char *arg);
void on_raid_rebuild(const char *arg);
void on_raid_mode(const char *arg);
void on_raid_mode_set(const char *arg);
void on_esata_mode_set(const char *arg);
void on_esata_mode(const char *arg);

// Network disks (network_disks.cpp).
void on_network_disks_add(const char *arg);
void on_network_disks_delete(const char *arg);
void on_network_disk_edit(const char *arg);
void on_share_search(const char *arg);

// The answers of the daemon that are a word or two (storage_replies.cpp).
// The format printer records whether the disk was formatted.
void print_format_result(int count, const void *payload, uint32_t length);
bool disk_formatted();
void clear_disk_formatted();
void print_self_check(int count, const void *payload, uint32_t length);
void print_status_word(int count, const void *payload, uint32_t length);
void print_esata_mode(int count, const void *payload, uint32_t length);
void print_esata_mode_set(int count, const void *payload, uint32_t length);
void print_share_list(int count, const void *payload, uint32_t length);
