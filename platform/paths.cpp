#include "paths.h"

#include <cstdlib>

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
