// Commands on one disk: its property, formatting, the S.M.A.R.T.
// self-evaluation and removal.  The daemon does the work; the store keeps
// what the recorder must remember about the port.
#include "storage.h"

#include "json_read.h"
#include "json_util.h"
#include "log_detail.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/disk.h"
#include "request_env.h"
#include "store.h"
#include "wire/storage.h"

namespace {

constexpr int64_t OP_DISK_FORMAT = 207;
constexpr int64_t OP_DISK_REMOVE = 224;
constexpr int32_t PARAM_DISK_PROPERTY = 919;

// The ports each endpoint accepts.
constexpr int32_t LAST_PROPERTY_PORT = DISK_SLOTS - 1;
constexpr int32_t LAST_FORMAT_PORT = 36;
constexpr int32_t LAST_CHECKED_PORT = 16;

void log_format(int32_t port)
{
    op_log_record rec;
    op_log_init(&rec);
    rec.sub_type = OP_DISK_FORMAT;
    rec.param_type = OP_LOG_PARAM_NONE;
    rec.channel = port;
    format_log_detail detail{};
    detail.port = port;
    detail.result = disk_formatted() ? 1 : -1;
    kxfs_log_pack_detail(rec.detail, LOG_DETAIL_DISK_FORMAT, &detail, sizeof detail);
    op_log_send(storage_reply, &rec);
}

// Removing a local disk forgets everything the recorder kept about its port.
void forget_local_disk(int32_t port)
{
    disk_record r{};
    r.port_id = port;
    r.property = DISK_PROPERTY_DEFAULT;
    write_disk(PATH_CONFIG_DB, &r);
}

// Asks the daemon to drop the disk the way its type needs; the flag after.
int32_t ask_remove(int32_t port, int32_t type)
{
    switch (type) {
    case DISK_TYPE_RAID: {
        raid_request request{};
        request.id = port;
        return daemon_ask(storage_reply, MSG_RAID_DELETE, request);
    }
    case DISK_TYPE_NETWORK: {
        network_disk_list list{};
        list.count = 1;
        list.ports[0] = port;
        return daemon_ask(storage_reply, MSG_NETWORK_DISK_DELETE, list);
    }
    default: {
        const int32_t answered = daemon_ask(storage_reply, MSG_DISK_REMOVE, disk_port_msg{port});
        forget_local_disk(port);
        return answered;
    }
    }
}

} // namespace

// Sets a disk's property (0 or 1) in its record and tells the daemon.
void on_disk_property(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t port = 0, property = 0;
    if (!json_member_int(body.get(), "portId", &port) || port < 0 || port > LAST_PROPERTY_PORT ||
        !json_member_int(body.get(), "propety", &property) || (property != 0 && property != 1))
        return;
    store_change(PATH_CONFIG_DB, [&] {
        disk_record r;
        read_disk(PATH_CONFIG_DB, port, &r);
        r.port_id = port; // a failed read leaves zeros: the write still goes to this port
        r.property = property;
        return write_disk(PATH_CONFIG_DB, &r);
    });
    const disk_property_msg notice{port, property, {0, 0}};
    daemon_notify(storage_reply, MSG_DISK_PROPERTY, notice);
    op_log_simple(storage_reply, OP_SETTINGS_CHANGED, PARAM_DISK_PROPERTY, port);
    cgi_output(0, "OK");
}

// Formats the disk of the port in the query; formatting takes minutes.  The
// log tells whether it succeeded.
void on_disk_format(const char *arg)
{
    int32_t port = 0;
    if (parse_whole_number(arg, 0, LAST_FORMAT_PORT, &port) != 0)
        return;
    clear_disk_formatted();
    if (daemon_ask(storage_reply, MSG_DISK_FORMAT, disk_port_msg{port}) == 0)
        cgi_error(1);
    log_format(port);
}

// Only checks that the query names a port of the disk page.
void on_disk_check_port(const char *arg)
{
    int32_t port = 0;
    if (parse_whole_number(arg, 0, LAST_CHECKED_PORT, &port) != 0)
        return;
    cgi_output(0, "OK");
}

// The self-evaluation of the last disk of "port" (port 0 when it is empty).
void on_disk_self_check(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *ports = json_member(body.get(), "port");
    const size_t held = json_count(ports);
    const int32_t port = held ? json_object_get_int(json_at(ports, held - 1)) : 0;
    if (daemon_ask(storage_reply, MSG_DISK_SELF_CHECK, disk_port_msg{port}) == 0)
        cgi_error(1);
}

// Removes a disk: a RAID volume is deleted, a network disk unmounted and
// forgotten by the daemon, a local disk released.
void on_disk_remove(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    const int32_t port = json_int_or_zero(body.get(), "port");
    const int32_t type = json_int_or_zero(body.get(), "hddType");
    if (ask_remove(port, type) == 0)
        cgi_error(0);
    if (type != DISK_TYPE_NETWORK)
        op_log_simple(storage_reply, OP_DISK_REMOVE, OP_LOG_PARAM_NONE, port);
}
