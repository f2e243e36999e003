#include "paths.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

const std::string &device_root()
{
#ifdef NVR_DEVICE_BUILD
    static const std::string root;
#else
    static const std::string root = [] {
        const char *env = std::getenv("NVR_ROOT");
        std::string r = env ? env : "";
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

int make_parent_folders(std::string_view host_path)
{
    size_t end = host_path.rfind('/');
    if (end == std::string_view::npos || end == 0)
        return 0;
    std::string folder(host_path.substr(0, end));
    // Each level in turn from the top; levels that exist already are fine.
    for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        std::string level = folder.substr(0, slash);
        if (mkdir(level.c_str(), 0755) != 0 && errno != EEXIST)
            return -1;
        if (slash == std::string::npos)
            break;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}
