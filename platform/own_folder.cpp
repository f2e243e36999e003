/*
 * Opens a folder by descriptor and keeps it only when it is a real directory reached without a
 * symbolic link, owned by the effective user and, when asked, of exactly the given mode;
 * open_own_device_folder resolves a device path, makes its parents, and checks the last part
 * inside its parent.
 */
#include "own_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "paths.h"

unique_fd open_own_folder(int parent_fd, const char *name, mode_t mode, bool make, folder_mode check)
{
    if (make && mkdirat(parent_fd, name, mode) != 0 && errno != EEXIST)
        return {};
    unique_fd folder(openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    // fstat runs on the opened descriptor, so the checks apply to the very folder later calls use.
    if (!folder || fstat(folder.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return {};
    if (check == folder_mode::exact && (st.st_mode & 07777) != mode)
        return {};
    return folder;
}

unique_fd open_own_device_folder(const char *fixed_path, mode_t mode, folder_mode check)
{
    const std::string path = device_path(fixed_path);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || make_parent_folders(path) != 0)
        return {};
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    unique_fd parent_fd(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_fd)
        return {};
    return open_own_folder(parent_fd.get(), path.c_str() + slash + 1, mode, true, check);
}
