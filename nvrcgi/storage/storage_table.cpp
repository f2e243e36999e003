/*
 * Binds the storage request paths to their handlers and the access level each one needs, and binds
 * storage reply codes to the printers that turn a reply's payload into output. storage_webreqs
 * exposes the request table to its users as a span. storage_reply hands every incoming message
 * header and payload to reply_dispatch together with the reply table.
 */
#include "storage.h"

#include "messaging.h"
#include "reply.h"
#include "wire/storage.h"

// The disk list, port check, RAID mode, eSATA mode and self check need only view access; every
// path that changes disks, arrays, network disks or modes needs administer access.
static const webreq table[] = {
    {"/6100", on_disk_list, ACCESS_VIEW},
    {"/6101", on_disk_property, ACCESS_ADMINISTER},
    {"/6102", on_disk_format, ACCESS_ADMINISTER},
    {"/6103", on_disk_check_port, ACCESS_VIEW},
    {"/6104", on_raid_create, ACCESS_ADMINISTER},
    {"/6105", on_raid_delete, ACCESS_ADMINISTER},
    {"/6106", on_hot_spare, ACCESS_ADMINISTER},
    {"/6107", on_raid_rebuild, ACCESS_ADMINISTER},
    {"/6108", on_raid_mode, ACCESS_VIEW},
    {"/6109", on_raid_mode_set, ACCESS_ADMINISTER},
    {"/6200", on_network_disks_delete, ACCESS_ADMINISTER},
    {"/6201", on_network_disks_add, ACCESS_ADMINISTER},
    // The search makes the recorder reach out to a server the client names.
    {"/6202", on_share_search, ACCESS_ADMINISTER},
    {"/6203", on_network_disk_edit, ACCESS_ADMINISTER},
    {"/6204", on_esata_mode_set, ACCESS_ADMINISTER},
    {"/6205", on_esata_mode, ACCESS_VIEW},
    {"/6206", on_disk_self_check, ACCESS_VIEW},
    {"/6207", on_disk_remove, ACCESS_ADMINISTER},
};
// The span takes its length from the array, so a row added above is counted without any other
// edit.
const std::span<const webreq> storage_webreqs = table;

// Each row names a size: sizeof(int32_t) for replies that carry one status word, and the item type
// for list replies; both format result codes share one printer.
static const reply_binding replies[] = {
    {REPLY_FORMAT_RESULT_3402, sizeof(int32_t), print_format_result},
    {REPLY_FORMAT_RESULT, sizeof(int32_t), print_format_result},
    {REPLY_SELF_CHECK, sizeof(self_check_item), print_self_check},
    {REPLY_RAID_CREATE, sizeof(int32_t), print_status_word},
    {REPLY_RAID_DELETE, sizeof(int32_t), print_status_word},
    {REPLY_DISK_REMOVE, sizeof(int32_t), print_status_word},
    {REPLY_HOT_SPARE_SET, sizeof(int32_t), print_status_word},
    {REPLY_HOT_SPARE_CLEAR, sizeof(int32_t), print_status_word},
    {REPLY_RAID_REBUILD, sizeof(int32_t), print_status_word},
    {REPLY_ESATA_MODE, sizeof(esata_mode), print_esata_mode},
    {REPLY_DISK_LIST, sizeof(disk_item), print_disk_list},
    {REPLY_NETWORK_DISK_EDIT, sizeof(int32_t), print_status_word},
    {REPLY_NETWORK_DISK_ADD, sizeof(int32_t), print_status_word},
    {REPLY_NETWORK_DISK_DELETE, sizeof(int32_t), print_status_word},
    {REPLY_SHARE_LIST, sizeof(share_path_item), print_share_list},
    {REPLY_ESATA_MODE_SET, sizeof(int32_t), print_esata_mode_set},
};

// The first argument is unused.
void storage_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}

