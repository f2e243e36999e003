/*
 * Resolves the device's fixed paths under an optional host root and makes the folders a path
 * needs. The prefix is computed once, and device_path prepends it; make_parent_folders compares
 * each level against the private folder's resolved path to give it mode 0700.
 */
#include "paths.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

const std::string &device_root()
{
#ifdef NVR_DEVICE_BUILD
    static const std::string root;
#else
    static const std::string root = [] {
        const char *env = std::getenv("NVR_ROOT");
        std::string r = env ? env : "";
        // Trailing slashes go, so "/r//" becomes "/r"; a bare "/" becomes empty, so that "/tmp"
        // never resolves to "//tmp".
        while (r.size() > 1 && r.back() == '/')
            r.pop_back();
        return r == "/" ? std::string() : r;
    }();
#endif
    return root;
}

std::string device_path(std::string_view fixed)
{
    std::string p = device_root();
    p += fixed;
    return p;
}

// The private folder as made: a real folder of this user, mode 0700.
static int keep_private(const std::string &folder)
{
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return -1;
    // Skipping chmod when the mode already matches avoids an inode write.
    return (st.st_mode & 07777) == 0700 || chmod(folder.c_str(), 0700) == 0 ? 0 : -1;
}

int make_parent_folders(std::string_view host_path)
{
    size_t end = host_path.rfind('/');
    // A path with no folder ("x") or one at the top ("/x") needs nothing made.
    if (end == std::string_view::npos || end == 0)
        return 0;
    std::string folder(host_path.substr(0, end));
    const std::string private_folder = device_path(PATH_PRIVATE_DIR);
    // Each level in turn from the top; levels that exist already are fine.
    for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        std::string level = folder.substr(0, slash);
        const bool is_private = level == private_folder;
        if (mkdir(level.c_str(), is_private ? 0700 : 0755) != 0 && errno != EEXIST)
            return -1;
        if (is_private && keep_private(level))
            return -1;
        if (slash == std::string::npos)
            break;
    }
    struct stat st;
    // EEXIST also covers a file of that name, so the last level is checked to be a folder.
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}

bool is_system_tmp_name(std::string_view name)
{
    const std::string_view tmp = "/tmp/";
    for (std::string_view path : SYSTEM_TMP_PATHS) {
        // "/tmp/log/log_web" gives "log/log_web", then "log" up to its first slash.
        std::string_view in_tmp = path.substr(tmp.size());
        if (in_tmp.substr(0, in_tmp.find('/')) == name)
            return true;
    }
    return false;
}
