// I2C access to small devices on the board's buses (the identity EEPROM).
//
// The shape follows the platform SDK's calls: an init/deinit pair around
// register reads and writes addressed by bus number, 8-bit device address
// (the 7-bit address shifted left) and register address of 1 or 2 bytes.
// Results are 0 or a non-zero failure code (a negative errno value).
//
// The device build talks to Linux i2c-dev ("/dev/i2c-<bus>").  A host build
// uses a file-backed model under the device root (docs/bootenv.md):
//   "/dev/i2c-model/<bus>-<device as 2 hex digits>"  the device's memory
//   "/dev/i2c-model/faults"  lines "fail init", "fail read [reg]", "fail write [reg]"
//   "/dev/i2c-model/log"     one line per call: "<usec> <call> bus=.. dev=0x.. reg=0x.. len=.. rc=.."
// with <usec> read from the monotonic clock, so tests can check pauses.
#pragma once

#include <cstdint>

int i2c_init();
int i2c_deinit();
int i2c_read(unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, uint8_t *buf, uint32_t length);
int i2c_write(unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, const uint8_t *buf, uint32_t length);

// The model's folder (a fixed device path).
inline constexpr const char I2C_MODEL_DIR[] = "/dev/i2c-model";
