// Network disks: shares on a server that the recorder mounts and records
// to.  The store keeps each one as a disk record on its port (1 to 33), so
// that it is listed, and mounted again, while its server is away; the
// daemon mounts and unmounts.  These records carry no login.
#include "storage.h"

#include <algorithm>

#include "json_read.h"
#include "json_util.h"
#include "log_detail.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/disk.h"
#include "store.h"
#include "wire/storage.h"
#include "text.h"

namespace {

enum : int64_t {
    OP_NETWORK_DISK_ADD = 219,
    OP_NETWORK_DISK_DELETE = 220,
    OP_NETWORK_DISK_EDIT = 221,
};

bool network_port(int32_t port)
{
    return port >= FIRST_DISK_PORT && port <= LAST_DISK_PORT;
}

disk_record network_disk(int32_t port, json_object *vendor, json_object *address, json_object *directory)
{
    disk_record r{};
    r.port_id = port;
    r.enable = 1;
    copy_text(r.vendor, json_text(vendor));
    copy_text(r.address, json_text(address));
    copy_text(r.directory, json_text(directory));
    r.type = DISK_TYPE_NETWORK;
    r.property = DISK_PROPERTY_DEFAULT;
    return r;
}

// The log record of a change to the network disk of a port; the parameter
// type is left 0.
void log_network_disk(int64_t sub_type, int32_t kind, const disk_record &r)
{
    op_log_record rec;
    op_log_init(&rec);
    rec.sub_type = sub_type;
    rec.channel = r.port_id;
    network_disk_log_detail detail{};
    copy_text(detail.kind, "NAS");
    copy_text(detail.address, field_text(r.address));
    copy_text(detail.directory, field_text(r.directory));
    kxfs_log_pack_detail(rec.detail, kind, &detail, sizeof detail);
    op_log_send(storage_reply, &rec);
}

// How many disks a request names: "num", but only as many as every array
// holds, and never more than a list carries.
int listed_disks(json_object *body, std::initializer_list<const char *> arrays)
{
    size_t count = static_cast<size_t>(std::clamp(json_int_or_zero(body, "num"), 0, MAX_NETWORK_DISKS));
    for (const char *key : arrays)
        count = std::min(count, json_count(json_member(body, key)));
    return static_cast<int>(count);
}

} // namespace

// Adds network disks: each is stored, then the daemon mounts the list.  A
// port outside 1 to 33 refuses the whole request.
void on_network_disks_add(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *ports = json_member(body.get(), "port");
    json_object *vendors = json_member(body.get(), "vendor");
    json_object *addresses = json_member(body.get(), "address");
    json_object *directories = json_member(body.get(), "directory");
    const int count = listed_disks(body.get(), {"port", "vendor", "address", "directory"});
    network_disk_list list{};
    disk_record disks[MAX_NETWORK_DISKS];
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i);
        const int32_t port = json_object_get_int(json_at(ports, at));
        if (!network_port(port))
            return;
        disks[i] = network_disk(port, json_at(vendors, at), json_at(addresses, at), json_at(directories, at));
        list.ports[i] = port;
    }
    list.count = count;
    // The disks of one request are stored together.
    store_change(PATH_CONFIG_DB, [&] {
        for (int i = 0; i < count; ++i)
            if (write_disk(PATH_CONFIG_DB, &disks[i]))
                return -1;
        return 0;
    });
    if (daemon_ask(storage_reply, MSG_NETWORK_DISK_ADD, list) == 0) {
        cgi_error(0);
        return;
    }
    for (int i = 0; i < count; ++i)
        log_network_disk(OP_NETWORK_DISK_ADD, LOG_DETAIL_NETWORK_DISK, disks[i]);
}

// Deletes network disks: the daemon unmounts the list; the log names the
// server and share each port had.
void on_network_disks_delete(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *ports = json_member(body.get(), "port");
    network_disk_list list{};
    list.count = listed_disks(body.get(), {"port"});
    disk_record disks[MAX_NETWORK_DISKS];
    for (int i = 0; i < list.count; ++i) {
        list.ports[i] = json_object_get_int(json_at(ports, static_cast<size_t>(i)));
        read_disk(PATH_CONFIG_DB, list.ports[i], &disks[i]);
    }
    if (daemon_ask(storage_reply, MSG_NETWORK_DISK_DELETE, list) == 0) {
        cgi_error(0);
        return;
    }
    for (int i = 0; i < list.count; ++i) {
        if (disks[i].port_id != 0)
            log_network_disk(OP_NETWORK_DISK_DELETE, LOG_DETAIL_NETWORK_DISK, disks[i]);
    }
}

// Changes one network disk: stored, then the daemon mounts it again.
void on_network_disk_edit(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t port = 0;
    if (!json_member_int(body.get(), "port", &port) || !network_port(port))
        return;
    const disk_record disk = network_disk(port, json_member(body.get(), "vendor"), json_member(body.get(), "address"),
                                          json_member(body.get(), "directory"));
    write_disk(PATH_CONFIG_DB, &disk);
    if (daemon_ask(storage_reply, MSG_NETWORK_DISK_EDIT, disk_port_msg{port}) == 0) {
        cgi_error(0);
        return;
    }
    log_network_disk(OP_NETWORK_DISK_EDIT, LOG_DETAIL_NETWORK_DISK_EDIT, disk);
}

// The shares a server offers, for the client to pick one.
void on_share_search(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    share_search_request request{};
    request.port = json_int_or_zero(body.get(), "port");
    copy_text(request.server_addr, json_text(json_member(body.get(), "serverAddr")));
    if (daemon_ask(storage_reply, MSG_SHARE_SEARCH, request) == 0)
        cgi_error(1);
}
