// RAID volumes built from the internal SATA disks, and the eSATA port's
// mode.  The daemon builds, checks and rebuilds volumes; these endpoints
// check what the client asks, forward it and print the daemon's word.
#include "storage.h"

#include <bit>

#include "json_read.h"
#include "json_util.h"
#include "messaging.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "request_env.h"
#include "wire/storage.h"

namespace {

// Member lists use 0 for "none", so SATA port 0 cannot be named in one;
// ports above 15 do not fit the list.
constexpr uint32_t MEMBER_PORTS = 0xFFFEu;

// A waited message whose reply prints the answer; without a reply the
// endpoint's failure answer (kind 0 text, 1 JSON).
template <typename Record>
void ask_or_fail(int32_t msg_id, const Record &record, int error_kind)
{
    if (daemon_ask(storage_reply, msg_id, record) == 0)
        cgi_error(error_kind);
}

// The members named by the bits of sata_port, ascending; false when a bit
// names no SATA port a volume can hold or the client's count disagrees.
bool fill_members(int32_t sata_port, int32_t sata_cnt, raid_request *request)
{
    const uint32_t bits = static_cast<uint32_t>(sata_port);
    if ((bits & ~MEMBER_PORTS) != 0 || std::popcount(bits) != sata_cnt)
        return false;
    int n = 0;
    for (int port = 1; port < RAID_MEMBERS; ++port) {
        if (bits & (1u << port))
            request->members[n++] = port;
    }
    return true;
}

} // namespace

// Builds a RAID volume.  Every key is required; a member the message could
// not carry refuses the request instead of building the volume without it.
void on_raid_create(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    raid_request request{};
    int32_t sata_port = 0;
    if (!json_member_int(body.get(), "id", &request.id) || request.id < FIRST_RAID_ID || request.id > LAST_RAID_ID ||
        !json_member_int(body.get(), "enable", &request.enable) ||
        !json_member_int(body.get(), "sata_port", &sata_port) || sata_port < 0 ||
        !json_member_int(body.get(), "sata_cnt", &request.sata_cnt) || request.sata_cnt < 0 ||
        !json_member_int(body.get(), "level", &request.level) || request.level < 0 ||
        !fill_members(sata_port, request.sata_cnt, &request))
        return;
    ask_or_fail(MSG_RAID_CREATE, request, 0);
}

// Deletes a RAID volume: the body is its id as a JSON number.
void on_raid_delete(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!json_object_is_type(body.get(), json_type_int))
        return;
    const int64_t id = json_object_get_int64(body.get());
    if (id < FIRST_RAID_ID || id > LAST_RAID_DELETE_ID)
        return;
    raid_request request{};
    request.id = static_cast<int32_t>(id);
    ask_or_fail(MSG_RAID_DELETE, request, 0);
}

// Makes a disk a hot spare ("hotflag" not 0) or an ordinary disk again.
void on_hot_spare(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    const disk_port_msg port{json_int_or_zero(body.get(), "port")};
    ask_or_fail(json_int_or_zero(body.get(), "hotflag") != 0 ? MSG_HOT_SPARE_SET : MSG_HOT_SPARE_CLEAR, port, 0);
}

// Rebuilds a RAID volume with a disk.
void on_raid_rebuild(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    const raid_rebuild_msg request{json_int_or_zero(body.get(), "diskport"), json_int_or_zero(body.get(), "raidport")};
    ask_or_fail(MSG_RAID_REBUILD, request, 0);
}

void on_raid_mode(const char *)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", get_param_int(PATH_CONFIG_DB, "raidmode", 0));
    cgi_output(0, text);
}

// The query is 0 or 1; anything else stores 0.
void on_raid_mode_set(const char *arg)
{
    int32_t mode = 0;
    if (parse_whole_number(arg, 0, 1, &mode) != 0)
        mode = 0;
    set_param_int(PATH_CONFIG_DB, "raidmode", mode);
    cgi_output(0, "OK");
}

void on_esata_mode_set(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    ask_or_fail(MSG_ESATA_MODE_SET, esata_mode{json_int_or_zero(body.get(), "mode"), json_int_or_zero(body.get(), "esata")},
                1);
}

void on_esata_mode(const char *)
{
    ask_or_fail(MSG_ESATA_MODE, int32_t{0}, 1);
}
