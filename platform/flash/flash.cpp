/*
 * Opens a flash device or a file-backed model, then forwards each operation through the ops table
 * chosen at open. flash_open picks flash_model_ops for a regular file and flash_mtd_ops otherwise,
 * and attaches a model before returning it. Every later call dispatches through dev.ops with no
 * checks of its own. flash_close closes the descriptor itself so that its error is returned.
 */
#include "flash_device.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void flash_closer::operator()(flash_device *dev) const
{
    // fd is negative after flash_close or a failed open, so the descriptor is closed at most once.
    if (dev && dev->fd >= 0)
        close(dev->fd);
    delete dev;
}

static int open_flags(flash_mode mode)
{
    switch (mode) {
    case flash_mode::read_only:
        return O_RDONLY;
    case flash_mode::read_write:
        return O_RDWR;
    case flash_mode::read_write_sync:
        return O_RDWR | O_SYNC;
    }
    // Reached only for a value outside the enum, which is opened read-only.
    return O_RDONLY;
}

flash_handle flash_open(const std::string &path, flash_mode mode)
{
    flash_handle dev(new flash_device);
    dev->path = path;
    dev->fd = open(path.c_str(), open_flags(mode) | O_CLOEXEC);
    // Returning nullptr destroys dev through flash_closer, so each early return closes what was
    // opened.
    if (dev->fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(dev->fd, &st) < 0)
        return nullptr;
    dev->ops = S_ISREG(st.st_mode) ? &flash_model_ops : &flash_mtd_ops;
#ifndef NVR_DEVICE_BUILD
    // A host build never changes the host's own flash: only models are
    // opened for writing.
    if (dev->ops == &flash_mtd_ops && mode != flash_mode::read_only) {
        errno = EPERM;
        return nullptr;
    }
#endif
    if (dev->ops == &flash_model_ops && flash_model_attach(*dev) < 0)
        return nullptr;
    return dev;
}

int flash_close(flash_handle &dev)
{
    if (!dev) {
        errno = EBADF;
        return -1;
    }
    int fd = dev->fd;
    // Clearing fd first makes flash_closer skip it, so the close reported below is the only one.
    dev->fd = -1;
    dev.reset();
    return close(fd);
}

int flash_get_info(flash_device &dev, flash_info &out)
{
    // ops is set only by flash_open, so each call here needs a device from it.
    return dev.ops->get_info(dev, out);
}

ssize_t flash_read(flash_device &dev, uint32_t offset, std::span<uint8_t> out)
{
    return dev.ops->read(dev, offset, out);
}

ssize_t flash_write(flash_device &dev, uint32_t offset, std::span<const uint8_t> data)
{
    return dev.ops->write(dev, offset, data);
}

int flash_erase(flash_device &dev, uint32_t offset, uint32_t length)
{
    return dev.ops->erase(dev, offset, length);
}

int flash_lock(flash_device &dev, uint32_t offset, uint32_t length)
{
    return dev.ops->lock(dev, offset, length);
}

int flash_unlock(flash_device &dev, uint32_t offset, uint32_t length)
{
    return dev.ops->unlock(dev, offset, length);
}

int flash_block_is_bad(flash_device &dev, uint32_t offset)
{
    return dev.ops->block_is_bad(dev, offset);
}

int flash_mark_bad(flash_device &dev, uint32_t offset)
{
    return dev.ops->mark_bad(dev, offset);
}
