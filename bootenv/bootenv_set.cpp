// Sets a boot environment variable from a shell: "name value..." stores the
// words joined by blanks, "name" alone deletes the variable.
#include "bootenv.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s name [value ...]\n", argv[0]);
        return 1;
    }
    return fw_setenv(argc, argv) == 0 ? 0 : 1;
}
