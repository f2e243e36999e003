#include "env_flash.h"

#include "bootenv.h"
#include "flash.h"
#include "paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

env_lock::~env_lock()
{
    if (fd >= 0)
        close(fd);
}

int env_lock_devices(env_lock &lock, int operation)
{
    for (const env_copy_place &place : ENV_COPIES) {
        struct stat st;
        if (stat(device_path(place.device).c_str(), &st) < 0) {
            std::fprintf(stderr, "Cannot access MTD device %s: %s\n", place.device, std::strerror(errno));
            return -1;
        }
    }
    // Both copies share one device; its node carries the lock.
    const char *device = ENV_COPIES[0].device;
    lock.fd = open(device_path(device).c_str(), O_RDONLY | O_CLOEXEC);
    if (lock.fd < 0) {
        std::fprintf(stderr, "Can't open %s: %s\n", device, std::strerror(errno));
        return -1;
    }
    int rc;
    while ((rc = flock(lock.fd, operation)) < 0 && errno == EINTR) {
    }
    if (rc < 0) {
        std::fprintf(stderr, "Can't lock %s: %s\n", device, std::strerror(errno));
        return -1;
    }
    return 0;
}

static uint8_t *image_bytes(env_image &image)
{
    return reinterpret_cast<uint8_t *>(&image);
}

static uint32_t image_crc(env_image &image)
{
    return static_cast<uint32_t>(crc32(0, image_bytes(image) + sizeof image.crc, ENV_COPY_SIZE - sizeof image.crc));
}

static bool crc_matches(env_image &image)
{
    uint32_t stored = static_cast<uint32_t>(image.crc[0]) | static_cast<uint32_t>(image.crc[1]) << 8 |
                      static_cast<uint32_t>(image.crc[2]) << 16 | static_cast<uint32_t>(image.crc[3]) << 24;
    return stored == image_crc(image);
}

static void seal(env_image &image)
{
    uint32_t crc = image_crc(image);
    for (int i = 0; i < 4; i++)
        image.crc[i] = static_cast<uint8_t>(crc >> (8 * i));
}

static bool geometry_of(flash_device &dev, flash_info &info)
{
    if (flash_get_info(dev, info) < 0) {
        std::perror("Cannot get MTD information");
        return false;
    }
    return true;
}

// 1 when the erase block at pos is to be skipped (a bad block on NAND), 0
// when it is usable, -1 when the query fails.
static int skip_block(flash_device &dev, const flash_info &info, uint32_t pos)
{
    if (info.type != FLASH_NAND)
        return 0;
    int bad = flash_block_is_bad(dev, pos - pos % info.erase_size);
    if (bad < 0)
        std::perror("Cannot read bad block mark");
    return bad;
}

// Reads the copy block by block, stepping over bad blocks while what is
// left still fits in the copy's range.
static int read_range(flash_device &dev, const flash_info &info, const env_copy_place &place, uint8_t *out)
{
    uint32_t pos = place.offset, end = place.offset + place.size;
    uint32_t done = 0;
    while (done < place.size) {
        int skip = skip_block(dev, info, pos);
        if (skip < 0)
            return -1;
        if (skip) {
            pos += info.erase_size - pos % info.erase_size;
            if (pos > end || end - pos < place.size - done) {
                std::fputs("Too few good blocks within range\n", stderr);
                return -1;
            }
            continue;
        }
        uint32_t chunk = std::min(info.erase_size - pos % info.erase_size, place.size - done);
        if (flash_read(dev, pos, std::span<uint8_t>(out + done, chunk)) != static_cast<ssize_t>(chunk)) {
            std::fprintf(stderr, "Read error on %s: %s\n", place.device, std::strerror(errno));
            return -1;
        }
        pos += chunk;
        done += chunk;
    }
    return 0;
}

static int read_copy(int index, env_image &image, uint8_t &type)
{
    const env_copy_place &place = ENV_COPIES[index];
    flash_handle dev = flash_open(device_path(place.device), flash_mode::read_only);
    if (!dev) {
        std::fprintf(stderr, "Can't open %s: %s\n", place.device, std::strerror(errno));
        return -1;
    }
    flash_info info;
    if (!geometry_of(*dev, info))
        return -1;
    if (info.type != FLASH_NOR && info.type != FLASH_NAND) {
        std::fprintf(stderr, "Unsupported flash type %u\n", info.type);
        return -1;
    }
    type = info.type;
    if (read_range(*dev, info, place, image_bytes(image)) < 0)
        return -1;
    if (flash_close(dev) < 0) {
        std::fprintf(stderr, "I/O error on %s: %s\n", place.device, std::strerror(errno));
        return -1;
    }
    return 0;
}

// Which copy to use when valid says which have a good CRC: the newer of two
// good ones by their counters, where 0 follows 0xFF; -1 for none.
static int choose_copy(const bool (&valid)[2], uint8_t counter0, uint8_t counter1)
{
    if (valid[0] != valid[1])
        return valid[0] ? 0 : 1;
    if (!valid[0])
        return -1;
    return (counter0 == 0xFF && counter1 == 0) || counter0 < counter1 ? 1 : 0;
}

int env_load(std::unique_ptr<env_image> &image, int &copy)
{
    std::unique_ptr<env_image> images[2];
    bool readable[2] = {}, valid[2] = {};
    uint8_t types[2] = {};
    for (int i = 0; i < 2; i++) {
        images[i].reset(new (std::nothrow) env_image);
        if (!images[i]) {
            std::fprintf(stderr, "Not enough memory for environment (%ld bytes)\n", static_cast<long>(ENV_COPY_SIZE));
            return -1;
        }
        // A copy that cannot be read counts as a copy with a bad CRC, so
        // that one bad block does not take the other, good copy away too.
        readable[i] = read_copy(i, *images[i], types[i]) == 0;
        valid[i] = readable[i] && crc_matches(*images[i]);
    }
    if (readable[0] && readable[1] && types[0] != types[1]) {
        std::fputs("Incompatible flash types!\n", stderr);
        return -1;
    }
    int chosen = choose_copy(valid, images[0]->counter, images[1]->counter);
    if (chosen < 0) {
        // The default is only for flash that was read and found corrupt: a
        // copy that could not be read may hold the real environment, and the
        // next set would overwrite it with the default.
        if (!readable[0] || !readable[1])
            return -1;
        std::fputs("Warning: Bad CRC, using default environment\n", stderr);
        std::memcpy(images[0]->data, ENV_DEFAULT, sizeof ENV_DEFAULT);
        chosen = 0;
    }
    image = std::move(images[chosen]);
    copy = chosen;
    return 0;
}

// Erases and programs the copy block by block, stepping over bad blocks
// while the rest still fits in the copy's range.
static int write_copy(flash_device &dev, int index, env_image &image)
{
    const env_copy_place &place = ENV_COPIES[index];
    flash_info info;
    if (!geometry_of(dev, info))
        return -1;
    // An erase block larger than a copy, or one that straddles its edge,
    // would take part of the other copy with it.
    if (info.erase_size == 0 || place.offset % info.erase_size || place.size % info.erase_size) {
        std::fprintf(stderr, "Erase size 0x%x of %s does not fit the environment copies\n", info.erase_size,
                     place.device);
        return -1;
    }
    const uint8_t *bytes = image_bytes(image);
    uint32_t pos = place.offset, end = place.offset + place.size;
    uint32_t done = 0;
    while (done < place.size) {
        if (end - pos < place.size - done) {
            std::fputs("End of range reached, aborting\n", stderr);
            return -1;
        }
        int skip = skip_block(dev, info, pos);
        if (skip < 0)
            return -1;
        if (skip) {
            pos += info.erase_size;
            continue;
        }
        flash_unlock(dev, pos, info.erase_size);
        if (flash_erase(dev, pos, info.erase_size) < 0) {
            std::fprintf(stderr, "MTD erase error on %s: %s\n", place.device, std::strerror(errno));
            return -1;
        }
        std::span<const uint8_t> block(bytes + done, info.erase_size);
        if (flash_write(dev, pos, block) != static_cast<ssize_t>(block.size())) {
            std::fprintf(stderr, "Write error on %s: %s\n", place.device, std::strerror(errno));
            return -1;
        }
        flash_lock(dev, pos, info.erase_size);
        pos += info.erase_size;
        done += info.erase_size;
    }
    return 0;
}

static int close_node(flash_handle &dev, const char *device)
{
    if (flash_close(dev) < 0) {
        std::fprintf(stderr, "I/O error on %s: %s\n", device, std::strerror(errno));
        return -1;
    }
    return 0;
}

int env_store(env_image &image, int loaded_copy)
{
    int other_copy = 1 - loaded_copy;
    const char *loaded_device = ENV_COPIES[loaded_copy].device, *other_device = ENV_COPIES[other_copy].device;
    flash_handle loaded = flash_open(device_path(loaded_device), flash_mode::read_write);
    flash_handle other = flash_open(device_path(other_device), flash_mode::read_write);
    if (!loaded || !other) {
        std::fprintf(stderr, "Can't open %s: %s\n", loaded ? other_device : loaded_device, std::strerror(errno));
        return -1;
    }
    // The other copy is written whole before the loaded one is touched, and
    // with a counter one higher, so that a power cut at any moment leaves one
    // complete copy that loading picks: the old loaded copy while the other
    // is being written, the new other copy while the loaded one is.  The
    // loaded copy is written even when the other could not be: on a device
    // whose other copy has no good block left it is the only place a setting
    // can live, and the set's result is that of this second write.
    image.counter++;
    seal(image);
    write_copy(*other, other_copy, image);
    image.counter++;
    seal(image);
    int rc = write_copy(*loaded, loaded_copy, image);
    // Both nodes are closed whatever happened; either close can still fail.
    if (close_node(other, other_device) < 0)
        rc = -1;
    if (close_node(loaded, loaded_device) < 0)
        rc = -1;
    return rc;
}
