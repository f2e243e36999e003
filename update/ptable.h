// The table of installed partitions that the boot environment keeps: one
// variable per partition, "name:%s\tver:0x%08x\tsize:%u\tdate:0x%08x ",
// written after each update, plus the boot loader's command lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr size_t PTABLE_COUNT = 11;
inline constexpr std::array<const char *, PTABLE_COUNT> PTABLE_NAMES = {
    "uboot", "env", "baseparam", "logo", "ker1", "ker2", "fs1", "fs2", "cfg", "oem", "rsd",
};
enum ptable_index : unsigned { PT_UBOOT = 0, PT_BASEPARAM = 2, PT_LOGO = 3, PT_KER1 = 4, PT_KER2 = 5, PT_FS1 = 6, PT_FS2 = 7 };

struct ptable_entry {
    char name[32];
    uint32_t size;
    uint32_t version; // a.b.c.d as in the image
    uint32_t date;
};

struct ptable {
    std::array<ptable_entry, PTABLE_COUNT> entries; // all zero for a partition without its variable
    char bootargs[512];
    char bootcmd[512];
};

// Reads the table from the loaded boot environment.  A boot loader entry
// whose version lacks its third byte takes the version from the "ver"
// variable and is written back.  0, or -1 when the tool could not load the
// environment at start (env_loaded false).
int flprog_get_part_table(ptable &table, bool env_loaded);

// The version a.b.c.d parsed from "%2d.%2d.%2d.%2d"; 0 when it does not parse.
uint32_t parse_uboot_version(const char *text);

// The variable's value for an entry:
// "name:%s\tver:0x%08x\tsize:%u\tdate:0x%08x ".
using ptable_text = std::array<char, 128>;
ptable_text ptable_entry_text(const ptable_entry &entry);

// Stores one entry in its variable.  0 or -1.
int ptable_store_entry(const char *partition, const ptable_entry &entry);

// The index of the partition named name, or -1.
int ptable_index(std::string_view name);

// The file system bank in use, as the boot command line names it.
const ptable_entry &ptable_fs_in_use(const ptable &table);
