// kxchip_update: reads or programs the device identity (libbootenv's
// identity calls).
//
//   kxchip_update -r 32     prints "Read old:" directly followed by the
//                           32-character identity and a newline
//   kxchip_update IDENTITY  stores IDENTITY: exactly 32 ASCII letters and digits
//
// Exit status 0 on success, 1 on failure, 2 for a wrong command line.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "bootenv.h"

namespace {

constexpr size_t IDENTITY_LEN = 32;

bool valid_identity(const char *text)
{
    if (std::strlen(text) != IDENTITY_LEN)
        return false;
    for (const char *p = text; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The identity calls work on the loaded environment.  Without one (an
    // erased or unreadable flash) a read still answers, from the EEPROM or
    // the default, and a write fails.
    const bool loaded = env_init() == 0;
    if (argc == 3 && std::strcmp(argv[1], "-r") == 0 && std::strcmp(argv[2], "32") == 0) {
        char identity[IDENTITY_LEN + 32] = {};
        if (kxchip_read(identity) != 0)
            return 1;
        identity[IDENTITY_LEN] = '\0';
        std::printf("Read old:%s\n", identity);
        return 0;
    }
    if (argc != 2 || !valid_identity(argv[1])) {
        std::fprintf(stderr, "usage: kxchip_update -r 32 | IDENTITY (32 letters and digits)\n");
        return 2;
    }
    return loaded && kxchip_write(argv[1]) == 0 ? 0 : 1;
}
