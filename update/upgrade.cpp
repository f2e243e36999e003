// The order of the writes is what keeps a power cut harmless
// (docs/update.md): the banks not in use are marked unfinished, written and
// verified; the in-place parts follow; one last write of the boot
// environment records both banks and switches to them.
#include "upgrade.h"

#include "banks.h"
#include "device_actions.h"
#include "flash_writers.h"
#include "progress.h"
#include "result.h"
#include "text.h"

#include <cstdio>

namespace {

// What flipping a bank digit says.
struct bank_messages {
    const char *current[2]; // for banks 1 and 2
    const char *unknown;
};
constexpr bank_messages FILESYS_BANK = {{"  current is fs1 \n", "  current is fs2 \n"}, "unknow fs partition!\n"};
constexpr bank_messages KERNEL_BANK = {{"  current is ker1 \n", "  current is ker2 \n"}, "  unknow bootcmd!\n"};

// Flips the bank digit to the other bank.  0, or -1 after the message for
// a digit that names no bank.
int flip_bank(char *digit, const bank_messages &m)
{
    if (*digit != '1' && *digit != '2') {
        printf("%s", m.unknown);
        return -1;
    }
    printf("%s", m.current[*digit - '1']);
    *digit = other_bank(*digit);
    return 0;
}

// The in-place parts: written when the image carries one for the same
// hardware variant (byte c of the version) that is newer, or different.
enum class newer_rule { at_least, strictly, differs };
struct in_place_rule {
    unsigned slot;
    unsigned partition;
    newer_rule rule;
};
constexpr in_place_rule IN_PLACE[] = {
    {SLOT_BLD, PT_UBOOT, newer_rule::at_least},
    {SLOT_PARAM, PT_BASEPARAM, newer_rule::differs},
    {SLOT_JPG, PT_LOGO, newer_rule::differs},
    {SLOT_BLD2, PT_UBOOT, newer_rule::strictly},
};

bool wanted(const image_part &part, const ptable_entry &installed, newer_rule rule)
{
    if (!part_present(part) || version_byte(part.version, 2) != version_byte(installed.version, 2))
        return false;
    switch (rule) {
    case newer_rule::at_least:
        return installed.version <= part.version;
    case newer_rule::strictly:
        return installed.version < part.version;
    case newer_rule::differs:
        return installed.version != part.version;
    }
    return false;
}

int add_write(write_plan &plan, const mtd_map &map, unsigned slot, unsigned partition)
{
    const std::string &node = map[partition].node;
    if (node.empty()) {
        printf("no MTD partition \"%s\" in /proc/mtd\n", PTABLE_NAMES[partition]);
        return -1;
    }
    plan.writes[plan.count++] = {slot, partition, node};
    return 0;
}

bool is_bank(unsigned slot)
{
    return slot == SLOT_KER || slot == SLOT_FS;
}

bool is_boot_loader(unsigned slot)
{
    return slot == SLOT_BLD || slot == SLOT_BLD2;
}

ptable_entry entry_for(unsigned partition, const image_part &part)
{
    ptable_entry entry{};
    copy_text(entry.name, PTABLE_NAMES[partition]);
    entry.size = part.size;
    entry.version = part.version;
    entry.date = part.date;
    return entry;
}

void print_planned(const planned_write &w, const image_part &part)
{
    printf("Update %s partition:\n", PTABLE_NAMES[w.partition]);
    printf("dev \t    = %s\n", w.node.c_str());
    printf("offset   = 0x%08X\n", part.offset);
    printf("size\t    = 0x%08X (%u K)\n", part.size, part.size / 1024);
    printf("addr\t    = 0x%08X\n", part.addr);
    printf("flag\t    = 0x%08X\n", part.flag);
    printf("date\t    = %u/%u/%u\n", date_year(part.date), date_month(part.date), date_day(part.date));
    printf("version = %u.%u.%u.%u\n", version_byte(part.version, 0), version_byte(part.version, 1),
           version_byte(part.version, 2), version_byte(part.version, 3));
}

void clean_memory()
{
    if (free_page_cache() != 0)
        printf("clean memory error!\n");
}

// The result code of a failed write of slot.
int write_failure(unsigned slot)
{
    switch (slot) {
    case SLOT_BLD:
    case SLOT_BLD2:
        return UPDATE_BLD_FAILED;
    case SLOT_KER:
        return UPDATE_KERNEL_FAILED;
    case SLOT_FS:
        return UPDATE_FILESYS_FAILED;
    default:
        printf("nand_flash_write_file unkown parttition faild!\n");
        return UPDATE_FAILED;
    }
}

// A part written in place is recorded in its table entry at once.
int record_in_place(const planned_write &w, const image_part &part, bool env_loaded)
{
    bool bld = is_boot_loader(w.slot);
    ptable table;
    if (flprog_get_part_table(table, env_loaded) != 0) {
        printf(bld ? "flprog_get_part_table faild!\n" : "get_env_mtd_table faild!\n");
        return -1;
    }
    if (ptable_store_entry(PTABLE_NAMES[w.partition], entry_for(w.partition, part)) != 0) {
        printf(bld ? "flprog_set_part_table faild!\n" : "set_env_partition faild!\n");
        return -1;
    }
    sync_file_systems();
    return 0;
}

int write_planned(const upgrade_image &image, const planned_write &w, bool env_loaded)
{
    const image_part &part = image.header.parts[w.slot];
    print_planned(w, part);
    progress_part(IMAGE_SLOTS[w.slot].name);
    clean_memory();
    int rc = (is_boot_loader(w.slot) ? bld_write_part : nand_write_part)(image.fd.get(), part, w.node.c_str(), progress_bytes);
    clean_memory();
    if (rc == 0 && !is_bank(w.slot))
        rc = record_in_place(w, part, env_loaded);
    progress_part_done(part.size);
    return rc == 0 ? 0 : write_failure(w.slot);
}

} // namespace

int plan_update(const image_header &header, const ptable &table, const mtd_map &map, write_plan &plan)
{
    plan = {};
    copy_text(plan.bootargs, table.bootargs);
    copy_text(plan.bootcmd, table.bootcmd);
    char *fs = bank_digit(plan.bootargs, FILESYS_MARKER);
    if (!fs) {
        printf("cmdline: %s \n", plan.bootargs);
        printf("bootargs not find fs, maybe NFS!\n");
        return UPDATE_PTB_FAILED;
    }
    if (flip_bank(fs, FILESYS_BANK) != 0)
        return UPDATE_PTB_FAILED;
    char *ker = bank_digit(plan.bootcmd, KERNEL_MARKER);
    if (!ker) {
        printf(" bootcmd is null!\n");
        return UPDATE_PTB_FAILED;
    }
    if (flip_bank(ker, KERNEL_BANK) != 0)
        return UPDATE_PTB_FAILED;
    if (!part_present(header.parts[SLOT_FS])) {
        printf("No filesys image!\n");
        return UPDATE_FILESYS_FAILED;
    }
    if (!part_present(header.parts[SLOT_KER])) {
        printf("No filesys image!\n");
        return UPDATE_KERNEL_FAILED;
    }
    // Each bank goes where its flipped variable points, so the kernel and
    // the file system booted next are the ones written, whatever pair was
    // in use.
    plan.kernel_bank = static_cast<unsigned>(kernel_partition(*ker));
    plan.filesys_bank = static_cast<unsigned>(filesys_partition(*fs));
    if (add_write(plan, map, SLOT_KER, plan.kernel_bank) != 0 || add_write(plan, map, SLOT_FS, plan.filesys_bank) != 0)
        return UPDATE_PTB_FAILED;
    for (const in_place_rule &r : IN_PLACE) {
        if (wanted(header.parts[r.slot], table.entries[r.partition], r.rule) &&
            add_write(plan, map, r.slot, r.partition) != 0)
            return UPDATE_PTB_FAILED;
    }
    return 0;
}

int upgrade_firmware(const upgrade_image *image, bool env_loaded)
{
    if (!image) {
        printf("image_get_header_info faild!\n");
        return UPDATE_FAILED;
    }
    const image_header &header = image->header;
    printf("Get old ptb information!\n");
    ptable table;
    if (flprog_get_part_table(table, env_loaded) != 0) {
        printf("flprog_get_part_table faild!\n");
        return UPDATE_PTB_FAILED;
    }
    printf("Verify image %s \n", image->path.c_str());
    if (check_img_crc(*image) != 0) {
        printf("Verify update firmware faild!\n");
        return UPDATE_VERIFY_FAILED;
    }
    printf("Get mtd device information!\n");
    mtd_map map;
    if (get_mtd_info(map) != 0) {
        printf("get_mtd_info faild!\n");
        return UPDATE_PTB_FAILED;
    }
    write_plan plan;
    if (int rc = plan_update(header, table, map, plan))
        return rc;
    uint64_t total = 0;
    for (size_t i = 0; i < plan.count; i++)
        total += header.parts[plan.writes[i].slot].size;
    progress_plan(total);

    // Before a bank is erased its entry says it is unfinished, so that a
    // manual switch will not boot a half-written bank.
    ptable_entry kernel = table.entries[plan.kernel_bank], filesys = table.entries[plan.filesys_bank];
    copy_text(kernel.name, PTABLE_NAMES[plan.kernel_bank]);
    copy_text(filesys.name, PTABLE_NAMES[plan.filesys_bank]);
    kernel.size = filesys.size = 0;
    const table_change unfinished[] = {{plan.kernel_bank, kernel}, {plan.filesys_bank, filesys}};
    if (store_boot_settings(unfinished, nullptr, nullptr) != 0) {
        printf("flprog_set_part_table faild!\n");
        return UPDATE_PTB_FAILED;
    }
    for (size_t i = 0; i < plan.count; i++) {
        if (int rc = write_planned(*image, plan.writes[i], env_loaded))
            return rc;
    }

    // One write records both banks and boots them: all of it or none.
    progress_switching();
    const table_change written[] = {
        {plan.kernel_bank, entry_for(plan.kernel_bank, header.parts[SLOT_KER])},
        {plan.filesys_bank, entry_for(plan.filesys_bank, header.parts[SLOT_FS])},
    };
    if (store_boot_settings(written, plan.bootargs, plan.bootcmd) != 0) {
        printf("set_env_cmdline faild!\n");
        return UPDATE_PTB_FAILED;
    }
    sync_file_systems();
    printf("Update Success:\n");
    return UPDATE_OK;
}
