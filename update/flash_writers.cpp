#include "flash_writers.h"

#include "device_actions.h"
#include "flash.h"
#include "paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>
#include <zlib.h>

namespace {

struct nand_geometry {
    uint32_t oob_size;
    uint32_t page_size;
};
constexpr nand_geometry NAND_GEOMETRIES[] = {{16, 512}, {8, 256}, {64, 2048}, {60, 2048}};

// The boot loader goes to flash in pieces of about this size.
constexpr uint32_t BLD_PIECE = 10240;

uint32_t round_up(uint32_t n, uint32_t unit)
{
    return (n + unit - 1) / unit * unit;
}

// A buffer for one piece of flash, without throwing.
std::unique_ptr<uint8_t[]> piece_buffer(uint32_t size)
{
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
    if (!buffer)
        printf("out of memory for a %u-byte buffer\n", size);
    return buffer;
}

// Reads exactly length bytes of the image at offset.  The count read, or
// what pread last returned (0 at the end of the file, -1 on an error).
ssize_t read_image(int fd, uint64_t offset, uint8_t *buf, size_t length)
{
    size_t done = 0;
    while (done < length) {
        ssize_t n = pread(fd, buf + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

uint32_t crc_start()
{
    return static_cast<uint32_t>(crc32(0, Z_NULL, 0));
}

uint32_t crc_add(uint32_t crc, const uint8_t *data, uint32_t length)
{
    return static_cast<uint32_t>(crc32(crc, data, length));
}

// The CRC of what reached the flash must be the entry's.
int check_written_crc(const image_part &part, uint32_t crc)
{
    if (crc == part.crc)
        return 0;
    printf("image_crc 0x%08x differs from the image's 0x%08x\n", crc, part.crc);
    return -1;
}

int close_device(flash_handle &dev, const char *node)
{
    if (flash_close(dev) == 0)
        return 0;
    perror(node);
    return -1;
}

// The whole partition erased, bad blocks left alone.
int erase_partition(flash_device &dev, const flash_info &info, const char *node)
{
#ifdef NVR_DEVICE_BUILD
    (void)dev;
    (void)info;
    const char *const argv[] = {"/usr/sbin/flash_eraseall", node, nullptr};
    return run_program(argv);
#else
    // A host build writes flash models only (flash_open refuses anything
    // else) and has no flash_eraseall: each good block is erased, as the
    // tool does.
    (void)node;
    for (uint32_t block = 0; block < info.size; block += info.erase_size) {
        int bad = flash_block_is_bad(dev, block);
        if (bad < 0 || (bad == 0 && flash_erase(dev, block, info.erase_size) != 0))
            return -1;
    }
    return 0;
#endif
}

} // namespace

bool nand_geometry_known(uint32_t page_size, uint32_t oob_size)
{
    return std::any_of(std::begin(NAND_GEOMETRIES), std::end(NAND_GEOMETRIES),
                       [&](const nand_geometry &g) { return g.page_size == page_size && g.oob_size == oob_size; });
}

// The NAND writer programs and reads back one erase block at a time: the
// same pages as page by page, in one call each way.  A block whose data
// reads back wrong is marked bad and the same data goes to the next good
// block.
int nand_write_part(int image_fd, const image_part &part, const char *node, write_progress progress)
{
    flash_handle dev = flash_open(device_path(node), flash_mode::read_write);
    if (!dev) {
        perror("open flash");
        return -1;
    }
    flash_info info;
    if (flash_get_info(*dev, info) != 0) {
        perror("MEMGETINFO");
        return -1;
    }
    if (!nand_geometry_known(info.page_size, info.oob_size) || info.erase_size % info.page_size != 0) {
        printf("Unknown flash (not normal NAND)\n");
        return -1;
    }
    if ((static_cast<uint64_t>(part.size) + info.page_size - 1) / info.page_size * info.page_size > info.size) {
        printf("Image %u bytes, NAND page %u bytes, OOB area %u bytes, device size %u bytes\n", part.size,
               info.page_size, info.oob_size, info.size);
        printf("Input file does not fit into device\n");
        return -1;
    }
    std::unique_ptr<uint8_t[]> data = piece_buffer(info.erase_size), back = piece_buffer(info.erase_size);
    if (!data || !back)
        return -1;
    if (erase_partition(*dev, info, node) != 0) {
        printf("Fail on erase mtd device!\n");
        return -1;
    }
    uint32_t done = 0, crc = crc_start();
    for (uint32_t block = 0; done < part.size && block < info.size; block += info.erase_size) {
        int bad = flash_block_is_bad(*dev, block);
        if (bad < 0) {
            perror("ioctl(MEMGETBADBLOCK)");
            break;
        }
        if (bad) {
            fprintf(stderr, "Bad block at %x, %u block(s) from %x will be skipped\n", block, 1u, block);
            continue;
        }
        uint32_t length = std::min(info.erase_size, part.size - done);
        uint32_t pages = round_up(length, info.page_size);
        ssize_t got = read_image(image_fd, static_cast<uint64_t>(part.offset) + done, data.get(), length);
        if (got != static_cast<ssize_t>(length)) {
            if (got == 0)
                printf("read file return 0 size!\n");
            else
                perror("File I/O error on input file");
            break;
        }
        std::memset(data.get() + length, 0xFF, pages - length);
        if (flash_write(*dev, block, {data.get(), pages}) != static_cast<ssize_t>(pages)) {
            perror("pwrite");
            break;
        }
        if (flash_read(*dev, block, {back.get(), pages}) != static_cast<ssize_t>(pages)) {
            perror("pread");
            break;
        }
        if (std::memcmp(data.get(), back.get(), length) != 0) {
            if (flash_mark_bad(*dev, block) != 0) {
                perror("ioctl(MEMSETBADBLOCK)");
                break;
            }
            continue;
        }
        crc = crc_add(crc, back.get(), length);
        done += length;
        if (progress)
            progress(done);
    }
    if (done < part.size) {
        printf("Data was only partially written due to error\n");
        return -1;
    }
    printf("image_length = 0x%08x\n", part.size);
    printf("image_crc = 0x%08x\n", crc);
    if (close_device(dev, node) != 0)
        return -1;
    return check_written_crc(part, crc);
}

namespace {

enum class compare_result { same, different, image_error, flash_error };

// Compares the part with the start of the flash, piece by piece, and
// computes the CRC of what the flash holds.  failed_count gets what the
// failing read returned.
compare_result compare_with_flash(flash_device &dev, int image_fd, const image_part &part, uint32_t piece,
                                  uint8_t *data, uint8_t *back, uint32_t &crc, ssize_t &failed_count)
{
    crc = crc_start();
    bool same = true;
    for (uint32_t pos = 0; pos < part.size; pos += piece) {
        uint32_t length = std::min(piece, part.size - pos);
        failed_count = read_image(image_fd, static_cast<uint64_t>(part.offset) + pos, data, length);
        if (failed_count != static_cast<ssize_t>(length))
            return compare_result::image_error;
        failed_count = flash_read(dev, pos, {back, length});
        if (failed_count != static_cast<ssize_t>(length))
            return compare_result::flash_error;
        same = same && std::memcmp(data, back, length) == 0;
        crc = crc_add(crc, back, length);
    }
    return same ? compare_result::same : compare_result::different;
}

} // namespace

// The boot loader is written in place: a power cut while its blocks are
// erased or programmed leaves a device that cannot start (docs/update.md).
// So it is not rewritten when the partition already holds the same bytes.
int bld_write_part(int image_fd, const image_part &part, const char *node, write_progress progress)
{
    flash_handle dev = flash_open(device_path(node), flash_mode::read_write_sync);
    flash_info info;
    if (!dev || flash_get_info(*dev, info) != 0 || info.erase_size == 0 || info.page_size == 0) {
        printf("This doesn't seem to be a valid MTD flash device! \n");
        return -1;
    }
    if (part.size > info.size) {
        printf("The image length > mtd size ! ");
        return -1;
    }
    // Pieces and the programmed length are whole pages; the pad is 0xFF.
    uint32_t piece = std::max(info.page_size, BLD_PIECE / info.page_size * info.page_size);
    std::unique_ptr<uint8_t[]> data = piece_buffer(piece), back = piece_buffer(piece);
    if (!data || !back)
        return -1;
    uint32_t crc = 0;
    ssize_t count = 0;
    if (compare_with_flash(*dev, image_fd, part, piece, data.get(), back.get(), crc, count) == compare_result::same) {
        printf("The boot loader partition already holds this image: not rewritten\n");
        if (progress)
            progress(part.size);
        return close_device(dev, node);
    }
    uint32_t erase_end = round_up(part.size, info.erase_size);
    if (flash_erase(*dev, 0, erase_end) != 0) {
        printf("Fail erasing blocks from 0x%.8x-0x%.8x on %s \n", 0u, erase_end, node);
        return -1;
    }
    uint32_t written = 0;
    for (; written < part.size; written += piece) {
        uint32_t length = std::min(piece, part.size - written);
        uint32_t pages = round_up(length, info.page_size);
        count = read_image(image_fd, static_cast<uint64_t>(part.offset) + written, data.get(), length);
        if (count != static_cast<ssize_t>(length)) {
            printf("Read image count error, result = [0x%zx] ! \n", static_cast<size_t>(count));
            break;
        }
        std::memset(data.get() + length, 0xFF, pages - length);
        count = flash_write(*dev, written, {data.get(), pages});
        if (count != static_cast<ssize_t>(pages)) {
            printf("Write image count error, reault = [0x%zx] ! \n", static_cast<size_t>(count));
            break;
        }
        if (progress)
            progress(written + length);
    }
    if (written < part.size) {
        printf("Data was only partially written due to error\n");
        return -1;
    }
    switch (compare_with_flash(*dev, image_fd, part, piece, data.get(), back.get(), crc, count)) {
    case compare_result::same:
        break;
    case compare_result::image_error:
        printf(" Verify that flash, read image count error, result = [0x%zx] ! \n", static_cast<size_t>(count));
        printf("Data was only partially written due to error\n");
        return -1;
    case compare_result::flash_error:
        printf(" Verify that flash, write image count error, result = [0x%zx] ! \n", static_cast<size_t>(count));
        printf("Data was only partially written due to error\n");
        return -1;
    case compare_result::different:
        printf("File does not seem to match flash data. ");
        return -1;
    }
    if (close_device(dev, node) != 0)
        return -1;
    return check_written_crc(part, crc);
}
