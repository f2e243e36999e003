// The upload branch: parse, build the handler's argument, dispatch, clean up.
//
// Handlers get device paths ("/tmp/cfg.bin", "/tmp/cgicA1b2C3"), exactly as
// on the device, and open them through device_path like any fixed path; on a
// host build that resolves under NVR_ROOT.
#include "upload.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "form.h"
#include "image_upload.h"
#include "multipart.h"
#include "paths.h"
#include "registry.h"
#include "request_env.h"
#include "text.h"

enum {
    PATH_ROOM = 128,         // PATH_INFO copy
    CLIENT_NAME_ROOM = 128,  // client file names of 128 characters or more are refused
    BASE_NAME_ROOM = 64,
    ARGUMENT_ROOM = 1088,
};

// The field whose file a non-raw upload hands on.
static constexpr char UPLOAD_FIELD[] = "file";

bool is_raw_upload_path(const char *path)
{
    return std::strcmp(path, "/1010") == 0 || std::strcmp(path, "/6082") == 0;
}

int upload_base_name(const char *client_name, char *base, size_t size)
{
    const char *start = client_name;
    for (const char *p = client_name; *p; p++)
        if (*p == '\\' || *p == '/')
            start = p + 1;
    copy_text(base, size, start);
    if (base[0] == '\0' || std::strcmp(base, ".") == 0 || std::strcmp(base, "..") == 0)
        return -1;
    return 0;
}

// Whether an upload may take the device path target: never a file the
// system itself keeps in "/tmp" (a forged marker or lock would mislead the
// system), a hidden name, or anything but a regular file (a link, a folder).
static bool may_replace(const char *base, const char *target)
{
    if (base[0] == '.' || is_system_tmp_name(base))
        return false;
    struct stat st;
    if (lstat(device_path(target).c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

// Moves the temporary file to the same folder under the client's base name
// and writes the new path into arg.  rename(2) with both paths as they are:
// no character of the client's name ever reaches a shell.  The argument
// names the new path whether or not the move succeeded.  -1 (nothing moved)
// for a name the upload may not take.
static int move_upload(const char *temp_path, const char *base, char *arg, size_t size)
{
    const char *slash = std::strrchr(temp_path, '/');
    int folder_len = slash ? static_cast<int>(slash - temp_path) + 1 : 0;
    std::snprintf(arg, size, "%.*s%s", folder_len, temp_path, base);
    if (!may_replace(base, arg))
        return -1;
    std::rename(device_path(temp_path).c_str(), device_path(arg).c_str());
    return 0;
}

void handle_upload_request()
{
    char path[PATH_ROOM];
    if (!copy_text(path, g_request.path_info))
        return;
    const bool raw = is_raw_upload_path(path);
    char base[BASE_NAME_ROOM] = "";
    if (!raw) {
        // Without a usable file name there is nothing to hand on: no
        // dispatch, no output.
        char client_name[CLIENT_NAME_ROOM];
        if (form_file_name(UPLOAD_FIELD, client_name, sizeof client_name) != FORM_OK ||
            upload_base_name(client_name, base, sizeof base) != 0)
            return;
    }
    const form_entry *file = form_find_entry(UPLOAD_FIELD);
    if (!raw && !file)
        return;

    char arg[ARGUMENT_ROOM] = {};
    if (raw)
        std::snprintf(arg, sizeof arg, "%s & %s", "temp", g_request.query_string);
    else if (std::strcmp(path, "/1019") == 0)
        std::snprintf(arg, sizeof arg, "%s & %s", file->temp_path, g_request.query_string);
    else if (move_upload(file->temp_path, base, arg, sizeof arg) != 0)
        return; // refused like a missing file name: no dispatch, no output
    webreq_dispatch(path, arg);
}

void handle_multipart_request()
{
    // Firmware images go to their fixed files (image_upload.h).
    int rc = is_raw_upload_path(g_request.path_info) ? receive_image_upload(g_request.path_info)
                                                     : parse_multipart_body();
    if (rc == IMAGE_UPLOAD_REFUSED) {
        release_form_entries();
        return;
    }
    if (rc != PARSE_OK) {
        release_form_entries();
        std::exit(255);
    }
    handle_upload_request();
    release_form_entries();
}
