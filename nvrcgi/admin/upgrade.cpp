// Firmware upgrades of the recorder and its cameras.  The images lie in
// fixed files in "/dev/shm", put there by the browser's upload (the frame,
// image_upload.h) or by the daemon's download; the daemon checks and
// flashes them.  After a recorder upgrade it is asked to restart.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "admin.h"
#include "json_read.h"
#include "json_write.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "records/channels.h"
#include "text.h"
#include "wire/accounts.h"

namespace {

constexpr int64_t OP_UPGRADE = 203;
// The longest URL the download request carries.
constexpr size_t URL_MAX = sizeof(download_request::url) - 1;

bool image_present(const char *fixed)
{
    struct stat st;
    return stat(device_path(fixed).c_str(), &st) == 0;
}

void notify(int32_t id)
{
    daemon_notify(admin_reply, id, nullptr, 0);
}

// Steps the recorder upgrades share: tell the daemon, log, ask it to flash
// the image, and wait (up to 240 s).  The flag after: 1 for success (the
// daemon's result 0), the daemon's failure code, or 0 for no answer.
int32_t upgrade_recorder(int32_t reset)
{
    notify(MSG_UPGRADE_STOPPING_1309);
    notify(MSG_UPGRADE_STOPPING_1174);
    op_log_simple(admin_reply, OP_UPGRADE, OP_LOG_PARAM_NONE, 0);
    return daemon_ask(admin_reply, MSG_UPGRADE, upgrade_request{reset});
}

// The upload's argument is "temp & <query>": the query "reset" (any case)
// restores the factory settings with the upgrade.
int32_t reset_asked(const char *arg)
{
    char first[64], second[64];
    return std::sscanf(arg, "%63s & %63s", first, second) == 2 && strcasecmp(second, "reset") == 0 ? 1 : 0;
}

// A URL the daemon may fetch: http or https, printable, no blanks, and
// short enough for its field.
bool url_acceptable(const char *url)
{
    size_t length = std::strlen(url);
    if (length > URL_MAX || (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0))
        return false;
    for (const char *p = url; *p; p++) {
        if (!std::isgraph(static_cast<unsigned char>(*p)))
            return false;
    }
    return true;
}

int32_t channels_offered()
{
    int32_t n = get_param_int(PATH_CONFIG_DB, "max_cameras", 32);
    return n < 0 ? 0 : n > MAX_CHANNELS ? MAX_CHANNELS : n;
}

} // namespace

void print_result(int32_t result)
{
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "res", result);
    print_json(1, answer.get());
}

// "/1011": may an upgrade start?  Not while an image is waiting.
void on_upgrade_file_check(const char *)
{
    cgi_output(0, image_present(PATH_RECORDER_IMAGE) ? "Error" : "OK");
}

// "/1010": the uploaded image is in place; flash it and restart.
void on_upgrade(const char *arg)
{
    int32_t flag = upgrade_recorder(reset_asked(arg));
    if (flag == 1) {
        request_reboot();
        cgi_output(0, "OK");
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", flag);
    cgi_output(0, text);
}

// "/1019": the upload is deleted when the request ends.
void on_upload_discard(const char *)
{
}

// "/6088": the downloaded image is in place; flash it and restart.
void on_downloaded_upgrade(const char *)
{
    int32_t flag = upgrade_recorder(0);
    if (flag == 0) {
        cgi_error(0); // no answer is no success
        return;
    }
    if (flag == 1) {
        print_result(0);
        request_reboot();
        return;
    }
    print_result(flag);
}

// "/6085": the daemon downloads an image for the recorder (type 0) or the
// cameras (type 1).
void on_download(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t type = json_int_or_zero(body.get(), "type");
    const char *url = json_text(json_member(body.get(), "url"));
    if (!body || (type != 0 && type != 1) || !url_acceptable(url)) {
        cgi_error(1);
        return;
    }
    download_request request{};
    copy_text(request.url, url);
    copy_text(request.target, type == 0 ? PATH_RECORDER_IMAGE : PATH_CAMERA_IMAGE);
    if (daemon_ask(admin_reply, MSG_DOWNLOAD, request) == 0)
        cgi_error(0);
}

// "/6086": type 0 drops a waiting recorder image, type 1 cancels the
// daemon's download.
void on_download_cancel(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t type = json_int_or_zero(body.get(), "type");
    if (!body || (type != 0 && type != 1)) {
        cgi_error(1);
        return;
    }
    if (type == 0) {
        if (image_present(PATH_RECORDER_IMAGE))
            unlink(device_path(PATH_RECORDER_IMAGE).c_str());
        print_result(0);
        return;
    }
    if (daemon_ask(admin_reply, MSG_DOWNLOAD_CANCEL, nullptr, 0) == 0)
        cgi_error(0);
}

// "/6087": what the update server offers for the recorder.
void on_online_check(const char *)
{
    if (daemon_ask(admin_reply, MSG_ONLINE_CHECK, nullptr, 0) == 0)
        cgi_error(0);
}

// "/6082": the upload of a camera image; "OK" when it arrived.
void on_camera_image_check(const char *)
{
    cgi_output(0, image_present(PATH_CAMERA_IMAGE) ? "OK" : "Error");
}

// "/6084": drops the camera image.
void on_camera_image_drop(const char *)
{
    unlink(device_path(PATH_CAMERA_IMAGE).c_str());
    notify(MSG_CAMERA_IMAGE_DROPPED);
    cgi_output(0, "OK");
}

// "/6083": flash the camera image into the camera of a channel (up to 600 s).
void on_camera_upgrade(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t chnid = json_int_or_zero(body.get(), "chnid");
    if (!body || chnid < 0 || chnid >= channels_offered()) {
        cgi_error(1);
        return;
    }
    camera_upgrade_request request{};
    request.chnid = chnid;
    request.reset = json_int_or_zero(body.get(), "reset");
    copy_text(request.image_path, PATH_CAMERA_IMAGE);
    if (daemon_ask(admin_reply, MSG_CAMERA_UPGRADE, request) == 0)
        cgi_error(0);
}

// "/6089": what the update server offers for the cameras of the channels
// marked '1' in "ch" (position i is channel i; the walk stops at the first
// character that is neither '0' nor '1').
void on_camera_online_check(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body) {
        cgi_error(1);
        return;
    }
    const char *ch = json_text(json_member(body.get(), "ch"));
    uint64_t mask = 0;
    for (int i = 0; i < UPGRADE_CHANNELS && (ch[i] == '0' || ch[i] == '1'); i++) {
        if (ch[i] == '1')
            mask |= uint64_t{1} << i;
    }
    if (daemon_ask(admin_reply, MSG_CAMERA_ONLINE_CHECK, mask_msg(mask)) == 0)
        cgi_error(0);
}

// "/1034": how far the update tool is, for the page to poll while "/1010"
// waits; {"state":"idle"} when no update ran since the recorder started.
void on_upgrade_progress(const char *)
{
    char text[512] = "";
    if (FILE *f = std::fopen(device_path(PATH_UPFW_PROGRESS).c_str(), "re")) {
        text[std::fread(text, 1, sizeof text - 1, f)] = '\0';
        std::fclose(f);
    }
    json_ptr progress(json_parse_or_null(text));
    if (!progress || !json_object_is_type(progress.get(), json_type_object)) {
        progress.reset(json_object_new_object());
        json_add_text(progress.get(), "state", "idle");
    }
    print_json(1, progress.get());
}
