// The factory state of every database: the record kinds it holds, how their
// records are filled on a fresh device, and the parameters it starts with.
//
// Nothing here is written to the database: a record or parameter that was
// never changed has no row and reads as the value given here, so a fresh
// device stores nothing and a change stores only what differs.
//
// Adding a record kind: its struct and description in records/<kind>.h, and
// when its factory records are not all zero, a filling function here (it
// gets the zeroed record and its key) and one line in the kinds table.
// A kind whose records are all zero but the key goes in config_other_kinds
// instead: listed in neither, its reads always go through SQLite instead of
// the read image (image.cpp), and copy_table_column_int names it only after
// the process has used it.
#include "internal.h"
#include "paths.h"
#include "records/alarm_chnin_name.h"
#include "records/alarm_chnout_name.h"
#include "records/alarm_in.h"
#include "records/alarm_out.h"
#include "records/camera_event_alarm.h"
#include "records/exposure.h"
#include "records/smart_event.h"
#include "records/smart_event_schedule.h"
#include "records/snapshot.h"
#include "records/white_led.h"
#include "records/white_led_schedule.h"
#include "records/holiday.h"
#include "records/record.h"
#include "records/record_schedule.h"
#include "records/camera.h"
#include "records/ddns.h"
#include "records/disk.h"
#include "records/disk_group.h"
#include "records/disk_maintain.h"
#include "records/email.h"
#include "records/ipc_model.h"
#include "records/ipc_protocol.h"
#include "records/motion.h"
#include "records/network.h"
#include "records/osd.h"
#include "records/port.h"
#include "records/pppoe.h"
#include "records/privacy_mask.h"
#include "records/login_failure.h"
#include "records/session.h"
#include "records/p2p.h"
#include "records/push_msg.h"
#include "records/ptz.h"
#include "records/snmp.h"
#include "records/ssl_params.h"
#include "records/time_settings.h"
#include "records/trigger_alarms.h"
#include "records/upload_limits.h"
#include "records/user.h"
#include "records/user_secret.h"
#include "records/video_loss.h"
#include "records/admin_settings.h"
#include "text.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Every channel records alarms with a little video before and after them.
void fill_record(void *record, int)
{
    auto *r = static_cast<record_settings *>(record);
    r->prev_record_on = 1;
    r->prev_record_duration = 5;
    r->post_record_on = 1;
    r->post_record_duration = 30;
}

// Channel n is shown as "CAM<n+1>", its name top left and the date beneath.
void fill_osd(void *record, int channel)
{
    auto *osd = static_cast<osd_record *>(record);
    std::snprintf(osd->camName, sizeof osd->camName, "CAM%d", channel + 1);
    osd->showName = 1;
    osd->showDate = 1;
    osd->showWeek = 1;
    osd->datePosX = 0.02;
    osd->datePosY = 0.92;
    osd->namePosX = 0.02;
    osd->namePosY = 0.04;
}

void fill_privacy_mask(void *record, int)
{
    auto *mask = static_cast<privacy_mask_record *>(record);
    for (int k = 0; k < PRIVACY_AREAS; ++k)
        mask->area[k].area_id = k;
}

// The camera protocols' names; protocols beyond the first three speak the
// maker's protocol.
constexpr const char *PROTOCOL_NAMES[] = {"ONVIF", "RTSP", "KXSF", "KXSF", "KXSF", "KXSF", "KXSF"};
static_assert(std::size(PROTOCOL_NAMES) == MAX_IPC_PROTOCOLS);

// One default model per camera protocol, under the protocol's own number.
void fill_ipc_model(void *record, int id)
{
    if (id >= static_cast<int>(std::size(PROTOCOL_NAMES)))
        return;
    auto *model = static_cast<ipc_model_record *>(record);
    model->protocol = id;
    copy_text(model->name, PROTOCOL_NAMES[id]);
    model->default_model = 1;
}

// Every protocol is offered, named like its default model, without a
// choice of models (each has one).
void fill_ipc_protocol(void *record, int id)
{
    auto *protocol = static_cast<ipc_protocol_record *>(record);
    copy_text(protocol->name, PROTOCOL_NAMES[id]);
    protocol->enable = 1;
}

// Both ports addressed on their own, eth0 on the usual private network and
// eth1 present but off; the bonded settings start as eth0's.  IPv6 takes
// what the network hands out until someone sets an address.
void fill_network(void *record, int)
{
    auto *net = static_cast<network_record *>(record);
    net->mode = NETWORK_MODE_MULTI;
    copy_text(net->hostName, "NVR");
    struct port_default {
        ipv4_settings *v4;
        int32_t enable;
        const char *ip;
        const char *gateway;
        int32_t *ip6_type;
    };
    const port_default ports[] = {
        {&net->bond, 1, "192.168.1.100", "192.168.1.1", &net->bond_ip6_type},
        {&net->eth0, 1, "192.168.1.100", "192.168.1.1", &net->eth0_ip6_type},
        {&net->eth1, 0, "192.168.2.100", "192.168.2.1", &net->eth1_ip6_type},
    };
    for (const port_default &p : ports) {
        p.v4->enable = p.enable;
        copy_text(p.v4->ip, p.ip);
        copy_text(p.v4->netmask, "255.255.255.0");
        copy_text(p.v4->gateway, p.gateway);
        copy_text(p.v4->dns1, p.gateway);
        p.v4->mtu = 1500;
        *p.ip6_type = IPV6_TYPE_NO_GATEWAY;
    }
}

// The clock follows UTC until someone picks a zone; NTP is off, and once on
// synchronises daily with the public pool.
void fill_time(void *record, int)
{
    auto *t = static_cast<time_record *>(record);
    copy_text(t->timeZone, "GMT");
    copy_text(t->timeZoneName, "GMT");
    copy_text(t->ntpServer, "pool.ntp.org");
    t->syncInterval = 1440;
}

// Every service on its well-known port; SSH off.  The service port is the
// one the mobile clients and the client software connect to.
void fill_port(void *record, int)
{
    auto *p = static_cast<port_record *>(record);
    p->sshPort = 22;
    p->httpPort = 80;
    p->rtspPort = 554;
    p->servicePort = 9000;
    p->httpsPort = 443;
}

// A registration announces the factory web and RTSP ports.
void fill_ddns(void *record, int)
{
    auto *d = static_cast<ddns_record *>(record);
    d->httpPort = 80;
    d->rtspPort = 554;
}

void fill_email(void *record, int)
{
    static_cast<email_record *>(record)->smtpPort = 25;
}

// The agent is off, on the well-known SNMP port, with no communities or
// users until someone sets them.
void fill_snmp(void *record, int)
{
    static_cast<snmp_record *>(record)->port = 161;
}

// Alarm inputs and outputs are named after their terminal, counted from 1;
// all of them start switched off with nothing triggered.
void fill_alarm_in(void *record, int input)
{
    std::snprintf(static_cast<alarm_in_record *>(record)->name, sizeof(alarm_in_record::name), "AlarmIn%d", input + 1);
}

void fill_alarm_out(void *record, int output)
{
    std::snprintf(static_cast<alarm_out_record *>(record)->name, sizeof(alarm_out_record::name), "AlarmOut%d",
                  output + 1);
}

// A camera input's or output's record names its index as well as its channel.
template <typename Record, int Index>
void fill_camera_alarm_index(void *record, int)
{
    static_cast<Record *>(record)->alarmId = Index;
}

// A PTZ head on the serial port answers at address 1 with 9600 baud, 8 data
// bits, no parity and 1 stop bit until someone says otherwise.
void fill_ptz_port(void *record, int)
{
    auto *port = static_cast<ptz_port_record *>(record);
    port->baudRate = 9600;
    port->dataBits = 8;
    port->stopBits = 1;
    port->address = 1;
}

// PTZ control starts at a middle speed.
void fill_ptz_speed(void *record, int)
{
    auto *speed = static_cast<ptz_speed_record *>(record);
    speed->pan_speed = speed->tilt_speed = speed->zoom_speed = speed->foucs_speed = 5;
}

constexpr KindDefaults config_kinds[] = {
    {&user_kind, nullptr}, // a fresh device has no users: every slot is free
    {&user_secret_kind, nullptr},     // and no passwords
    {&camera_kind, nullptr},          // no channel is in use
    {&osd_kind, fill_osd},
    {&privacy_mask_kind, fill_privacy_mask},
    {&ipc_model_kind, fill_ipc_model},
    {&ipc_protocol_kind, fill_ipc_protocol},
    {&holiday_kind, nullptr},         // no holidays
    {&record_kind, fill_record},
    {&record_schedule_kind, nullptr}, // nothing scheduled
    {&motion_kind, nullptr},          // detection off, nothing triggered
    {&trigger_alarm_kind, nullptr},
    {&video_loss_kind, nullptr},      // nothing triggered (its alarm column is set for many at once)
    {&network_kind, fill_network},
    {&mac_conf_kind, nullptr},        // set when the device is made
    {&alarm_in_kind, fill_alarm_in},
    {&alarm_out_kind, fill_alarm_out},
    {&alarm_chnout_name_kinds[0], fill_camera_alarm_index<alarm_chnout_name, 0>}, // no names, no delays
    {&alarm_chnout_name_kinds[1], fill_camera_alarm_index<alarm_chnout_name, 1>},
    {&alarm_chnin_name_kinds[0], fill_camera_alarm_index<alarm_chnin_name, 0>}, // no names
    {&alarm_chnin_name_kinds[1], fill_camera_alarm_index<alarm_chnin_name, 1>},
    {&disk_kind, nullptr},            // no network disks, properties 0, all in group 0
    {&disk_group_kind, nullptr},      // no channel assigned to a group
    {&disk_maintain_kind, nullptr},   // log and snapshot retention 0
    {&autoreboot_kind, nullptr},      // no automatic reboot
    {&display_kind, nullptr},
    {&upnp_kind, nullptr},            // no port mapping
    {&time_kind, fill_time},
    {&pppoe_kind, nullptr},           // no dial-up account
    {&ddns_kind, fill_ddns},          // no registration
    {&email_kind, fill_email},        // no mail account
    {&port_kind, fill_port},
    {&push_msg_event_kind, nullptr},  // nothing pushed
    {&ptz_port_kind, fill_ptz_port},
    {&ptz_speed_kind, fill_ptz_speed},
    {&p2p_kind, nullptr},             // P2P off, no owner
    {&ssl_params_kind, nullptr},      // no certificate, no request
    {&snmp_kind, fill_snmp},
};

// The values of the keys a device has from the start: a key that was never
// set reads as its value here (check_param_key finds it).
constexpr ParamDefault config_params[] = {
    {"max_cameras", "32"},
    {"alarm_in", "16"},
    {"alarm_out", "4"},
    {"max_poe_num", "0"},
    {"ch_access", "0"},
    {"enable_push_msg", "0"},
    {"video_push_stream", "0"},
    {"httpsenable", "0"},
    {"p2p_server_host", ""}, // the P2P relay: none until the maker sets one
    {"p2p_server_port", "9999"},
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
    {SESSION_IDLE_KEY, SESSION_IDLE_DEFAULT},
    {SESSION_LIFETIME_KEY, SESSION_LIFETIME_DEFAULT},
    {LOGIN_LOCK_FAILURES_KEY, LOGIN_LOCK_FAILURES_DEFAULT},
    {LOGIN_LOCK_SECONDS_KEY, LOGIN_LOCK_SECONDS_DEFAULT},
    {RECORDER_IMAGE_LIMIT_KEY, RECORDER_IMAGE_LIMIT_DEFAULT},
    {CAMERA_IMAGE_LIMIT_KEY, CAMERA_IMAGE_LIMIT_DEFAULT},
};

// The kinds of the database that are not in config_kinds, in groups: the
// read image covers these too (a kind listed in neither is read through
// SQLite, always correct, only slower).
constexpr std::span<const RecordKind> one(const RecordKind &kind)
{
    return {&kind, 1};
}

constexpr std::span<const RecordKind> config_other_kinds[] = {
    one(alarm_in_schedule_kind),
    one(alarmin_effective_schedule_kind),
    one(alarmin_audible_schedule_kind),
    one(alarmin_email_schedule_kind),
    one(alarmin_ptz_schedule_kind),
    one(alarm_out_schedule_kind),
    one(cameraio_kind),
    one(volumedetect_kind),
    one(exposure_kind),
    one(motion_effective_schedule_kind),
    one(motion_audible_schedule_kind),
    one(motion_email_schedule_kind),
    one(motion_ptz_schedule_kind),
    one(motion_schedule_kind),
    one(ptz_tour_kind),
    one(snapshot_kind),
    one(snapshot_schedule_kind),
    one(videoloss_audible_schedule_kind),
    one(videoloss_email_schedule_kind),
    one(videoloss_ptz_schedule_kind),
    one(video_loss_schedule_kind),
    anpr_effective_schedule_kinds,
    smart_event_effective_schedule_kinds,
    white_led_param_kinds,
    white_led_schedule_kinds,
};

constexpr StoreSchema config_schema{config_kinds, config_params, false, config_other_kinds, PATH_CONFIG_IMAGE};
// The counters of refused logins, in RAM: every slot free at boot.
constexpr KindDefaults session_kinds[] = {{&login_failure_kind, nullptr}};
constexpr StoreSchema session_schema{session_kinds, {}, true};
// Other databases have no factory values: every record is zero but its key.
constexpr StoreSchema bare_schema{};

} // namespace

const StoreSchema &schema_for(std::string_view path)
{
    if (path == PATH_SESSION_DB)
        return session_schema;
    return path == PATH_CONFIG_DB ? config_schema : bare_schema;
}

void factory_record(std::string_view path, const RecordKind &kind, int key, void *out)
{
    std::memset(out, 0, kind.layout->size);
    for (const KindDefaults &entry : schema_for(path).kinds)
        if (entry.kind == &kind && entry.fill)
            entry.fill(out, key);
    if (const Field *key_field = store_key_field(kind)) {
        int32_t k = key;
        std::memcpy(static_cast<unsigned char *>(out) + key_field->offset, &k, sizeof k);
    }
}

const char *factory_param(std::string_view path, std::string_view key)
{
    for (const ParamDefault &param : schema_for(path).params)
        if (key == param.key)
            return param.value;
    return nullptr;
}
