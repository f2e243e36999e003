// The disk list: what the daemon reports, one entry per port, with the
// configured network disks it does not see (an unreachable server) shown as
// absent so that the client can still edit or delete them.
#include "storage.h"

#include <algorithm>
#include <array>

#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "records/disk.h"
#include "text.h"
#include "wire/storage.h"

namespace {

constexpr int DISK_PORTS = LAST_DISK_PORT - FIRST_DISK_PORT + 1;
using disk_slots = std::array<disk_item, DISK_PORTS>;

// Sizes go out in units of 2^30 bytes.
int32_t size_units(uint64_t bytes)
{
    return static_cast<int32_t>(bytes >> 30);
}

// Bit n for every member port n; the daemon's count is held to the array.
int64_t member_mask(const disk_item &d)
{
    uint32_t mask = 0;
    const int members = std::clamp(d.member_count, 0, RAID_MEMBERS);
    for (int i = 0; i < members; ++i) {
        if (d.members[i] > 0 && d.members[i] < 32)
            mask |= 1u << d.members[i];
    }
    return mask;
}

// A configured disk the daemon did not report: listed from its record.
disk_item absent_disk(const disk_record &r)
{
    disk_item d{};
    d.port_id = r.port_id;
    copy_text(d.vendor, field_text(r.vendor));
    copy_text(d.address, field_text(r.address));
    copy_text(d.directory, field_text(r.directory));
    d.state = DISK_STATE_ABSENT;
    d.property = r.property;
    d.raid_level = r.raid_level;
    d.type = r.type;
    return d;
}

// A network disk the daemon reports without its server or share.
void complete_network_disk(disk_item &d, const disk_record &r)
{
    if (d.type != DISK_TYPE_NETWORK)
        return;
    if (d.address[0] == '\0')
        copy_text(d.address, field_text(r.address));
    if (d.directory[0] == '\0')
        copy_text(d.directory, field_text(r.directory));
}

// Merges the configured disks into the slots; the number added.
int merge_configured(disk_slots &slots)
{
    int added = 0;
    for (int port = FIRST_DISK_PORT; port <= LAST_DISK_PORT; ++port) {
        disk_record r;
        if (read_disk(PATH_CONFIG_DB, port, &r) != 0 || r.enable != 1)
            continue;
        disk_item &slot = slots[port - FIRST_DISK_PORT];
        if (slot.port_id != 0) {
            complete_network_disk(slot, r);
        } else {
            slot = absent_disk(r);
            added++;
        }
    }
    return added;
}

json_object *disk_json(const disk_item &d)
{
    json_object *o = json_object_new_object();
    json_add_int(o, "portId", d.port_id);
    json_add_text(o, "vendorName", d.vendor);
    json_add_text(o, "address", d.address);
    json_add_text(o, "directory", d.directory);
    json_add_int(o, "totalSize", size_units(d.total_size));
    json_add_int(o, "usedSize", size_units(d.used_size));
    json_add_int(o, "freeSize", size_units(d.free_size));
    json_add_int(o, "hddType", d.type);
    json_add_int(o, "state", d.state);
    json_add_int(o, "group", d.group);
    json_add_int(o, "property", d.property);
    json_add_int(o, "raid_id", d.port_id);
    json_add_int(o, "raid_level", d.raid_level);
    json_add_int(o, "raid_state", d.raid_state);
    json_add_int(o, "raid_progress", d.raid_progress);
    json_add_int(o, "raid_sata_cnt", d.member_count);
    // The daemon reports a running RAID task through its progress.
    json_add_int(o, "raid_task", d.raid_progress);
    json_object_object_add(o, "raid_sata_port", json_object_new_int64(member_mask(d)));
    return o;
}

} // namespace

void on_disk_list(const char *)
{
    if (daemon_ask(storage_reply, MSG_DISK_LIST, nullptr, 0) == 0)
        cgi_error(1);
}

// Reply 8433: one item per disk.  Items outside ports 1 to 33 are dropped;
// of two items for one port the later counts.
void print_disk_list(int count, const void *payload, uint32_t)
{
    disk_slots slots{};
    for (int i = 0; i < count; ++i) {
        const disk_item d = reply_item<disk_item>(payload, i);
        if (d.port_id >= FIRST_DISK_PORT && d.port_id <= LAST_DISK_PORT)
            slots[d.port_id - FIRST_DISK_PORT] = d;
    }
    const int added = merge_configured(slots);

    json_object *disks = json_object_new_array();
    for (const disk_item &d : slots) {
        if (d.port_id != 0)
            json_object_array_add(disks, disk_json(d));
    }
    json_ptr answer(json_object_new_object());
    json_add_text(answer.get(), "resultString", count < 1 && added == 0 ? "NO" : "OK");
    json_add_int(answer.get(), "esataType", get_param_int(PATH_CONFIG_DB, "esata_type", 0));
    json_object_object_add(answer.get(), "HDD", disks);
    print_json(1, answer.get());
    reply_received = 1;
}
