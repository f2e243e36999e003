// How long the recorder keeps its log and its snapshots: the one row of table
// "disk_maintain_info".  The core daemon reads the periods when told of a
// change (message 2102) and deletes what is older.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

struct disk_maintain_info {
    int32_t logRetention;   // -1, 0, 1 or an even number 2 to 12, as the daemon reads it
    int32_t photoRetention; // the same
};
static_assert(sizeof(disk_maintain_info) == 8);
static_assert(offsetof(disk_maintain_info, logRetention) == 0);
static_assert(offsetof(disk_maintain_info, photoRetention) == 4);

inline constexpr Field disk_maintain_fields[] = {
    STORE_FIELD(disk_maintain_info, logRetention),
    STORE_FIELD(disk_maintain_info, photoRetention),
};
inline constexpr RecordLayout disk_maintain_layout{sizeof(disk_maintain_info), disk_maintain_fields};
inline constexpr RecordKind disk_maintain_kind{"disk_maintain_info", &disk_maintain_layout, "id", 1};
static_assert(store_kind_valid(disk_maintain_kind) && store_key_index(disk_maintain_kind) < 0);

inline int read_disk_maintain_info(std::string_view path, disk_maintain_info *out)
{
    return store_read(path, disk_maintain_kind, 0, out);
}

inline int write_disk_maintain_info(std::string_view path, const disk_maintain_info *record)
{
    return store_write(path, disk_maintain_kind, 0, record);
}
