// The local display and audio, and the UPnP port mapping.
#include "admin.h"

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "records/admin_settings.h"
#include "records/network.h"
#include "records/port.h"
#include "store.h"
#include "text.h"
#include "wire/admin.h"

namespace {

// A volume must be a multiple of 10 from 0 to 100, so 40 passes and 45 fails. The display form
// takes a device number from 0 to 256, a wider range than the host name page's 1 to 255.
enum { MAX_VOLUME = 100, VOLUME_STEP = 10, MAX_DISPLAY_DEVICE_NUMBER = 256 };

bool is_switch(int32_t v)
{
    return v == 0 || v == 1;
}

// The members the display form must carry and their ranges; *r gets the
// values (a missing member is 0).
struct display_form {
    int32_t mainResolution, audioOutputOn, audioVolume, audioStereo, hdmiAudioOn, subResolution, wizardEnable,
        deviceId, displayMode, subEnable, hdmihotplug, streamInfo;
    const char *hostname;
};

bool read_display_form(json_object *body, display_form *f)
{
    // Only these three members and "hostname" are required. deviceId stays at the caller's value
    // (0 from display_form f{}) when it is missing, and every other member becomes 0 when missing.
    bool has_main = json_member_int(body, "mainResolution", &f->mainResolution);
    bool has_sub = json_member_int(body, "subResolution", &f->subResolution);
    bool has_sub_enable = json_member_int(body, "subEnable", &f->subEnable);
    json_member_int(body, "deviceId", &f->deviceId);
    f->audioOutputOn = json_int_or_zero(body, "audioOutputOn");
    f->audioVolume = json_int_or_zero(body, "audioVolume");
    f->audioStereo = json_int_or_zero(body, "audioStereo");
    f->hdmiAudioOn = json_int_or_zero(body, "hdmiAudioOn");
    f->wizardEnable = json_int_or_zero(body, "wizardEnable");
    f->displayMode = json_int_or_zero(body, "displayMode");
    f->hdmihotplug = json_int_or_zero(body, "hdmihotplug");
    f->streamInfo = json_int_or_zero(body, "streamInfo");
    json_object *hostname = json_member(body, "hostname");
    f->hostname = json_text(hostname);
    // mainResolution, subResolution, audioStereo, hdmihotplug and streamInfo get no range check;
    // all the other values must pass theirs.
    return has_main && has_sub && has_sub_enable && hostname && is_switch(f->audioOutputOn) &&
           f->audioVolume >= 0 && f->audioVolume <= MAX_VOLUME && f->audioVolume % VOLUME_STEP == 0 &&
           is_switch(f->hdmiAudioOn) && is_switch(f->wizardEnable) && f->deviceId >= 0 &&
           f->deviceId <= MAX_DISPLAY_DEVICE_NUMBER && is_switch(f->displayMode) && is_switch(f->subEnable);
}

} // namespace

void on_display_read(const char *)
{
    display_record d;
    read_display(PATH_CONFIG_DB, &d);
    network_record net;
    read_network(PATH_CONFIG_DB, &net);
    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    // These four values come from config parameters, with defaults 0, 1, 255 and 0, rather than
    // from the display record.
    json_add_int(a, "displayMode", get_param_int(PATH_CONFIG_DB, "display_mode", 0));
    json_add_int(a, "hdmihotplug", get_param_int(PATH_CONFIG_DB, "hdmihotplug", 1));
    json_add_int(a, "mainResolution", d.mainResolution);
    json_add_int(a, "hdmiAudioOn", d.hdmiAudioOn);
    json_add_int(a, "subEnable", d.subEnable);
    json_add_int(a, "subResolution", d.subResolution);
    json_add_int(a, "audioOutputOn", d.audioOutputOn);
    json_add_int(a, "audioVolume", d.audioVolume);
    json_add_int(a, "deviceId", get_param_int(PATH_CONFIG_DB, "deviceid", 255));
    json_add_text(a, "hostname", net.hostName);
    json_add_int(a, "wizardEnable", get_param_int(PATH_CONFIG_DB, "wizard_enable", 0));
    print_json(1, a);
}

// Display, host name and the display parameters change in one transaction;
// the daemon then hears of each part, the resolutions only when one changed.
void on_display_write(const char *arg)
{
    // A body that does not parse, or a form that fails its checks, ends the request with no output
    // at all.
    json_ptr body(json_parse_or_null(arg));
    display_form f{};
    if (!body || !read_display_form(body.get(), &f))
        return;
    bool resolution_changed = false;
    store_change(PATH_CONFIG_DB, [&] {
        display_record d;
        read_display(PATH_CONFIG_DB, &d);
        // This is compared with the stored record before the lines below overwrite it, which is
        // why the read happens inside the transaction.
        resolution_changed = d.mainResolution != f.mainResolution || d.subResolution != f.subResolution;
        d.mainResolution = f.mainResolution;
        d.audioOutputOn = f.audioOutputOn;
        d.audioVolume = f.audioVolume;
        d.audioStereo = f.audioStereo;
        d.hdmiAudioOn = f.hdmiAudioOn;
        d.subResolution = f.subResolution;
        d.subEnable = f.subEnable;
        network_record net;
        read_network(PATH_CONFIG_DB, &net);
        copy_text(net.hostName, f.hostname);
        const std::pair<const char *, int32_t> params[] = {
            {"deviceid", f.deviceId},         {"wizard_enable", f.wizardEnable}, {"display_mode", f.displayMode},
            {"hdmihotplug", f.hdmihotplug}, {"stream_information", f.streamInfo},
        };
        // The bitwise | runs both writes even when the first one fails. Any nonzero result from
        // the writes or the parameter sets makes the lambda's result nonzero for store_change.
        int failed = write_display(PATH_CONFIG_DB, &d) | write_network(PATH_CONFIG_DB, &net);
        for (const auto &[key, value] : params)
            failed |= set_param_int(PATH_CONFIG_DB, key, value);
        return failed;
    });
    // Only turning the second output off is sent here; enabling it sends no message.
    if (f.subEnable == 0)
        daemon_notify(admin_reply, MSG_SUB_OUTPUT, f.subEnable);
    // The device number and the "hostname" change are sent on every save, even when neither has
    // changed.
    notify_host_name(f.deviceId);
    if (resolution_changed) {
        // When either resolution changes, both are sent: output 0 gets the main one and output 1
        // gets the sub one. For example, changing only the main resolution still sends two
        // messages.
        daemon_notify(admin_reply, MSG_RESOLUTION, resolution_msg{0, f.mainResolution});
        daemon_notify(admin_reply, MSG_RESOLUTION, resolution_msg{1, f.subResolution});
    }
    // Audio settings are sent on every save, unlike the resolutions.
    daemon_notify(admin_reply, MSG_AUDIO, audio_msg{f.hdmiAudioOn, f.audioOutputOn, f.audioVolume});
    op_log_simple(admin_reply, OP_SETTINGS_CHANGED, PARAM_DISPLAY, 0);
    cgi_output(0, "OK");
}

void on_upnp_read(const char *)
{
    // The answer joins the UPnP record with the device's own HTTP and RTSP ports from the port
    // record.
    upnp_record u;
    read_upnp(PATH_CONFIG_DB, &u);
    port_record p;
    read_port(PATH_CONFIG_DB, &p);
    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    json_add_int(a, "enable", u.enable);
    json_add_int(a, "type", u.type);
    json_add_int(a, "external_http_port", u.external_http_port);
    json_add_int(a, "http_status", u.http_status);
    json_add_int(a, "external_rtsp_port", u.external_rtsp_port);
    json_add_int(a, "rtsp_status", u.rtsp_status);
    json_add_int(a, "http_port", p.httpPort);
    json_add_int(a, "rtsp_port", p.rtspPort);
    print_json(1, a);
}

// The daemon applies the mapping and keeps the record itself.
void on_upnp_write(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    // The stored record is read first, so fields the form cannot set, such as the two status
    // values, keep their stored values. The four form members become 0 when missing, and none is
    // range-checked.
    upnp_record u;
    read_upnp(PATH_CONFIG_DB, &u);
    u.enable = json_int_or_zero(body.get(), "enable");
    u.type = json_int_or_zero(body.get(), "type");
    u.external_http_port = json_int_or_zero(body.get(), "external_http_port");
    u.external_rtsp_port = json_int_or_zero(body.get(), "external_rtsp_port");
    daemon_notify(admin_reply, MSG_UPNP, u);
    cgi_output(0, "OK");
}
