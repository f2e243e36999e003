// The PTZ settings kept per channel: the serial port of an RS-485 PTZ head
// and the speeds PTZ control starts from.
#include "ptz.h"

#include <algorithm>
#include <span>

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "output.h"
#include "paths.h"
#include "records/ptz.h"
#include "request_env.h"
#include "schedule_json.h"
#include "wire/ptz.h"

namespace {

// The serial settings a save must carry, as the RS-485 port can run them
// (docs/ptz.md): a value from the list when there is one, else one in the
// range.  An absent key reads as 0.
struct port_setting {
    const char *key;
    int32_t ptz_port_record::*field;
    int32_t min, max;
    std::span<const int32_t> values;
};

constexpr int32_t BAUD_RATES[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

constexpr port_setting PORT_SETTINGS[] = {
    {"connectType", &ptz_port_record::connectType, 0, 1, {}},
    {"baudRate", &ptz_port_record::baudRate, 0, 0, BAUD_RATES},
    {"dataBits", &ptz_port_record::dataBits, 5, 8, {}},
    {"stopBits", &ptz_port_record::stopBits, 1, 2, {}},
    {"parityType", &ptz_port_record::parityType, 0, 2, {}},
    {"protocol", &ptz_port_record::protocol, 0, 13, {}},
    {"address", &ptz_port_record::address, 0, 255, {}},
};

bool setting_fits(const port_setting &s, int32_t value)
{
    if (!s.values.empty())
        return std::find(s.values.begin(), s.values.end(), value) != s.values.end();
    return value >= s.min && value <= s.max;
}

// The port record the body describes (channel not yet set), when every
// setting fits the port and the body names its channels.
bool read_port_body(json_object *body, ptz_port_record *port)
{
    int32_t count = 0;
    if (!json_member_int(body, "cnt", &count) || !json_object_is_type(json_member(body, "chnid"), json_type_array))
        return false;
    *port = {};
    for (const port_setting &s : PORT_SETTINGS) {
        const int32_t value = json_int_or_zero(body, s.key);
        if (!setting_fits(s, value))
            return false;
        port->*s.field = value;
    }
    return true;
}

// The four speeds in the order of the record and the answer.
constexpr std::pair<const char *, int32_t ptz_speed_record::*> SPEEDS[] = {
    {"pan_speed", &ptz_speed_record::pan_speed},
    {"tilt_speed", &ptz_speed_record::tilt_speed},
    {"zoom_speed", &ptz_speed_record::zoom_speed},
    {"foucs_speed", &ptz_speed_record::foucs_speed},
};

} // namespace

// The argument is the bare channel number.
void on_ptz_port_read(const char *arg)
{
    int32_t channel = 0;
    if (parse_whole_number(arg, 0, MAX_CHANNELS - 1, &channel))
        return;
    ptz_port_record port;
    read_ptz_port(PATH_CONFIG_DB, channel, &port);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "camId", port.camId);
    json_add_int(answer.get(), "connectType", port.connectType);
    json_add_int(answer.get(), "baudRate", port.baudRate);
    json_add_int(answer.get(), "dataBits", port.dataBits);
    json_add_int(answer.get(), "stopBits", port.stopBits);
    json_add_int(answer.get(), "parityType", port.parityType);
    json_add_int(answer.get(), "protocol", port.protocol);
    json_add_int(answer.get(), "address", port.address);
    print_json(1, answer.get());
}

// One port setting for the listed channels.  Each channel is stored,
// announced and logged once, in list order, whatever the list repeats.
void on_ptz_port_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    ptz_port_record port;
    if (!body || !read_port_body(body.get(), &port))
        return;
    int32_t channels[MAX_CHANNELS];
    const size_t count = channel_list_from_json(body.get(), "chnid", "cnt", channels);
    for (size_t i = 0; i < count; ++i) {
        port.camId = channels[i];
        write_ptz_port(PATH_CONFIG_DB, &port);
        daemon_notify(ptz_reply, MSG_PTZ_PORT_CHANGED, ptz_channel_msg{port.camId});
        ptz_log(PARAM_PTZ_SETTINGS, port.camId);
    }
    cgi_output(0, "OK");
}

// A channel the store lacks reads as zero speeds.
void on_ptz_speed_read(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    ptz_speed_record speed;
    read_ptz_speed(PATH_CONFIG_DB, json_int_or_zero(body.get(), "camId"), &speed);
    json_ptr answer(json_object_new_object());
    for (const auto &[key, field] : SPEEDS)
        json_add_int(answer.get(), key, speed.*field);
    print_json(1, answer.get());
}

// The body replaces every field of the record, so none is read first;
// absent speeds are stored as 0.
void on_ptz_speed_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    const int32_t channel = json_int_or_zero(body.get(), "camId");
    if (!body || !ptz_channel_stored(channel))
        return;
    ptz_speed_record speed{};
    speed.camId = channel;
    for (const auto &[key, field] : SPEEDS)
        speed.*field = json_int_or_zero(body.get(), key);
    write_ptz_speed(PATH_CONFIG_DB, &speed);
    cgi_output(0, "OK");
    ptz_log(PARAM_PTZ_SETTINGS, channel);
}
