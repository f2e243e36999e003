// update -u: the image's parts into flash, then the switch to the new
// kernel and file system banks (docs/update.md, "Writing an image").
#pragma once

#include "image.h"
#include "mtd_map.h"
#include "ptable.h"

#include <array>
#include <cstddef>

struct planned_write {
    unsigned slot;      // image slot
    unsigned partition; // table index of the target
    std::string node;   // its fixed device path
};

struct write_plan {
    // In writing order: the kernel and file system banks, then the parts
    // written in place (boot loaders, base parameters, logo) by slot.
    std::array<planned_write, IMAGE_SLOT_COUNT> writes;
    size_t count = 0;
    unsigned kernel_bank = 0;  // table index of the bank written
    unsigned filesys_bank = 0;
    // The command lines that boot the banks written.
    char bootargs[sizeof(ptable::bootargs)] = "";
    char bootcmd[sizeof(ptable::bootcmd)] = "";
};

// Which banks are in use, the command lines that boot the others, and what
// goes where.  Each bank is written where its flipped variable will point.
// 0, or a result code after its message.
int plan_update(const image_header &header, const ptable &table, const mtd_map &map, write_plan &plan);

// The whole update of the opened image (nullptr when it could not be
// opened).  Returns the result code.
int upgrade_firmware(const upgrade_image *image, bool env_loaded);
