/*
 * Simulates the recorder's disks: two fixed local disks, the network disks configured in the
 * store, and RAID volumes built at run time. The state that changes (ports marked gone, built
 * volumes, eSATA mode) lives in one process-wide disk_memory under a single mutex, because
 * sessions run on threads of their own. mount, gone and forget take that lock themselves, while
 * free_local_disk expects the caller to hold it. Remove, RAID create and delete, eSATA set and
 * network mount and delete change the state; the other commands only check it and answer 0 or -1.
 * local_disk_usage feeds the status area's storage totals.
 */
#include "storage_answers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <mutex>

#include "paths.h"
#include "records/disk.h"
#include "text.h"
#include "wire/storage.h"

namespace {

constexpr int32_t STATE_IN_USE = 1;
constexpr int32_t TYPE_SATA = 0;
constexpr uint64_t GIB = uint64_t{1} << 30;

struct local_disk {
    int32_t port;
    const char *vendor;
    uint64_t total;
    uint64_t used;
};
// Sizes are in bytes; used space is given in whole GiB.
constexpr local_disk LOCAL_DISKS[] = {
    {1, "SIM-HDD 2TB", 2000398934016, 1200 * GIB},
    {2, "SIM-HDD 4TB", 4000787030016, 310 * GIB},
};
// Every mounted network disk reports 8 TiB with 2900 GiB used, whatever its store record holds.
constexpr uint64_t NETWORK_DISK_SIZE = 8 * 1024 * GIB;
constexpr uint64_t NETWORK_DISK_USED = 2900 * GIB;

constexpr int32_t TYPE_RAID = DISK_TYPE_RAID;
// Volume ids run from FIRST_RAID_ID to LAST_RAID_ID; each id minus FIRST_RAID_ID is its index in
// disk_memory::volumes.
constexpr int VOLUMES = LAST_RAID_ID - FIRST_RAID_ID + 1;

struct raid_volume {
    bool built = false;
    int32_t level = 0;
    int32_t member_count = 0;
    int32_t members[RAID_MEMBERS] = {};
};

// Ports whose disk a client removed or unmounted, the RAID volumes built
// and the eSATA mode; connections are served on threads of their own, so
// every use holds the lock.
struct disk_memory {
    std::mutex lock;
    // Indexed by the port number itself, so the array needs LAST_DISK_PORT + 1 entries; only ports
    // that pass in_range are ever touched.
    std::array<bool, LAST_DISK_PORT + 1> gone{};
    std::array<raid_volume, VOLUMES> volumes{};
    esata_mode esata{};
};

disk_memory &memory()
{
    static disk_memory m;
    return m;
}

bool in_range(int32_t port)
{
    return port >= FIRST_DISK_PORT && port <= LAST_DISK_PORT;
}

// Ports outside the disk range are ignored by mount and forget, and gone reports false for them.
void mount(int32_t port)
{
    std::lock_guard<std::mutex> hold(memory().lock);
    if (in_range(port))
        memory().gone[port] = false;
}

bool gone(int32_t port)
{
    std::lock_guard<std::mutex> hold(memory().lock);
    return in_range(port) && memory().gone[port];
}

void forget(int32_t port)
{
    std::lock_guard<std::mutex> hold(memory().lock);
    if (in_range(port))
        memory().gone[port] = true;
}

// nullptr for network ports, for unknown ports and for a local disk that was removed.
const local_disk *local_disk_at(int32_t port)
{
    for (const local_disk &d : LOCAL_DISKS) {
        if (d.port == port && !gone(port))
            return &d;
    }
    return nullptr;
}

disk_record stored_disk(int32_t port)
{
    disk_record r;
    read_disk(PATH_CONFIG_DB, port, &r);
    return r;
}

// A configured network disk that is mounted.
bool network_disk_at(int32_t port, disk_record *r)
{
    *r = stored_disk(port);
    // *r is filled from the store even when the answer is false.
    return r->enable == 1 && r->type == DISK_TYPE_NETWORK && !gone(port);
}

void fill_sizes(disk_item &d, uint64_t total, uint64_t used)
{
    d.total_size = total;
    d.used_size = used;
    d.free_size = total - used;
}

void append(std::vector<uint8_t> &payload, const disk_item &d)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(&d);
    payload.insert(payload.end(), bytes, bytes + sizeof d);
}

// A local disk that is present and in no volume; with the lock held.
bool free_local_disk(int32_t port)
{
    // Reads gone directly instead of calling gone(), which takes the lock; the caller already
    // holds that std::mutex, and it cannot be locked twice.
    if (!in_range(port) || memory().gone[port])
        return false;
    bool local = false;
    for (const local_disk &l : LOCAL_DISKS)
        local = local || l.port == port;
    // A member of any built volume is not free. For example, after level 1 on ports 1 and 2,
    // neither port can join or rebuild another volume.
    for (const raid_volume &v : memory().volumes) {
        for (int i = 0; v.built && i < v.member_count; ++i)
            local = local && v.members[i] != port;
    }
    return local;
}

// The members a volume of this level needs at least.
int32_t members_needed(int32_t level)
{
    // Combined with the sata_cnt check in answer_raid_create: level 5 with two members is refused,
    // and any level not listed here is always refused.
    switch (level) {
    case 0:
    case 1:
        return 2;
    case 5:
        return 3;
    default:
        return INT32_MAX; // a level the recorder does not build
    }
}

// A volume as the disk list shows it: the members' room striped (level 0)
// or mirrored (others).
disk_item volume_item(int32_t id, const raid_volume &v)
{
    disk_item d{};
    d.port_id = id;
    copy_text(d.vendor, "SIM-RAID");
    d.state = STATE_IN_USE;
    d.type = TYPE_RAID;
    d.raid_level = v.level;
    d.member_count = v.member_count;
    uint64_t total = 0, smallest = UINT64_MAX;
    for (int i = 0; i < v.member_count; ++i) {
        d.members[i] = v.members[i];
        for (const local_disk &l : LOCAL_DISKS) {
            if (l.port == v.members[i]) {
                total += l.total;
                smallest = std::min(smallest, l.total);
            }
        }
    }
    // Level 0 adds up the members' sizes; other levels take the smallest. For ports 1 and 2, level
    // 0 gives 6001185964032 bytes and level 1 gives 2000398934016. Used is 0, so free equals
    // total.
    fill_sizes(d, v.level == 0 ? total : smallest, 0);
    return d;
}

} // namespace

// The list holds present local disks, then mounted network disks, then built volumes. The property
// field comes from each port's store record.
void answer_disk_list(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    sim_reply reply{id + REPLY_TYPE_OFFSET, {}, 0};
    for (const local_disk &l : LOCAL_DISKS) {
        if (!local_disk_at(l.port))
            continue;
        disk_item d{};
        d.port_id = l.port;
        copy_text(d.vendor, l.vendor);
        d.state = STATE_IN_USE;
        fill_sizes(d, l.total, l.used);
        d.type = TYPE_SATA;
        d.property = stored_disk(l.port).property;
        append(reply.payload, d);
    }
    for (int32_t port = FIRST_DISK_PORT; port <= LAST_DISK_PORT; ++port) {
        disk_record r;
        if (!network_disk_at(port, &r))
            continue;
        disk_item d{};
        d.port_id = port;
        copy_text(d.vendor, field_text(r.vendor));
        d.state = STATE_IN_USE;
        fill_sizes(d, NETWORK_DISK_SIZE, NETWORK_DISK_USED);
        d.type = DISK_TYPE_NETWORK;
        d.property = r.property;
        append(reply.payload, d);
    }
    // The lock is taken only after both loops, because local_disk_at and network_disk_at lock it
    // through gone().
    std::lock_guard<std::mutex> hold(memory().lock);
    for (int i = 0; i < VOLUMES; ++i) {
        if (memory().volumes[i].built)
            append(reply.payload, volume_item(FIRST_RAID_ID + i, memory().volumes[i]));
    }
    replies->push_back(std::move(reply));
}

void answer_disk_format(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t port = request_record<disk_port_msg>(request).port;
    disk_record r;
    // Formatting only checks the port: 0 for a present local disk or a mounted network disk, -1
    // otherwise; nothing is cleared.
    replies->push_back(record_reply(id, int32_t{local_disk_at(port) || network_disk_at(port, &r) ? 0 : -1}));
}

void answer_disk_self_check(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t port = request_record<disk_port_msg>(request).port;
    self_check_item item{};
    // Only local disks pass; a network disk or an empty port gets "NO DISK".
    copy_text(item.result, local_disk_at(port) ? "PASSED" : "NO DISK");
    replies->push_back(record_reply(id, item));
}

void answer_disk_remove(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t port = request_record<disk_port_msg>(request).port;
    // The disk then leaves every answer until a network-disk mount request names its port.
    const bool present = local_disk_at(port) != nullptr;
    if (present)
        forget(port);
    replies->push_back(record_reply(id, int32_t{present ? 0 : -1}));
}

void answer_raid_create(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const raid_request asked = request_record<raid_request>(request);
    std::lock_guard<std::mutex> hold(memory().lock);
    // The id range is checked before the volume is indexed, and && stops early, so the index is
    // always valid. For example, level 1 with two members passes, while level 5 with two does not.
    bool fits = asked.id >= FIRST_RAID_ID && asked.id <= LAST_RAID_ID && asked.sata_cnt <= RAID_MEMBERS &&
                asked.sata_cnt >= members_needed(asked.level) && !memory().volumes[asked.id - FIRST_RAID_ID].built;
    // Every listed port must be a present local disk in no built volume; the first failure ends
    // the check.
    for (int i = 0; fits && i < asked.sata_cnt; ++i)
        fits = free_local_disk(asked.members[i]);
    if (fits) {
        raid_volume &v = memory().volumes[asked.id - FIRST_RAID_ID];
        v.built = true;
        v.level = asked.level;
        v.member_count = asked.sata_cnt;
        std::copy_n(asked.members, asked.sata_cnt, v.members);
    }
    replies->push_back(record_reply(id, int32_t{fits ? 0 : -1}));
}

void answer_raid_delete(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t volume = request_record<raid_request>(request).id;
    std::lock_guard<std::mutex> hold(memory().lock);
    const bool built = volume >= FIRST_RAID_ID && volume <= LAST_RAID_ID &&
                       memory().volumes[volume - FIRST_RAID_ID].built;
    if (built)
        memory().volumes[volume - FIRST_RAID_ID] = raid_volume{};
    replies->push_back(record_reply(id, int32_t{built ? 0 : -1}));
}

void answer_disk_command(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t port = request_record<disk_port_msg>(request).port;
    replies->push_back(record_reply(id, int32_t{local_disk_at(port) ? 0 : -1}));
}

void answer_raid_rebuild(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const raid_rebuild_msg asked = request_record<raid_rebuild_msg>(request);
    std::lock_guard<std::mutex> hold(memory().lock);
    // The rebuild is only checked, for a built volume and a free local disk; nothing is changed.
    const bool fits = asked.raid_port >= FIRST_RAID_ID && asked.raid_port <= LAST_RAID_ID &&
                      memory().volumes[asked.raid_port - FIRST_RAID_ID].built && free_local_disk(asked.disk_port);
    replies->push_back(record_reply(id, int32_t{fits ? 0 : -1}));
}

void answer_esata_mode(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    std::lock_guard<std::mutex> hold(memory().lock);
    // Before any set, the reply carries the zero-initialized mode.
    replies->push_back(record_reply(id, memory().esata));
}

void answer_esata_mode_set(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    std::lock_guard<std::mutex> hold(memory().lock);
    // The request is stored as it came, and the answer is always 0.
    memory().esata = request_record<esata_mode>(request);
    replies->push_back(record_reply(id, int32_t{0}));
}

void answer_network_disk_mount(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    // The edit message names one port. The other id carries a list whose count is clamped between
    // 0 and MAX_NETWORK_DISKS before it is used.
    if (id == MSG_NETWORK_DISK_EDIT) {
        mount(request_record<disk_port_msg>(request).port);
    } else {
        const network_disk_list list = request_record<network_disk_list>(request);
        for (int i = 0; i < std::clamp(list.count, 0, MAX_NETWORK_DISKS); ++i)
            mount(list.ports[i]);
    }
    replies->push_back(record_reply(id, int32_t{0}));
}

void answer_share_search(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    static const char *const SHARES[] = {"/volume1/nvr", "/volume1/backup", "/export/video"};
    const share_search_request asked = request_record<share_search_request>(request);
    // Three shares when a server address is given, none otherwise. The payload always holds at
    // least one item, so an empty search sends one item with count 0 and an empty path.
    const int32_t found = asked.server_addr[0] != '\0' ? static_cast<int32_t>(std::size(SHARES)) : 0;
    // The payload is sized up front, and each item is copied into its slot by offset.
    sim_reply reply{id + REPLY_TYPE_OFFSET, std::vector<uint8_t>(std::max(found, 1) * sizeof(share_path_item)), 0};
    for (int32_t i = 0; i < std::max(found, 1); ++i) {
        share_path_item item{};
        item.count = found;
        if (i < found)
            copy_text(item.path, SHARES[i]);
        std::memcpy(reply.payload.data() + i * sizeof item, &item, sizeof item);
    }
    replies->push_back(std::move(reply));
}

void answer_network_disk_delete(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const network_disk_list list = request_record<network_disk_list>(request);
    const int count = std::clamp(list.count, 0, MAX_NETWORK_DISKS);
    // The ports are only marked gone; their store records stay, and network_disk_at then reports
    // them absent.
    for (int i = 0; i < count; ++i)
        forget(list.ports[i]);
    replies->push_back(record_reply(id, int32_t{0}));
}

// Sums only the local disks still present; with both present, total is 6001185964032 bytes and
// used is 1510 GiB.
void local_disk_usage(uint64_t *total, uint64_t *used)
{
    *total = *used = 0;
    for (const local_disk &l : LOCAL_DISKS) {
        if (local_disk_at(l.port)) {
            *total += l.total;
            *used += l.used;
        }
    }
}

// 3423 and 3424 share the plain disk check, and 3507 and 3439 share the mount answer, which tells
// them apart by id.
static const recorder_answer answers[] = {
    {3433, answer_disk_list},
    {3434, answer_disk_format},
    {3403, answer_disk_self_check},
    {3496, answer_disk_remove},
    {3420, answer_raid_create},
    {3421, answer_raid_delete},
    {3423, answer_disk_command},
    {3424, answer_disk_command},
    {3425, answer_raid_rebuild},
    {3431, answer_esata_mode},
    {3475, answer_esata_mode_set},
    {3507, answer_network_disk_mount},
    {3439, answer_network_disk_mount},
    {3440, answer_share_search},
    {3508, answer_network_disk_delete},
};
const std::span<const recorder_answer> storage_recorder_answers = answers;
