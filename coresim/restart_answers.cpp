#include "restart_answers.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "bootenv.h"

namespace {

// The bank the text names after marker ("ker", "=fs"), as "ker2", "fs1"...
std::string bank(const char *text, const char *marker, const char *name)
{
    const char *at = text ? std::strstr(text, marker) : nullptr;
    if (!at || !at[std::strlen(marker)])
        return std::string(name) + "?";
    return name + std::string(1, at[std::strlen(marker)]);
}

} // namespace

void print_boot_banks()
{
    // The environment library keeps one loaded copy per process.
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    if (env_init() != 0) {
        std::fprintf(stderr, "coresim: restart: no boot environment\n");
        return;
    }
    std::fprintf(stderr, "coresim: restart: the boot loader starts %s with %s\n",
                 bank(hs_getenv("bootcmd"), "ker", "ker").c_str(), bank(hs_getenv("bootargs"), "=fs", "fs").c_str());
    env_deinit();
}
