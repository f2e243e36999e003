// The device's I2C buses through Linux i2c-dev: one combined transfer per
// call (register address, then the data), so no other master can slip in
// between the address and the data.
#include "i2c_backend.h"
#include "paths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

// The register address goes out most significant byte first.
static void put_register(uint8_t *out, uint32_t reg, unsigned reg_width)
{
    for (unsigned i = 0; i < reg_width; i++)
        out[i] = static_cast<uint8_t>(reg >> (8 * (reg_width - 1 - i)));
}

static int transfer(unsigned bus, i2c_msg *msgs, unsigned count)
{
    std::string node = device_path("/dev/i2c-" + std::to_string(bus));
    int fd = open(node.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    i2c_rdwr_ioctl_data data{msgs, count};
    int rc = ioctl(fd, I2C_RDWR, &data) < 0 ? -errno : 0;
    close(fd);
    return rc;
}

int i2c_dev_read(unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, uint8_t *buf, uint32_t length)
{
    uint8_t address[2];
    put_register(address, reg, reg_width);
    i2c_msg msgs[2] = {
        {static_cast<__u16>(device >> 1), 0, static_cast<__u16>(reg_width), address},
        {static_cast<__u16>(device >> 1), I2C_M_RD, static_cast<__u16>(length), buf},
    };
    return transfer(bus, msgs, 2);
}

int i2c_dev_write(unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, const uint8_t *buf, uint32_t length)
{
    std::vector<uint8_t> frame(reg_width + length);
    put_register(frame.data(), reg, reg_width);
    std::copy(buf, buf + length, frame.begin() + reg_width);
    i2c_msg msg = {static_cast<__u16>(device >> 1), 0, static_cast<__u16>(frame.size()), frame.data()};
    return transfer(bus, &msg, 1);
}
