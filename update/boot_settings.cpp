/*
 * Carries out the setting options and the two listings against the boot environment. Plain
 * variables go straight to hs_setenv. The uboot version and the manual switch first read the
 * partition table, with bootargs and bootcmd, through flprog_get_part_table. switch_system edits
 * the bank digits inside that table copy, refuses an unfinished target bank, stores both variables
 * in one write, and only then restarts. print_version and print_show share print_table and differ
 * in which entries they skip and how they print the size.
 */
#include "boot_settings.h"

#include "banks.h"
#include "bootenv.h"
#include "device_actions.h"
#include "image.h"
#include "mtd_map.h"
#include "paths.h"
#include "text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What a bootargs without a file system bank becomes on a manual switch.
constexpr char DEFAULT_BOOTARGS[] =
    "mem=1024M console=ttyAMA0,115200 ubi.mtd=fs1 root=ubi0:rootfs rw rootfstype=ubifs mmz=ddr,0,0,150M";

// The digit for the bank asked for: 1 or 2 as it is, 0 the other one.
char chosen_bank(char digit, unsigned long index)
{
    // For example, current digit '2' with index 0 gives '1', and index 2 gives '2' whatever the
    // current digit. switch_system has already rejected indexes of 3 and up.
    return index == 0 ? other_bank(digit) : static_cast<char>('0' + index);
}

// Whether the bank named by digit through partition_of was left unfinished.
bool refuses(int partition, const ptable &table, const char *kind, char digit)
{
    // A digit other than 1 or 2 maps to -1 and is never refused.
    if (partition < 0 || !bank_unfinished(table.entries[static_cast<size_t>(partition)]))
        return false;
    printf("%s bank %c was left unfinished by an interrupted update\n", kind, digit);
    return true;
}

enum class table_style { version, show };

void print_table(table_style style, bool env_loaded)
{
    ptable table;
    if (flprog_get_part_table(table, env_loaded) != 0)
        return;
    for (size_t i = 0; i < PTABLE_COUNT; i++) {
        const ptable_entry &e = table.entries[i];
        const char *name = PTABLE_NAMES[i];
        // --version skips entries with version 0, and --show skips entries with size 0.
        if (style == table_style::version ? e.version == 0 : e.size == 0)
            continue;
        // This is a substring match: "fs1" inside "root=ubi0:fs1" marks fs1 current. Otherwise,
        // when bootargs mentions nfs, every entry whose name contains "fs" is marked (nfs).
        if (std::strstr(table.bootargs, name) || std::strstr(table.bootcmd, name))
            printf("%s:(current)\n", name);
        else if (std::strstr(table.bootargs, "nfs") && std::strstr(name, "fs"))
            printf("%s:(nfs)\n", name);
        else
            printf("%s:\n", name);
        printf("\tversion = %u.%u.%u.%u\n", version_byte(e.version, 0), version_byte(e.version, 1),
               version_byte(e.version, 2), version_byte(e.version, 3));
        if (style == table_style::version)
            printf("\tsize    = %u K\n", e.size / 1024);
        else
            printf("\tsize    = 0x%08X (%u K)\n", e.size, e.size / 1024);
        printf("\tdate    = %u/%u/%u\n", date_year(e.date), date_month(e.date), date_day(e.date));
    }
}

} // namespace

int set_boot_variable(const char *name, const char *value, size_t max_chars)
{
    // max_chars 0 means no limit. With a limit of 512, a 600-character value keeps its first 512
    // characters.
    std::string text = max_chars ? std::string(value).substr(0, max_chars) : std::string(value);
    return hs_setenv(name, text.c_str());
}

int set_boot_state(unsigned long state)
{
    const char *value = hs_getenv("bootState");
    // An unset bootState is left unset and counts as success.
    if (!value)
        return 0;
    std::string text = value;
    const char *from = state == 0 ? "Done" : "None";
    size_t at = text.find(from);
    if (at == std::string::npos)
        return 0; // nothing to change
    // Only the first occurrence changes: -B 0 turns "bootDone" into "bootNone".
    text.replace(at, 4, state == 0 ? "None" : "Done");
    return hs_setenv("bootState", text.c_str());
}

int set_boot_delay(unsigned long delay)
{
    // Only the low byte is stored, so 300 becomes 44.
    return hs_setenv("bootdelay", std::to_string(delay & 0xFF).c_str());
}

int set_uboot_version(const char *text, bool env_loaded)
{
    ptable table;
    if (flprog_get_part_table(table, env_loaded) != 0)
        return -1;
    uint32_t version = parse_uboot_version(text);
    if (version == 0)
        return -1; // a text that does not parse is not stored as version 0
    // Starting from the stored entry keeps its size and date. The name is set so that a blank
    // entry gets one too.
    ptable_entry entry = table.entries[PT_UBOOT];
    copy_text(entry.name, PTABLE_NAMES[PT_UBOOT]);
    entry.version = version;
    return ptable_store_entry(PTABLE_NAMES[PT_UBOOT], entry);
}

int switch_system(unsigned long index, bool env_loaded)
{
    // The index is checked before the environment is read, so a bad index changes nothing.
    if (index >= 3) {
        printf("Unknown fs index, please choose 1 or 2\n");
        return -1;
    }
    ptable table;
    if (flprog_get_part_table(table, env_loaded) != 0) {
        printf("get_env_mtd_table faild!\n");
        return -1;
    }
    char *ker = bank_digit(table.bootcmd, KERNEL_MARKER);
    if (!ker) {
        printf("Can't find kernel partition!\n");
        return -1;
    }
    char *fs = bank_digit(table.bootargs, FILESYS_MARKER);
    if (!fs) {
        // The default text names ubi.mtd=fs1, so the search below finds digit 1.
        copy_text(table.bootargs, DEFAULT_BOOTARGS);
        fs = bank_digit(table.bootargs, FILESYS_MARKER);
        if (!fs) {
            printf("Can't find filesys partition!\n");
            return -1;
        }
    }
    *ker = chosen_bank(*ker, index);
    *fs = chosen_bank(*fs, index);
    // The check runs after the digits are chosen and before anything is stored, so a refusal
    // leaves the environment as it was.
    if (refuses(kernel_partition(*ker), table, "kernel", *ker) ||
        refuses(filesys_partition(*fs), table, "file system", *fs))
        return -1;
    printf("\tFilesys will switch to fs%c after reboot!\n", *fs);
    // No table entries are passed, only the two variables, so both are stored in one write.
    if (store_boot_settings({}, table.bootargs, table.bootcmd) != 0)
        return -1;
    return restart_device();
}

void print_version(bool env_loaded)
{
    printf("Sarnova update version: %s\n", "0.1.0.1");
    print_table(table_style::version, env_loaded);
}

void print_show(bool env_loaded)
{
    printf("Sarnova update version: %s \n", "1.0.1");
    print_table(table_style::show, env_loaded);
    printf("\nMore details:\n");
    printf("Mtd information: ");
    fflush(stdout);
    // A missing MTD list is skipped without a message.
    if (FILE *f = std::fopen(device_path(PATH_PROC_MTD).c_str(), "re")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            std::fwrite(buf, 1, n, stdout);
        std::fclose(f);
    }
    if (hs_printenv() != 0)
        printf("hs_printenv faild!\n");
}
