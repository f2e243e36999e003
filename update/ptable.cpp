#include "ptable.h"

#include "bootenv.h"
#include "text.h"

#include <cstdio>
#include <cstring>

uint32_t parse_uboot_version(const char *text)
{
    int a, b, c, d;
    if (!text || sscanf(text, "%2d.%2d.%2d.%2d", &a, &b, &c, &d) != 4) {
        printf("uboot version format invalid, eg: xx.xx.xx.xx");
        return 0;
    }
    // Each part is one byte of the version; "%2d" also takes a sign.
    return static_cast<uint32_t>(a & 0xFF) << 24 | static_cast<uint32_t>(b & 0xFF) << 16 |
           static_cast<uint32_t>(c & 0xFF) << 8 | static_cast<uint32_t>(d & 0xFF);
}

ptable_text ptable_entry_text(const ptable_entry &entry)
{
    ptable_text text;
    std::string_view name = field_text(entry.name);
    snprintf(text.data(), text.size(), "name:%.*s\tver:0x%08x\tsize:%u\tdate:0x%08x ", static_cast<int>(name.size()),
             name.data(), entry.version, entry.size, entry.date);
    return text;
}

int ptable_store_entry(const char *partition, const ptable_entry &entry)
{
    return hs_setenv(partition, ptable_entry_text(entry).data());
}

int ptable_index(std::string_view name)
{
    for (size_t i = 0; i < PTABLE_COUNT; i++) {
        if (name == PTABLE_NAMES[i])
            return static_cast<int>(i);
    }
    return -1;
}

// A variable that does not hold all four fields counts as absent.
static void read_entry(const char *partition, ptable_entry &entry)
{
    entry = {};
    const char *value = hs_getenv(partition);
    char name[sizeof entry.name];
    if (value && sscanf(value, "name:%31[^\t ]\tver:0x%x\tsize:%u\tdate:0x%x", name, &entry.version, &entry.size,
                        &entry.date) == 4)
        copy_text(entry.name, name);
    else
        entry = {};
}

// Older boot loaders did not fill in the table's version; the one in "ver"
// ("... 72.1.2.3 ...") is the real one.
static void fix_uboot_version(ptable_entry &uboot)
{
    if (((uboot.version >> 8) & 0xFF) != 0)
        return;
    const char *ver = hs_getenv("ver");
    const char *from = ver ? strstr(ver, "72.") : nullptr;
    uint32_t version = parse_uboot_version(from);
    if (version == uboot.version)
        return; // nothing learnt: spare the flash a write
    uboot.version = version;
    if (!uboot.name[0])
        copy_text(uboot.name, PTABLE_NAMES[PT_UBOOT]);
    ptable_store_entry(PTABLE_NAMES[PT_UBOOT], uboot);
}

int flprog_get_part_table(ptable &table, bool env_loaded)
{
    table = {};
    // Without an environment every variable reads as absent, and the table
    // would claim that nothing is installed.
    if (!env_loaded)
        return -1;
    for (size_t i = 0; i < PTABLE_COUNT; i++)
        read_entry(PTABLE_NAMES[i], table.entries[i]);
    fix_uboot_version(table.entries[PT_UBOOT]);
    const char *args = hs_getenv("bootargs");
    const char *cmd = hs_getenv("bootcmd");
    copy_text(table.bootargs, args ? args : "");
    copy_text(table.bootcmd, cmd ? cmd : "");
    return 0;
}

const ptable_entry &ptable_fs_in_use(const ptable &table)
{
    return table.entries[strstr(table.bootargs, "fs2") ? PT_FS2 : PT_FS1];
}
