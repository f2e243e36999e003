// Maintenance: reboot, factory reset, configuration backup and restore,
// the readiness poll after a restart, and the weekly automatic reboot.
// The backup file is made and restored by the profile tool `kxprofile`
// (docs/backup.md), run by name through PATH without a shell.
#include "admin.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "backup.h"
#include "command.h"
#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/admin_settings.h"
#include "records/motion.h"
#include "records/session.h"
#include "records/user.h"
#include "store.h"
#include "unique_fd.h"
#include "wire/admin.h"

namespace {

enum {
    MARKER_ROOM = 256,      // what the export answer reads of the marker
    DOWNLOAD_MARKER_ROOM = 1168,
    DOWNLOAD_BLOCK = 4095,
    MOTION_INTERVAL_FIX = 20,
};

// The text of the export marker, at most room - 1 bytes; "" when there is
// none.  Opened without following a link, and only when it is a file.
std::string read_marker(size_t room)
{
    unique_fd fd(open(device_path(PATH_EXPORT_MARKER).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return "";
    std::string text(room - 1, '\0');
    ssize_t n = read(fd.get(), text.data(), text.size());
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text.substr(0, text.find('\0'));
}

// The name of a file directly inside folder that path names ("" if none).
std::string name_in(std::string_view path, std::string_view folder)
{
    if (path.size() <= folder.size() + 1 || path.substr(0, folder.size()) != folder || path[folder.size()] != '/')
        return "";
    std::string_view name = path.substr(folder.size() + 1);
    if (name.find('/') != std::string_view::npos || name == "." || name == "..")
        return "";
    return std::string(name);
}

// Ends every login session whose slot no longer holds the same enabled user.
void end_stale_sessions()
{
    session_record sessions[MAX_SESSION_COUNT];
    int count = 0;
    if (read_sessions(PATH_SESSION_FILE, sessions, MAX_SESSION_COUNT, &count) != 0)
        return;
    for (int i = 0; i < count; ++i) {
        const session_record &s = sessions[i];
        if (s.id_hash[0] == '\0' || s.user_id < 0)
            continue; // a free slot, or the automatic-login user
        user_record user;
        if (read_user(PATH_CONFIG_DB, s.user_id, &user) != 0 || !user.enable ||
            std::strcmp(user.name, s.user_name) != 0)
            end_session(PATH_SESSION_FILE, s.id, s.id_hash);
    }
}

} // namespace

std::string admin_upload_name(const char *arg)
{
    std::string name = name_in(arg ? arg : "", PATH_TMP_DIR);
    return name.empty() || name[0] == '.' || is_system_tmp_name(name) ? "" : name;
}

void request_reboot()
{
    op_log_simple(admin_reply, OP_REBOOT, OP_LOG_PARAM_NONE, 0);
    daemon_notify(admin_reply, MSG_REBOOT, nullptr, 0);
}

void on_reboot(const char *)
{
    request_reboot();
    cgi_output(0, "OK");
}

// The answer first: the daemon restarts the recorder on these messages.
void on_factory_reset(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    reset_request reset{json_int_or_zero(body.get(), "keepIp"), json_int_or_zero(body.get(), "keepUser")};
    cgi_output(0, "OK");
    daemon_notify(admin_reply, MSG_RESET, reset);
    daemon_notify(admin_reply, MSG_RESET_DEFAULTS, nullptr, 0);
    op_log_simple(admin_reply, OP_RESET, OP_LOG_PARAM_NONE, 0);
    daemon_notify(admin_reply, MSG_REBOOT, nullptr, 0);
}

void on_config_export(const char *)
{
    const char *argv[] = {"kxprofile", "-e", PATH_EXPORT_DIR, nullptr};
    if (run_argv(argv) != 0) {
        cgi_error(0);
        return;
    }
    std::string marker = read_marker(MARKER_ROOM);
    size_t slash = marker.rfind('/');
    std::string answer = slash == std::string::npos ? "OK" : "OK filename=" + marker.substr(slash + 1) + "\r\n";
    op_log_simple(admin_reply, OP_EXPORT, OP_LOG_PARAM_NONE, 0);
    cgi_output(0, answer.c_str());
}

// Sends the exported backup once, then deletes it.  The marker is only
// believed when it names a file directly inside the export folder that is
// a regular file (not a link) and begins with the backup header: anything
// else gets no output and nothing is deleted.
void on_config_download(const char *)
{
    std::string path = read_marker(DOWNLOAD_MARKER_ROOM);
    std::string name = name_in(path, PATH_EXPORT_DIR);
    if (name.empty())
        return;
    const std::string file = device_path(path);
    unique_fd fd(open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    char magic[sizeof BACKUP_MAGIC];
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        pread(fd.get(), magic, sizeof magic, 0) != static_cast<ssize_t>(sizeof magic) ||
        !backup_has_magic(magic, sizeof magic))
        return;
    std::printf("Content-Type:application/octet-stream\r\n");
    std::printf("Content-Disposition: attachment; filename= %s\r\n\r\n", name.c_str());
    char block[DOWNLOAD_BLOCK];
    ssize_t n;
    while ((n = read(fd.get(), block, sizeof block)) > 0)
        std::fwrite(block, 1, static_cast<size_t>(n), stdout);
    std::fflush(stdout);
    unlink(file.c_str());
}

// The argument is the upload's path, "/tmp/<client's file name>".  The
// upload is deleted whatever the outcome; only a file directly in "/tmp"
// that the system does not keep there is taken (and deleted).
void on_config_import(const char *arg)
{
    if (admin_upload_name(arg).empty()) {
        cgi_error(0);
        return;
    }
    const char *argv[] = {"kxprofile", "-i", arg, nullptr};
    int imported = run_argv(argv);
    int removed = unlink(device_path(arg).c_str());
    if (imported != 0 || removed != 0) {
        cgi_error(0);
        return;
    }
    end_stale_sessions();
    cgi_output(0, "OK");
    op_log_simple(admin_reply, OP_IMPORT, OP_LOG_PARAM_NONE, 0);
}

// Public: the browser polls it while the recorder restarts, when every
// session has ended.  The motion fix-up writes only when it changes a
// value, so the poll itself never wears the flash.
void on_ready_check(const char *)
{
    const bool ready = access(device_path(PATH_DAEMON_READY).c_str(), R_OK) == 0;
    auto fix = [](motion_record *r) {
        bool changed = false;
        for (int32_t *interval : {&r->interval, &r->email_interval})
            if (*interval == 0) {
                *interval = MOTION_INTERVAL_FIX;
                changed = true;
            }
        return changed;
    };
    motion_record motion;
    if (read_motion(PATH_CONFIG_DB, 0, &motion) == 0 && fix(&motion))
        store_change(PATH_CONFIG_DB, [&] {
            motion_record r;
            read_motion(PATH_CONFIG_DB, 0, &r);
            return fix(&r) ? write_motion(PATH_CONFIG_DB, &r) : 0;
        });
    cgi_output(0, ready ? "OK" : "NO OK");
}

namespace {

struct autoreboot_member {
    const char *key;
    int32_t autoreboot_record::*field;
};
constexpr autoreboot_member AUTOREBOOT_MEMBERS[] = {
    {"enable", &autoreboot_record::enable}, {"wday", &autoreboot_record::wday},
    {"hour", &autoreboot_record::hour},     {"minutes", &autoreboot_record::minutes},
    {"seconds", &autoreboot_record::seconds},
};

} // namespace

void on_autoreboot_read(const char *)
{
    autoreboot_record r;
    read_autoreboot_conf(PATH_CONFIG_DB, &r);
    json_ptr answer(json_object_new_object());
    for (const autoreboot_member &m : AUTOREBOOT_MEMBERS)
        json_add_int(answer.get(), m.key, r.*m.field);
    print_json(1, answer.get());
}

void on_autoreboot_write(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    store_change(PATH_CONFIG_DB, [&] {
        autoreboot_record r;
        read_autoreboot_conf(PATH_CONFIG_DB, &r);
        for (const autoreboot_member &m : AUTOREBOOT_MEMBERS)
            r.*m.field = json_int_or_zero(body.get(), m.key);
        return write_autoreboot_conf(PATH_CONFIG_DB, &r);
    });
    cgi_output(0, "OK");
}
