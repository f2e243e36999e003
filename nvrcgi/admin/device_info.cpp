// Device information, host name and device number, and the two flags of
// the storage library and the core daemon.
#include "admin.h"

#include <cstring>
#include <string>

#include "command.h"
#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "records/network.h"
#include "reply.h"
#include "store.h"
#include "text.h"
#include "wire/admin.h"
#include "wire/network.h"

namespace {

enum { UPTIME_ROOM = 64, VERSION_ROOM = 32, MAX_DEVICE_NUMBER = 255 };

// The part of uptime's line that says how long: up to 5 characters before
// "users", else up to 2 before the first 'l' (of "load"), else all of it.
std::string uptime_text()
{
    char out[UPTIME_ROOM] = {};
    const char *argv[] = {"uptime", nullptr};
    run_argv_output(argv, out, sizeof out);
    std::string text = out;
    size_t users = text.find("users");
    size_t cut = users != std::string::npos ? users : text.find('l');
    size_t back = users != std::string::npos ? 5 : 2;
    if (cut != std::string::npos)
        text.resize(cut >= back ? cut - back : 0);
    return text;
}

std::string param_text(const char *key, const char *fallback)
{
    char value[VERSION_ROOM];
    get_param_value(PATH_CONFIG_DB, key, value, sizeof value, fallback);
    return value;
}

} // namespace

void on_device_info(const char *)
{
    if (daemon_ask(admin_reply, MSG_DEVICE_INFO, nullptr, 0) == 0)
        cgi_error(1);
}

// Reply 8400.  A reply without a whole record prints nothing and leaves the
// flag down: the handler times out and answers the error.
void print_device_info(int count, const void *payload, uint32_t)
{
    if (count < 1)
        return;
    const auto info = reply_item<device_info_record>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    json_add_text(a, "hostName", "");
    json_add_text(a, "deviceName", info.deviceName);
    json_add_int(a, "deviceId", info.deviceId);
    json_add_text(a, "product", info.deviceName);
    json_add_text(a, "hwver", info.hwver);
    json_add_text(a, "software", info.software);
    json_add_int(a, "oemversion", info.oemversion);
    json_add_text(a, "sn", info.sn);
    json_add_text(a, "prefix", info.prefix);
    json_add_text(a, "pluginVersion", param_text("plugin_version", "1.0"));
    json_add_text(a, "mpluginVersion", param_text("mplugin_version", "1.0"));
    json_add_text(a, "macAddress", info.macAddress);
    json_add_int(a, "kxddns", info.kxddns);
    json_add_text(a, "uptime", uptime_text());
    json_object *resource = json_object_new_object();
    json_add_int(resource, "displayNum", info.displayNum);
    json_add_int(resource, "maxAudioOut", info.maxAudioOut);
    json_add_int(resource, "maxNetworkLan", info.maxNetworkLan);
    json_add_int(resource, "maxSensor", info.maxSensor);
    json_add_int(resource, "maxAlarm", info.maxAlarm);
    json_add_int(resource, "maxCameras", info.maxCameras);
    json_add_int(resource, "masRs485", info.masRs485);
    json_object_object_add(a, "resource", resource);
    json_add_int(a, "kxfsDbup", get_param_int(PATH_CONFIG_DB, "kxfs_dbup", 0));
    json_add_int(a, "transProtocol", get_param_int(PATH_CONFIG_DB, "transport_protocol", 0));
    json_add_int(a, "streamInfo", get_param_int(PATH_CONFIG_DB, "stream_information", 0));
    print_json(1, a);
    reply_received = 1;
}

void on_db_state(const char *)
{
    if (daemon_ask(admin_reply, MSG_DB_STATE, nullptr, 0) == 0)
        cgi_error(1);
}

// Reply 8265: its first word as decimal text.
void print_db_state(int count, const void *payload, uint32_t)
{
    if (count < 1)
        return;
    cgi_output(0, std::to_string(reply_item<int32_t>(payload, 0)).c_str());
    reply_received = 1;
}

void on_db_state_clear(const char *)
{
    daemon_notify(admin_reply, MSG_DB_STATE_CLEAR, nullptr, 0);
    cgi_output(0, "OK");
}

void on_dbup_clear(const char *)
{
    set_param_int(PATH_CONFIG_DB, "kxfs_dbup", 0);
    cgi_output(0, "OK");
}

// The host name into the network record (cut to its field) and the device
// number; the daemon hears of both.
void store_host_name(const char *host_name, int32_t device_number)
{
    store_change(PATH_CONFIG_DB, [&] {
        network_record net;
        read_network(PATH_CONFIG_DB, &net);
        copy_text(net.hostName, host_name);
        return write_network(PATH_CONFIG_DB, &net);
    });
    set_param_int(PATH_CONFIG_DB, "deviceid", device_number);
}

void notify_host_name(int32_t device_number)
{
    daemon_notify(admin_reply, MSG_DEVICE_NUMBER, device_number);
    config_section_msg section{};
    copy_text(section.section, "hostname");
    daemon_notify(admin_reply, MSG_CONFIG_CHANGED, section);
}

void on_host_name(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t device_number = 0;
    const char *host_name = json_text(json_member(body.get(), "hostName"));
    if (!body || !*host_name || !json_member_int(body.get(), "deviceId", &device_number) || device_number < 1 ||
        device_number > MAX_DEVICE_NUMBER)
        return;
    store_host_name(host_name, device_number);
    notify_host_name(device_number);
    cgi_output(0, "OK");
}
