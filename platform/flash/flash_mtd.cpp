// The device's flash: an MTD character device and its ioctls.
#include "flash_device.h"

#include <mtd/mtd-user.h>
#include <sys/ioctl.h>
#include <unistd.h>

// The MTD type is copied straight into flash_info.type, so the platform's codes must equal the
// kernel's.
static_assert(FLASH_NOR == MTD_NORFLASH && FLASH_NAND == MTD_NANDFLASH);

static int mtd_get_info(flash_device &dev, flash_info &out)
{
    mtd_info_user mi{};
    if (ioctl(dev.fd, MEMGETINFO, &mi) < 0)
        return -1;
    out.type = mi.type;
    out.size = mi.size;
    out.erase_size = mi.erasesize;
    // MTD's writesize, its smallest programmable unit, is what flash_info calls the page size.
    out.page_size = mi.writesize;
    out.oob_size = mi.oobsize;
    return 0;
}

static ssize_t mtd_read(flash_device &dev, uint32_t offset, std::span<uint8_t> out)
{
    return pread(dev.fd, out.data(), out.size(), offset);
}

static ssize_t mtd_write(flash_device &dev, uint32_t offset, std::span<const uint8_t> data)
{
    return pwrite(dev.fd, data.data(), data.size(), offset);
}

// MEMERASE, MEMLOCK and MEMUNLOCK all take a range.
static int mtd_range_ioctl(flash_device &dev, unsigned long request, uint32_t offset, uint32_t length)
{
    // erase_info_user holds the start and then the length, in that order.
    erase_info_user range{offset, length};
    return ioctl(dev.fd, request, &range) < 0 ? -1 : 0;
}

static int mtd_erase(flash_device &dev, uint32_t offset, uint32_t length)
{
    return mtd_range_ioctl(dev, MEMERASE, offset, length);
}

static int mtd_lock(flash_device &dev, uint32_t offset, uint32_t length)
{
    return mtd_range_ioctl(dev, MEMLOCK, offset, length);
}

static int mtd_unlock(flash_device &dev, uint32_t offset, uint32_t length)
{
    return mtd_range_ioctl(dev, MEMUNLOCK, offset, length);
}

static int mtd_block_is_bad(flash_device &dev, uint32_t offset)
{
    loff_t pos = offset;
    int rc = ioctl(dev.fd, MEMGETBADBLOCK, &pos);
    // MEMGETBADBLOCK returns a positive value for a bad block, which is reduced to 1 here.
    return rc < 0 ? -1 : (rc > 0 ? 1 : 0);
}

static int mtd_mark_bad(flash_device &dev, uint32_t offset)
{
    loff_t pos = offset;
    return ioctl(dev.fd, MEMSETBADBLOCK, &pos) < 0 ? -1 : 0;
}

// The entries must follow the field order of flash_ops.
const flash_ops flash_mtd_ops = {
    mtd_get_info, mtd_read, mtd_write, mtd_erase, mtd_lock, mtd_unlock, mtd_block_is_bad, mtd_mark_bad,
};
