/*
 * Routes each call to the file model on host builds or to i2c-dev on device builds, fixed at
 * compile time by NVR_DEVICE_BUILD. A count of successful inits gates reads and writes. With none
 * open they return -EBADF before any argument check. Otherwise a null buffer or a register width
 * other than 1 or 2 gives -EINVAL.
 */
#include "i2c.h"
#include "i2c_backend.h"

#include <cerrno>

// Reads and writes need an open interface, as with the SDK; init and deinit
// nest.
static int g_open_count = 0;

#ifdef NVR_DEVICE_BUILD
static constexpr bool USE_MODEL = false;
#else
static constexpr bool USE_MODEL = true;
#endif

int i2c_init()
{
    // On the device build init has nothing to open and always succeeds, so only the count changes.
    int rc = USE_MODEL ? i2c_model_init() : 0;
    if (rc == 0)
        g_open_count++;
    return rc;
}

int i2c_deinit()
{
    // The count stops at zero, so an extra deinit cannot make a later init leave the interface
    // closed.
    if (g_open_count > 0)
        g_open_count--;
    return USE_MODEL ? i2c_model_deinit() : 0;
}

int i2c_read(unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, uint8_t *buf, uint32_t length)
{
    if (g_open_count == 0 || !buf || (reg_width != 1 && reg_width != 2))
        return g_open_count == 0 ? -EBADF : -EINVAL;
    return USE_MODEL ? i2c_model_read(bus, device, reg, reg_width, buf, length)
                     : i2c_dev_read(bus, device, reg, reg_width, buf, length);
}

int i2c_write(unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, const uint8_t *buf, uint32_t length)
{
    if (g_open_count == 0 || !buf || (reg_width != 1 && reg_width != 2))
        return g_open_count == 0 ? -EBADF : -EINVAL;
    return USE_MODEL ? i2c_model_write(bus, device, reg, reg_width, buf, length)
                     : i2c_dev_write(bus, device, reg, reg_width, buf, length);
}
