/*
 * Decides whether an image may be installed on this device. check_firmware reads the installed
 * partition table, checks the boot loader's platform byte, then gathers the device facts (the
 * firmware line in use, the two OEM marker files, two board values) into compat_facts for
 * compat_decide. compat_decide holds only the rules, so it can be tested without a device; its
 * checks run in order and the first that matches decides.
 */
#include "compat.h"

#include "board_id.h"
#include "paths.h"
#include "ptable.h"
#include "result.h"
#include "unique_fd.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A firmware version is the file system entry's b.c.d.
struct firmware_version {
    unsigned major, minor, patch;
};

firmware_version firmware_of(uint32_t version)
{
    return {version_byte(version, 1), version_byte(version, 2), version_byte(version, 3)};
}

compat_verdict verdict(bool accept, const char *message = "", bool mark_upgrade = false)
{
    compat_verdict v{accept, mark_upgrade, {}};
    // The message is copied with truncation to fit the 96-byte field, always NUL-terminated.
    snprintf(v.message, sizeof v.message, "%s", message);
    return v;
}

bool exists(const char *fixed)
{
    struct stat st;
    return stat(device_path(fixed).c_str(), &st) == 0;
}

// "touch": creates the file or just updates its times.
void touch(const char *fixed)
{
    std::string path = device_path(fixed);
    unique_fd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    // A failure here is only printed: the check has already passed and still returns 0.
    if (!fd || futimens(fd.get(), nullptr) != 0)
        perror(path.c_str());
}

// Refusal messages are whole lines on the terminal, with or without their
// own newline.
void say(const char *message)
{
    size_t n = strlen(message);
    // An empty message prints a bare newline.
    printf("%s%s", message, n && message[n - 1] == '\n' ? "" : "\n");
}

} // namespace

bool platform_matches(const image_header &header, uint32_t installed_bld_version)
{
    unsigned platform = version_byte(installed_bld_version, 0);
    return platform == version_byte(header.parts[SLOT_BLD].version, 0) ||
           platform == version_byte(header.parts[SLOT_BLD2].version, 0);
}

compat_verdict compat_decide(const image_header &header, const compat_facts &facts)
{
    firmware_version next = firmware_of(header.parts[SLOT_FS].version);
    unsigned M = next.major, m = next.minor, p = next.patch;
    unsigned C = firmware_of(facts.installed_fs_version).major;

    if (M < 8 && C < 8 && facts.oem) {
        if (m == 0 && facts.special)
            return verdict(false, "OEM special do not support update 7.0.x ");
        return verdict(true);
    }
    // Order matters: with M=9, C=7 on a plain OEM device this rule refuses first, so the 8.x to
    // 9.x rule is reached only when C is 8.
    if (M >= 8 && C < 8 && facts.oem)
        return facts.special ? verdict(true) : verdict(false, "OEM do not support update 7.x to 8.x ");
    if (M < 8 && C >= 8 && facts.oem)
        return verdict(false, "OEM do not support update 8.x to 7.x ");
    if (M >= 9 && C < 9 && facts.oem)
        return facts.special ? verdict(true) : verdict(false, "OEM do not support update 8.x to 9.x ");

    // These rules hold for every device, OEM or not; a board_soc of 0x4D is exempt from this one.
    if (M < 8 && p < 9 && facts.board_soc != 0x4D)
        return verdict(false, "OEM do not support update < 7.x.9 ");
    if (M < 9 && C >= 9)
        return verdict(false, "do not support back to < 9.0.1 form 9.0.x. ");
    if (M < 8 && p < 10 && (facts.board_i2c == 0x44 || facts.board_i2c == 0xE3)) {
        compat_verdict v = verdict(false);
        snprintf(v.message, sizeof v.message, "do not support update < 8.x.10 0x%x\n", facts.board_i2c);
        return v;
    }
    // Marks a move across the 8 line, e.g. C=7 to M=8, only once it is accepted.
    return verdict(true, "", M >= 8 && C < 8);
}

int check_firmware(const image_header &header, bool env_loaded)
{
    ptable table;
    // An environment that was not loaded usually ends here, as a mismatch.
    if (flprog_get_part_table(table, env_loaded) != 0) {
        printf("flprog_get_part_table faild!\n");
        return UPDATE_FIRMWARE_MISMATCH;
    }
    firmware_version next = firmware_of(header.parts[SLOT_FS].version);
    printf("version = %u.%u.%u\n", next.major, next.minor, next.patch);

    if (!platform_matches(header, table.entries[PT_UBOOT].version)) {
        say("platform dismatch !");
        return UPDATE_FIRMWARE_MISMATCH;
    }
    compat_facts facts{ptable_fs_in_use(table).version, exists(PATH_OEM_DB), exists(PATH_SPECIAL_OEM),
                       read_board_value_soc(), read_board_value_i2c()};
    compat_verdict v = compat_decide(header, facts);
    if (!v.accept) {
        say(v.message);
        return UPDATE_FIRMWARE_MISMATCH;
    }
    if (v.mark_upgrade)
        touch(PATH_UPDB_MARKER);
    return 0;
}
