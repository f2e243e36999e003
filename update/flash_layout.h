// The device's flash partitions as flash models under the device root
// (docs/flash.md), for host runs of the update tool, its tests, its
// benchmark and the demo.
#pragma once

#include "flash.h"

#include <cstdint>
#include <span>
#include <vector>

struct partition_model {
    unsigned mtd;      // "/dev/mtd<mtd>"
    const char *name;  // as "/proc/mtd" lists it
    flash_info geometry;
};

// The usual NAND chip: 2 KiB pages, 64 spare bytes, 128 KiB erase blocks.
flash_info nand_geometry(uint32_t size);

// The partitions of a device, in the kernel's order: "uboot" (mtd0),
// "env" (mtd1: two 64 KiB blocks, as the boot environment expects),
// "baseparam", "logo", "ker1", "ker2", "fs1", "fs2" (mtd2 to mtd7).
std::vector<partition_model> device_layout(uint32_t kernel_size, uint32_t filesys_size);

// Creates an erased model of each partition and a "/proc/mtd" that lists
// exactly these.  0, or -1 with errno set.
int lay_out_flash(std::span<const partition_model> partitions);
