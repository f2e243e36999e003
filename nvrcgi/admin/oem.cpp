// OEM customisation: installing an OEM package, restoring the OEM
// defaults, the OEM's preset users; and two production helpers: camera
// addresses for many channels at once, and the refused download.
#include "admin.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "command.h"
#include "files.h"
#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "records/camera.h"
#include "records/user.h"
#include "store.h"
#include "text.h"
#include "unique_fd.h"

namespace {

enum { ADDRESS_ROOM = 32 };

std::string under(const char *folder, const char *name)
{
    return device_path(std::string(folder) + "/" + name);
}

// Makes an empty marker file (or leaves the one there).
int make_marker(const std::string &path)
{
    unique_fd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
    return fd && sync_parent_folder(path) == 0 ? 0 : -1;
}

// Removes the files of folder (not its folders, nor names beginning with '.').
void remove_files(const std::string &folder)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *e = readdir(dir)) {
        struct stat st;
        if (e->d_name[0] != '.' && fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(st.st_mode))
            unlinkat(dirfd(dir), e->d_name, 0);
    }
    closedir(dir);
}

} // namespace

void oem_restore_defaults()
{
    copy_file(under(PATH_OEM_DIR, "logo.jpg_bk"), under(PATH_APP_BIN_DIR, "logo.jpg"), 0644);
    copy_file(under(PATH_OEM_DIR, "gui.rcc_bk"), under(PATH_APP_BIN_DIR, "gui.rcc"), 0644);
    remove_files(device_path(PATH_OEM_DIR));
    const std::string archive = under(PATH_WWW_DIR, "web.tar.gz"), www = device_path(PATH_WWW_DIR) + "/";
    const char *tar[] = {"tar", "-zxf", archive.c_str(), "-C", www.c_str(), nullptr};
    run_argv(tar);
    make_marker(under(PATH_APP_DIR, "eraseip"));
    make_marker(under(PATH_APP_DIR, "eraseuser"));
    set_param_int(PATH_CONFIG_DB, "oem_type", 0);
    make_marker(under(PATH_APP_DIR, "eraseall"));
    sync();
}

// The upload goes from "/tmp" (RAM) to the OEM folder on flash, then the
// marker that the recorder installs it from at its next start.  A failure
// leaves neither a partial file nor the marker, and the upload is gone.
void on_oem_install(const char *arg)
{
    std::string name = admin_upload_name(arg);
    if (name.empty()) {
        cgi_error(0);
        return;
    }
    const std::string target = under(PATH_OEM_DIR, name.c_str());
    const std::string upload = device_path(arg);
    if (make_parent_folders(target) != 0 || move_file(upload, target) != 0 ||
        make_marker(device_path(PATH_OEM_UPLOAD_MARKER)) != 0) {
        unlink(upload.c_str());
        cgi_error(0);
        return;
    }
    cgi_output(0, "OK");
}

void on_oem_users(const char *)
{
    if (access(device_path(PATH_OEM_DB).c_str(), F_OK) != 0)
        return;
    user_record users[MAX_USER_COUNT];
    int count = 0;
    read_users(PATH_OEM_DB, users, MAX_USER_COUNT, &count);
    json_ptr list(json_object_new_array());
    for (int i = 0; i < count; ++i) {
        const user_record &u = users[i];
        if (!u.enable)
            continue;
        json_object *item = json_object_new_object();
        json_add_int(item, "id", u.id);
        json_add_int(item, "enable", u.enable);
        json_add_text(item, "name", u.name);
        json_add_text(item, "password", "");
        json_add_int(item, "type", u.type);
        json_add_int(item, "permission", u.permission);
        json_add_int(item, "remotePermission", u.remote_permission);
        json_object_array_add(list.get(), item);
    }
    print_json(1, list.get());
}

// Channel k, in turn, takes the start address with i added to its last
// byte, chnFre channels per address, for chnNum addresses, up to the
// device's channels.
void on_camera_addresses(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    char start_text[ADDRESS_ROOM];
    copy_text(start_text, json_text(json_member(body.get(), "startip")));
    in_addr start{};
    if (inet_pton(AF_INET, start_text, &start) != 1)
        return;
    const int32_t addresses = json_int_or_zero(body.get(), "chnNum");
    const int32_t per_address = json_int_or_zero(body.get(), "chnFre");
    const int limit = std::clamp(get_param_int(PATH_CONFIG_DB, "max_cameras", 32), 0, MAX_CHANNELS);
    store_change(PATH_CONFIG_DB, [&] {
        int k = 0;
        for (int32_t i = 0; i < addresses && k < limit; ++i) {
            unsigned char bytes[4];
            std::memcpy(bytes, &start.s_addr, sizeof bytes);
            bytes[3] = static_cast<unsigned char>(bytes[3] + i);
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, bytes, text, sizeof text);
            for (int32_t j = 0; j < per_address && k < limit; ++j, ++k) {
                camera_record camera;
                read_camera(PATH_CONFIG_DB, k, &camera);
                copy_text(camera.ipAddr, text);
                if (write_camera(PATH_CONFIG_DB, &camera) != 0)
                    return -1;
            }
        }
        return 0;
    });
    cgi_output(0, "OK");
}

void on_refused_download(const char *)
{
    cgi_output(0, "NG download");
}
