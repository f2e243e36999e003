// A host stand-in for the board's I2C devices: each device's memory is a
// file, faults are injected from a text file, and every call is logged with
// its time (i2c.h lists the files).
#include "i2c.h"
#include "i2c_backend.h"
#include "paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

static std::string model_file(const char *name)
{
    return device_path(std::string(I2C_MODEL_DIR) + "/" + name);
}

static std::string device_file(unsigned bus, uint8_t device)
{
    char name[32];
    std::snprintf(name, sizeof name, "%u-%02x", bus, device);
    return model_file(name);
}

static unsigned long long now_usec()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned long long>(ts.tv_sec) * 1000000ull + static_cast<unsigned long long>(ts.tv_nsec) / 1000;
}

static void log_call(const char *call, unsigned bus, uint8_t device, uint32_t reg, uint32_t length, int rc)
{
    FILE *f = std::fopen(model_file("log").c_str(), "ae");
    if (!f)
        return;
    std::fprintf(f, "%llu %s bus=%u dev=0x%02x reg=0x%02x len=%u rc=%d\n", now_usec(), call, bus, device, reg, length, rc);
    std::fclose(f);
}

// Whether the fault file holds "fail <call>" or "fail <call> <reg>" for a
// register in [reg, reg + length).
static bool injected(const char *call, uint32_t reg, uint32_t length)
{
    FILE *f = std::fopen(model_file("faults").c_str(), "re");
    if (!f)
        return false;
    char line[128];
    bool hit = false;
    while (!hit && std::fgets(line, sizeof line, f)) {
        char word[16], what[16];
        long at = -1;
        int n = std::sscanf(line, "%15s %15s %li", word, what, &at);
        if (n < 2 || std::string(word) != "fail" || std::string(what) != call)
            continue;
        hit = n == 2 || (at >= static_cast<long>(reg) && at - static_cast<long>(reg) < static_cast<long>(length));
    }
    std::fclose(f);
    return hit;
}

static uint32_t register_offset(uint32_t reg, unsigned reg_width)
{
    return reg_width == 1 ? (reg & 0xFF) : (reg & 0xFFFF);
}

int i2c_model_init()
{
    int rc = injected("init", 0, 1) ? -EIO : 0;
    log_call("init", 0, 0, 0, 0, rc);
    return rc;
}

int i2c_model_deinit()
{
    log_call("deinit", 0, 0, 0, 0, 0);
    return 0;
}

// One register transfer on the device's memory file; a missing file is a
// device that does not answer, and a transfer past its end fails the same way.
static int model_transfer(const char *call, unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, uint8_t *in,
                          const uint8_t *out, uint32_t length)
{
    uint32_t offset = register_offset(reg, reg_width);
    int rc = 0;
    if (injected(call, offset, length)) {
        rc = -EIO;
    } else {
        int fd = open(device_file(bus, device).c_str(), (in ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        ssize_t n = -1;
        if (fd >= 0) {
            off_t size = lseek(fd, 0, SEEK_END);
            if (size >= 0 && offset + static_cast<off_t>(length) <= size)
                n = in ? pread(fd, in, length, offset) : pwrite(fd, out, length, offset);
            close(fd);
        }
        rc = n == static_cast<ssize_t>(length) ? 0 : -ENXIO;
    }
    log_call(call, bus, device, offset, length, rc);
    return rc;
}

int i2c_model_read(unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, uint8_t *buf, uint32_t length)
{
    return model_transfer("read", bus, device, reg, reg_width, buf, nullptr, length);
}

int i2c_model_write(unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, const uint8_t *buf, uint32_t length)
{
    return model_transfer("write", bus, device, reg, reg_width, nullptr, buf, length);
}
