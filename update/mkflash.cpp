// mkflash [--kernel BYTES] [--filesys BYTES]: lays out the device's flash
// partitions as erased flash models under $NVR_ROOT (docs/flash.md), with
// kernel banks and file system banks of the sizes given (whole 128 KiB
// blocks; defaults 4 MiB and 16 MiB).  For host runs of the update tool and
// the demo; the boot environment on "/dev/mtd1" starts erased.
#include "flash_layout.h"
#include "paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static int usage()
{
    fprintf(stderr, "usage: mkflash [--kernel BYTES] [--filesys BYTES]   (under $NVR_ROOT)\n");
    return 2;
}

int main(int argc, char **argv)
{
    unsigned long sizes[2] = {4ul << 20, 16ul << 20};
    for (int i = 1; i < argc; i += 2) {
        int which = std::strcmp(argv[i], "--kernel") == 0 ? 0 : std::strcmp(argv[i], "--filesys") == 0 ? 1 : -1;
        char *end = nullptr;
        if (which < 0 || i + 1 >= argc)
            return usage();
        sizes[which] = std::strtoul(argv[i + 1], &end, 0);
        if (*end || sizes[which] == 0 || sizes[which] % (128u << 10) || sizes[which] > (1ul << 30))
            return usage();
    }
    if (device_root().empty()) {
        fprintf(stderr, "mkflash: set NVR_ROOT to the device root to lay the models out in\n");
        return 2;
    }
    auto layout = device_layout(static_cast<uint32_t>(sizes[0]), static_cast<uint32_t>(sizes[1]));
    if (lay_out_flash(layout) != 0) {
        perror("mkflash");
        return 1;
    }
    return 0;
}
