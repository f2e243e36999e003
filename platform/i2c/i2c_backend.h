// The two I2C implementations behind i2c.h; i2c.cpp picks one per build.
#pragma once

#include <cstdint>

int i2c_dev_read(unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, uint8_t *buf, uint32_t length);
int i2c_dev_write(unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, const uint8_t *buf, uint32_t length);

int i2c_model_init();
int i2c_model_deinit();
int i2c_model_read(unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, uint8_t *buf, uint32_t length);
int i2c_model_write(unsigned bus, uint8_t device, uint32_t reg, unsigned reg_width, const uint8_t *buf, uint32_t length);
