// The stored form of the boot environment: two copies of one 64 KiB record.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t ENV_COPY_SIZE = 0x10000;
// The texts lie between the CRC and the generation counter and must end
// before the counter, so that bumping the counter never cuts off the last text.
inline constexpr size_t ENV_DATA_SIZE = ENV_COPY_SIZE - 5;

struct env_image {
    uint8_t crc[4];           // CRC-32 of every byte after it, little-endian
    char data[ENV_DATA_SIZE]; // NUL-terminated "name=value" texts, then an empty one
    uint8_t counter;          // generation of the copy; the newer copy wins
};
static_assert(sizeof(env_image) == ENV_COPY_SIZE);
static_assert(offsetof(env_image, data) == 4);
static_assert(offsetof(env_image, counter) == 65535);

struct env_copy_place {
    const char *device;
    uint32_t offset;
    uint32_t size;
};
inline constexpr env_copy_place ENV_COPIES[2] = {
    {"/dev/mtd1", 0x00000, ENV_COPY_SIZE},
    {"/dev/mtd1", 0x10000, ENV_COPY_SIZE},
};

// What the boot loader would use with no valid copy: 180 bytes, the texts,
// the empty text that ends them and one more NUL (the literal's own).
inline constexpr char ENV_DEFAULT[] =
    "bootcmd=bootp; setenv bootargs root=/dev/nfs nfsroot=${serverip}:${rootpath} "
    "ip=${ipaddr}:${serverip}:${gatewayip}:${netmask}:${hostname}::off; bootm\0"
    "bootdelay=5\0"
    "baudrate=115200\0\0";
static_assert(sizeof(ENV_DEFAULT) == 180);
