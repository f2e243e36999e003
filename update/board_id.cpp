/*
 * Reads a board value either through a controller window mapped from /dev/mem or over I2C. The SoC
 * path maps the window and waits for the controller to be idle. It then writes a read command,
 * waits again, and checks the status before taking the data register. mapping unmaps the window on
 * every return path.
 */
#include "board_id.h"

#include "i2c.h"
#include "paths.h"
#include "unique_fd.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr off_t SOC_WINDOW = 0xF9841000;
constexpr size_t SOC_WINDOW_SIZE = 0x400;
constexpr size_t REG_COMMAND = 0x3C0;
constexpr size_t REG_DATA = 0x3C4;
constexpr size_t REG_STATUS = 0x3D0;
constexpr uint32_t COMMAND_READ = (4 << 8 | 2) | 0x120000;
constexpr uint32_t BUSY = 0x100000;
constexpr uint32_t DATA_INVALID = 0x1;

constexpr unsigned I2C_BUS = 2;
constexpr uint8_t I2C_DEVICE = 0x40;
constexpr uint32_t I2C_REGISTER = 0x43;

struct mapping {
    void *base = MAP_FAILED;
    ~mapping()
    {
        if (base != MAP_FAILED)
            munmap(base, SOC_WINDOW_SIZE);
    }
    volatile uint32_t &reg(size_t offset) const
    {
        return *reinterpret_cast<volatile uint32_t *>(static_cast<uint8_t *>(base) + offset);
    }
};

// Polls until the controller is idle: tries times, pause_us apart.
bool wait_idle(const mapping &m, int tries, useconds_t pause_us)
{
    for (int i = 0; i < tries; i++) {
        if (!(m.reg(REG_COMMAND) & BUSY))
            return true;
        usleep(pause_us);
    }
    return false;
}

} // namespace

int read_board_value_soc()
{
    unique_fd fd(open(device_path("/dev/mem").c_str(), O_RDWR | O_SYNC | O_CLOEXEC));
    if (!fd)
        return -1;
    mapping m;
    m.base = mmap(nullptr, SOC_WINDOW_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), SOC_WINDOW);
    // Up to 1000 polls 10 µs apart, about 10 ms, before the command is written.
    if (m.base == MAP_FAILED || !wait_idle(m, 1000, 10))
        return -1;
    m.reg(REG_COMMAND) = COMMAND_READ;
    // Up to 100 polls 5 ms apart for the read to finish.
    if (!wait_idle(m, 100, 5000))
        return -1;
    if (m.reg(REG_STATUS) & DATA_INVALID)
        return 0;
    // The value sits in the upper 16 bits of the data register.
    return static_cast<int>(m.reg(REG_DATA) >> 16);
}

int read_board_value_i2c()
{
    uint8_t value = 0;
    bool opened = i2c_init() == 0;
    int rc = opened ? i2c_read(I2C_BUS, I2C_DEVICE, I2C_REGISTER, 1, &value, 1) : -1;
    // The bus is released only when it was opened. A failed open and a failed read both print the
    // same message and return -1.
    if (opened)
        i2c_deinit();
    if (rc != 0) {
        printf("open file fail\n");
        return -1;
    }
    return value;
}
