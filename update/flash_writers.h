// Writing one image part into one flash partition, over platform/flash
// (MTD devices on the device, flash models on a host).
//
// The NAND writer serves the kernel and file system banks, the base
// parameters and the logo: it erases the whole partition, then programs the
// part page by page, skipping bad blocks and reading back what it wrote; a
// block that reads back wrong is marked bad and its data goes to the next
// good block.  The boot loader writer erases and programs the boot
// loader's partition from its start, without bad-block handling, and
// compares the whole part afterwards.
//
// Both report the CRC-32 of the bytes that reached the flash, as read back,
// and fail unless it is the entry's CRC: an image changed under the tool
// after its check is not installed.
#pragma once

#include "image.h"

#include <cstdint>

// Told the bytes of the part written so far (for the progress file).
using write_progress = void (*)(uint64_t bytes_done);

// node is the partition's fixed device path ("/dev/mtd5").  0, or -1 after
// a message.
int nand_write_part(int image_fd, const image_part &part, const char *node, write_progress progress);
int bld_write_part(int image_fd, const image_part &part, const char *node, write_progress progress);

// The NAND geometries the writer knows (page size and spare bytes).
bool nand_geometry_known(uint32_t page_size, uint32_t oob_size);
