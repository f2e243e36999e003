/*
 * Builds the device's partition list and creates a flash model for each. Use device_layout for the
 * list, then lay_out_flash to create the models.
 */
#include "flash_layout.h"

#include "flash_model.h"
#include "paths.h"

#include <cstdio>

namespace {

constexpr uint32_t KIB = 1024;
constexpr uint32_t ENV_BLOCK = 64 * KIB;

} // namespace

flash_info nand_geometry(uint32_t size)
{
    return {FLASH_NAND, size, 128 * KIB, 2048, 64};
}

std::vector<partition_model> device_layout(uint32_t kernel_size, uint32_t filesys_size)
{
    return {
        {0, "uboot", nand_geometry(1024 * KIB)},
        {1, "env", {FLASH_NAND, 2 * ENV_BLOCK, ENV_BLOCK, 2048, 64}},
        {2, "baseparam", nand_geometry(1024 * KIB)},
        {3, "logo", nand_geometry(1024 * KIB)},
        {4, "ker1", nand_geometry(kernel_size)},
        {5, "ker2", nand_geometry(kernel_size)},
        {6, "fs1", nand_geometry(filesys_size)},
        {7, "fs2", nand_geometry(filesys_size)},
    };
}

int lay_out_flash(std::span<const partition_model> partitions)
{
    std::string table = device_path("/proc/mtd");
    // The old listing is removed first, so it ends with exactly these partitions.
    std::remove(table.c_str());
    make_parent_folders(device_path("/dev/mtd0"));
    for (const partition_model &p : partitions) {
        if (flash_model_add_partition(p.mtd, p.name, p.geometry) != 0)
            return -1;
    }
    return 0;
}
