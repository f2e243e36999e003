// The identity string and its EEPROM backup (device 0xA2 on I2C bus 1).
// Messages go to standard output, as the callers of these calls expect.
#include "bootenv.h"
#include "i2c.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr unsigned EEPROM_BUS = 1;
constexpr uint8_t EEPROM_DEVICE = 0xA2;
constexpr unsigned EEPROM_REGISTER_WIDTH = 1;
// The EEPROM needs this long to program one byte before it listens again.
constexpr long BYTE_WRITE_PAUSE_NS = 12 * 1000 * 1000;

constexpr size_t CHIPINFO_LEN = 32;
constexpr char CHIPINFO_NAME[] = "chipinfo";
constexpr char DEFAULT_CHIPINFO[] = "KXN700804Q30XA000000R26477300040";
static_assert(sizeof(DEFAULT_CHIPINFO) == CHIPINFO_LEN + 1);

void pause_after_byte_write()
{
    timespec left{0, BYTE_WRITE_PAUSE_NS};
    while (nanosleep(&left, &left) != 0) {
    }
}

} // namespace

int dm2016_open(void)
{
    int rc = i2c_init();
    if (rc != 0) {
        std::printf("HI_UNF_I2C_Init failed with %#x!!!\n", static_cast<unsigned>(rc));
        return -1;
    }
    return 1;
}

int dm2016_close(int)
{
    return i2c_deinit();
}

int dm2016_eeprom_read(int, unsigned int start, unsigned int length, unsigned char *buf)
{
    int rc = i2c_read(EEPROM_BUS, EEPROM_DEVICE, start, EEPROM_REGISTER_WIDTH, buf, length);
    if (rc != 0) {
        std::printf("HI_UNF_I2C_Read failed with %#x!!!\n", static_cast<unsigned>(rc));
        return -1;
    }
    return 0;
}

int dm2016_eeprom_write(int, unsigned int start, unsigned int length, const unsigned char *buf)
{
    for (unsigned int i = 0; i < length; i++) {
        int rc = i2c_write(EEPROM_BUS, EEPROM_DEVICE, start + i, EEPROM_REGISTER_WIDTH, buf + i, 1);
        if (rc != 0) {
            std::printf("HI_UNF_I2C_Write failed with %#x!!!\n", static_cast<unsigned>(rc));
            return -1;
        }
        pause_after_byte_write();
    }
    return 0;
}

int kx_dm2016_open(void)
{
    return dm2016_open();
}

int kx_dm2016_close(int handle)
{
    return dm2016_close(handle);
}

int kx_dm2016_eeprom_read(int handle, unsigned int start, unsigned int length, unsigned char *buf)
{
    return dm2016_eeprom_read(handle, start, length, buf);
}

int kxchip_write(const char *chipinfo)
{
    if (!chipinfo || hs_setenv(CHIPINFO_NAME, chipinfo) != 0)
        return -1;
    const char *stored = hs_getenv(CHIPINFO_NAME);
    return stored && std::strcmp(stored, chipinfo) == 0 ? 0 : -1;
}

// A caller tells the outcomes apart only by what lands in out: the stored
// identity, the one recovered from the EEPROM, or the default.
int kxchip_read(char *out)
{
    if (!out) {
        std::puts("Chipinfo pointer error!");
        return -1;
    }
    if (const char *stored = hs_getenv(CHIPINFO_NAME)) {
        // Up to 32 characters, terminated only when shorter.
        size_t n = strnlen(stored, CHIPINFO_LEN);
        std::memcpy(out, stored, n);
        std::memset(out + n, 0, CHIPINFO_LEN - n);
        return 0;
    }
    int handle = dm2016_open();
    if (handle < 0)
        std::puts("Open dm2016 Fail.");
    unsigned char eeprom[CHIPINFO_LEN + 1] = {};
    int rc = dm2016_eeprom_read(handle, 0, CHIPINFO_LEN, eeprom);
    dm2016_close(handle);
    if (rc != 0) {
        std::memcpy(out, DEFAULT_CHIPINFO, CHIPINFO_LEN);
        std::puts("There is no Chipinfo in the env. Use default Chipinfo.");
        return 0;
    }
    if (kxchip_write(reinterpret_cast<const char *>(eeprom)) != 0) {
        std::puts("Write Chipinfo error.");
        return 0;
    }
    std::puts("Recover form dm2016.");
    std::memcpy(out, eeprom, CHIPINFO_LEN);
    return 0;
}
