// Which MTD device holds each partition, from the kernel's "/proc/mtd":
//   dev:    size   erasesize  name
//   mtd1: 00020000 00010000 "env"
#pragma once

#include "ptable.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr const char PATH_PROC_MTD[] = "/proc/mtd";

struct mtd_partition {
    std::string node; // "/dev/mtd4" (a fixed device path); empty when not listed
    uint32_t size = 0;
};

// Indexed like PTABLE_NAMES.
using mtd_map = std::array<mtd_partition, PTABLE_COUNT>;

// Reads "/proc/mtd" and finds each partition by its exact name (a name that
// only contains another, "fs1" in "rootfs1", is not it).  0, or -1 after a
// message when the table cannot be read.
int get_mtd_info(mtd_map &map);

// The entry of text (one "/proc/mtd" line) when it names a partition of
// the table: its index, or -1.  Exposed for the tests.
int parse_mtd_line(const char *line, mtd_partition &out);
