// The factory state of every database: the record kinds it holds, how their
// records are filled on a fresh device, and the parameters it starts with.
//
// Adding a record kind: its struct and description in records/<kind>.h, a
// filling function here when its factory records are not all zero (it gets
// the zeroed record and its key), and one line in the kinds table.
#include "internal.h"
#include "paths.h"
#include "records/user.h"

namespace {

constexpr KindDefaults config_kinds[] = {
    {&user_kind, nullptr}, // a fresh device has no users: every slot is free
};

// The values the readers fall back to when a key is missing, present from
// the start so that the shell shows a fresh device's settings.
constexpr ParamDefault config_params[] = {
    {"max_cameras", "32"},
    {"alarm_in", "16"},
    {"alarm_out", "4"},
    {"max_poe_num", "0"},
    {"ch_access", "0"},
    {"enable_push_msg", "0"},
    {"video_push_stream", "0"},
    {"httpsenable", "0"},
    {"group_mode", "0"},
    {"esata_type", "0"},
    {"raidmode", "0"},
    {"failover_mode", "0"},
    {"same_channel_exist", "0"},
    {"stream_information", "0"},
    {"kxfs_dbup", "0"},
    {"transport_protocol", "0"},
    {"oem_type", "0"},
    {"hardware_version", "V1.1"},
    {"software_version", "7x.7.0.9"},
    {"model", ""},
};

constexpr StoreSchema config_schema{config_kinds, config_params};
// Other databases start with an empty parameter table; their kinds get their
// tables at first use.
constexpr StoreSchema bare_schema{};

} // namespace

const StoreSchema &schema_for(std::string_view path)
{
    return path == PATH_CONFIG_DB ? config_schema : bare_schema;
}
