/*
 * Fills the partition map from the kernel's MTD list. Each line is parsed into device, size and
 * quoted name, and the name is matched exactly against the partition table to choose its index.
 * Lines naming no table partition, and the heading line, are skipped.
 */
#include "mtd_map.h"

#include "paths.h"

#include <cstdio>
#include <cstring>

int parse_mtd_line(const char *line, mtd_partition &out)
{
    char device[32], name[64];
    unsigned size = 0, erase_size = 0;
    int used = 0;
    // %n is stored only when the closing quote is reached, so a line whose name lacks it leaves
    // used at 0 and is refused.
    if (std::sscanf(line, "%31[^:]: %x %x \"%63[^\"]\"%n", device, &size, &erase_size, name, &used) != 4 || used == 0)
        return -1;
    for (size_t i = 0; i < PTABLE_COUNT; i++) {
        if (std::strcmp(name, PTABLE_NAMES[i]) == 0) {
            out.node = std::string("/dev/") + device;
            out.size = size;
            return static_cast<int>(i);
        }
    }
    return -1;
}

int get_mtd_info(mtd_map &map)
{
    // Cleared first, so a partition the kernel does not list keeps an empty node.
    map = {};
    FILE *f = std::fopen(device_path(PATH_PROC_MTD).c_str(), "re");
    if (!f) {
        std::perror("open /proc/mtd");
        return -1;
    }
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        mtd_partition found;
        int index = parse_mtd_line(line, found);
        // The first line of a name counts, as the boot loader's table has it.
        if (index >= 0 && map[static_cast<size_t>(index)].node.empty())
            map[static_cast<size_t>(index)] = found;
    }
    std::fclose(f);
    return 0;
}
