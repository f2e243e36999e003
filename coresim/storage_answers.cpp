#include "storage_answers.h"

#include <algorithm>
#include <array>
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
constexpr local_disk LOCAL_DISKS[] = {
    {1, "SIM-HDD 2TB", 2000398934016, 1200 * GIB},
    {2, "SIM-HDD 4TB", 4000787030016, 310 * GIB},
};
constexpr uint64_t NETWORK_DISK_SIZE = 8 * 1024 * GIB;
constexpr uint64_t NETWORK_DISK_USED = 2900 * GIB;

// Ports whose disk a client removed or unmounted; connections are served
// on threads of their own, so every use holds the lock.
struct disk_memory {
    std::mutex lock;
    std::array<bool, LAST_DISK_PORT + 1> gone{};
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

} // namespace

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
    replies->push_back(std::move(reply));
}

void answer_disk_format(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t port = request_record<disk_port_msg>(request).port;
    disk_record r;
    replies->push_back(record_reply(id, int32_t{local_disk_at(port) || network_disk_at(port, &r) ? 0 : -1}));
}

void answer_disk_self_check(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t port = request_record<disk_port_msg>(request).port;
    self_check_item item{};
    copy_text(item.result, local_disk_at(port) ? "PASSED" : "NO DISK");
    replies->push_back(record_reply(id, item));
}

void answer_disk_remove(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t port = request_record<disk_port_msg>(request).port;
    const bool present = local_disk_at(port) != nullptr;
    if (present)
        forget(port);
    replies->push_back(record_reply(id, int32_t{present ? 0 : -1}));
}

void answer_raid_delete(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    replies->push_back(record_reply(id, int32_t{-1}));
}

void answer_network_disk_delete(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const network_disk_list list = request_record<network_disk_list>(request);
    const int count = std::clamp(list.count, 0, MAX_NETWORK_DISKS);
    for (int i = 0; i < count; ++i)
        forget(list.ports[i]);
    replies->push_back(record_reply(id, int32_t{0}));
}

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

static const recorder_answer answers[] = {
    {3433, answer_disk_list},
    {3434, answer_disk_format},
    {3403, answer_disk_self_check},
    {3496, answer_disk_remove},
    {3421, answer_raid_delete},
    {3508, answer_network_disk_delete},
};
const std::span<const recorder_answer> storage_recorder_answers = answers;
