// Whether an image fits this device: the boot loader's platform, and which
// firmware lines may follow which, for OEM devices in particular.
#pragma once

#include "image.h"

#include <cstdint>

inline constexpr const char PATH_SPECIAL_OEM[] = "/opt/app/bin/special_oem.cfg";
// Left for the recorder after a move from a 7.x to an 8.x or later firmware.
inline constexpr const char PATH_UPDB_MARKER[] = "/mnt/nand/updb.cfg";

// What the device says about itself.
struct compat_facts {
    uint32_t installed_fs_version; // of the bank in use
    bool oem;                      // PATH_OEM_DB exists
    bool special;                  // PATH_SPECIAL_OEM exists
    int board_soc;                 // read_board_value_soc()
    int board_i2c;                 // read_board_value_i2c()
};

struct compat_verdict {
    bool accept;
    bool mark_upgrade; // create PATH_UPDB_MARKER
    char message[96];  // why not, when refused
};

// The new image's boot loader (either variant) is for the installed one's platform.
bool platform_matches(const image_header &header, uint32_t installed_bld_version);

// The firmware line rules.
compat_verdict compat_decide(const image_header &header, const compat_facts &facts);

// The whole check on the image's header, with its messages: 0 when the
// image fits, UPDATE_FIRMWARE_MISMATCH when not.  env_loaded tells whether
// the boot environment (and so the installed partition table) could be read.
int check_firmware(const image_header &header, bool env_loaded);
