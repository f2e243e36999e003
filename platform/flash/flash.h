// Flash access shared by the boot environment store and the firmware update
// tool.
//
// One small interface over two implementations: the Linux MTD character
// devices of the device, and a file-backed model of a flash chip for host
// builds and tests (docs/flash.md).  flash_open takes the model when the path
// names a regular file and the MTD device otherwise.  Callers pass host paths,
// already resolved with device_path().  Every call reports -1 with errno set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <sys/types.h>

// Flash types use the kernel's MTD numbers, so a message can show the number
// the device reported.
inline constexpr uint8_t FLASH_NOR = 3;
inline constexpr uint8_t FLASH_NAND = 4;

struct flash_info {
    uint8_t type;        // FLASH_NOR, FLASH_NAND or another MTD type number
    uint32_t size;       // bytes
    uint32_t erase_size; // bytes in one erase block
    uint32_t page_size;  // smallest programmable unit (1 on NOR)
    uint32_t oob_size;   // spare bytes per page (NAND)
};

struct flash_device;
struct flash_closer {
    void operator()(flash_device *dev) const;
};
// Owns one open flash device; closing ignores errors (see flash_close).
using flash_handle = std::unique_ptr<flash_device, flash_closer>;

enum class flash_mode { read_only, read_write, read_write_sync };

// Opens the device or the model at path; empty with errno set on failure.
flash_handle flash_open(const std::string &path, flash_mode mode);
// Closes now and reports the close error that a plain release would lose.
int flash_close(flash_handle &dev);

int flash_get_info(flash_device &dev, flash_info &out);
// Bytes read (fewer at the end of the device), or -1.
ssize_t flash_read(flash_device &dev, uint32_t offset, std::span<uint8_t> out);
// Bytes written, or -1.  Programming only clears bits: erase first.
ssize_t flash_write(flash_device &dev, uint32_t offset, std::span<const uint8_t> data);
// offset and length are whole erase blocks.
int flash_erase(flash_device &dev, uint32_t offset, uint32_t length);
int flash_lock(flash_device &dev, uint32_t offset, uint32_t length);
int flash_unlock(flash_device &dev, uint32_t offset, uint32_t length);
// 1 when the erase block holding offset is bad, 0 when good, -1 on failure.
int flash_block_is_bad(flash_device &dev, uint32_t offset);
int flash_mark_bad(flash_device &dev, uint32_t offset);
