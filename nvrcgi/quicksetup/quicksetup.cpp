/*
 * Handles the first-run wizard's one-step settings; each handler takes a JSON body, and a body
 * that does not parse gets no answer at all. Single integers go through body_int: two are written
 * straight to a named parameter, and the SSH switch and the record mode are changed inside a
 * store_change transaction that reads the stored records, edits one field and writes them back.
 * After the store changes, each handler answers "OK" and sends daemon notices through
 * quicksetup_reply, which ignores every reply. The camera handler sends its notice before the
 * answer, while the others answer first.
 */
#include "quicksetup.h"

#include "json_read.h"
#include "json_util.h"
#include "messaging.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "records/camera.h"
#include "records/port.h"
#include "records/record.h"
#include "store.h"
#include "text.h"
#include "wire/cameras.h"
#include "wire/network.h"
#include "wire/recording.h"

namespace {

// The body's one integer member, or false (nothing to answer) when the body
// is not JSON.
bool body_int(const char *arg, const char *key, int32_t *value)
{
    // A parse failure leaves the pointer null; the caller then returns before writing anything, so
    // the page gets no answer.
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return false;
    *value = json_int_or_zero(body.get(), key);
    return true;
}

void set_param_answer(const char *arg, const char *member, const char *key)
{
    int32_t value;
    // The body's member name and the parameter key differ, for example "autoLoginEnable" is stored
    // as "local_auth_enable".
    if (!body_int(arg, member, &value))
        return;
    // The parameter is written directly, outside store_change, and only then answered.
    set_param_int(PATH_CONFIG_DB, key, value);
    cgi_output(0, "OK");
}

} // namespace

void on_ssh_enable(const char *arg)
{
    int32_t enable;
    if (!body_int(arg, "sshEnable", &enable))
        return;
    // The whole port record is read and written back so that only enableSsh changes; the lambda
    // hands write_port's result to store_change.
    store_change(PATH_CONFIG_DB, [&] {
        port_record port;
        read_port(PATH_CONFIG_DB, &port);
        port.enableSsh = enable;
        return write_port(PATH_CONFIG_DB, &port);
    });
    cgi_output(0, "OK");
    // The message is zero-filled before the section name "more" is copied in, so the unused bytes
    // go out as zeros.
    config_section_msg section{};
    copy_text(section.section, "more");
    daemon_notify(quicksetup_reply, MSG_CONFIG_CHANGED, section);
}

void on_auto_login(const char *arg)
{
    set_param_answer(arg, "autoLoginEnable", "local_auth_enable");
}

void on_wizard_enable(const char *arg)
{
    set_param_answer(arg, "wizardEnable", "wizard_enable");
}

// Every channel records in the one mode; the answer comes before the 64 notices.
void on_record_mode_all(const char *arg)
{
    int32_t mode;
    if (!body_int(arg, "recordMode", &mode))
        return;
    // Every channel's record is read, given the one mode and written back; the all-ones mask marks
    // all 64 channels as changed.
    store_change(PATH_CONFIG_DB, [&] {
        record_settings records[MAX_CHANNELS];
        read_records(PATH_CONFIG_DB, records, MAX_CHANNELS, nullptr);
        for (record_settings &r : records)
            r.mode = mode;
        return write_records(PATH_CONFIG_DB, records, MAX_CHANNELS, ~uint64_t{0});
    });
    cgi_output(0, "OK");
    for (int32_t channel = 0; channel < MAX_CHANNELS; ++channel)
        daemon_notify(quicksetup_reply, MSG_RECORD_MODE_CHANGED, channel_id_msg{channel});
}

// One camera as the wizard sets it: ONVIF, at the address and port given.
// An empty password keeps the stored one, as every account form does.
void on_camera_quick(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    // Any check that fails returns with no answer: the id must be 0 to MAX_CHANNELS-1, enable must
    // be 0 or 1, the address must be non-empty and the port must not be negative.
    int32_t channel = -1, enable = -1, port = -1;
    const char *address = json_text(json_member(body.get(), "ipAddr"));
    if (!body || !json_member_int(body.get(), "id", &channel) || channel < 0 || channel >= MAX_CHANNELS ||
        !json_member_int(body.get(), "enable", &enable) || (enable != 0 && enable != 1) || !*address ||
        !json_member_int(body.get(), "managePort", &port) || port < 0)
        return;
    const char *password = json_text(json_member(body.get(), "password"));
    store_change(PATH_CONFIG_DB, [&] {
        camera_record camera;
        // The stored camera is read first, so fields the body does not set keep their values, and
        // so does the password when it is empty.
        read_camera(PATH_CONFIG_DB, channel, &camera);
        camera.enable = enable;
        copy_text(camera.ipAddr, address);
        camera.managePort = port;
        camera.camProtocol = 0;
        copy_text(camera.userName, json_text(json_member(body.get(), "userName")));
        if (*password)
            copy_text(camera.password, password);
        return write_camera(PATH_CONFIG_DB, &camera);
    });
    // An enable of 1 is announced as an added camera and 0 as a deleted one.
    daemon_notify(quicksetup_reply, enable == 1 ? MSG_CAMERA_ADDED : MSG_CAMERA_DELETED, channel_id_msg{channel});
    cgi_output(0, "OK");
}
