// Shared by the storage tests: scripts for coresim, reply frames of several
// items, and the store's disk records as the tests set them up.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "module_test.h"
#include "records/disk.h"
#include "text.h"
#include "wire/storage.h"

class StorageTest : public testing_nvr::ModuleTest {};

// The daemon answers slowly enough that a missing reply would cost the
// test its full wait: those tests run the messaging layer faster still.
inline const std::vector<std::string> FAST_WAITS = {"NVR_TIME_SCALE=100000"};

inline std::string word_frame(uint32_t type, int32_t word)
{
    return testing_nvr::frames<int32_t>(type, {word});
}

// A configured network disk.
inline disk_record network_disk(int32_t port, const char *address, const char *directory)
{
    disk_record r{};
    r.port_id = port;
    r.enable = 1;
    copy_text(r.vendor, "nas");
    copy_text(r.address, address);
    copy_text(r.directory, directory);
    r.type = DISK_TYPE_NETWORK;
    r.property = 1;
    r.raid_level = 7;
    return r;
}

inline disk_record stored_disk(int32_t port)
{
    disk_record r;
    read_disk(PATH_CONFIG_DB, port, &r);
    return r;
}
