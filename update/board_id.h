// Two values that tell board variants apart, read for the firmware rules.
#pragma once

// A 16-bit value from the SoC's register-mapped controller at physical
// 0xF9841000 (through "/dev/mem"): the value, 0 when the controller flags it
// invalid, -1 when it cannot be read.
int read_board_value_soc();

// One byte from register 0x43 of device 0x40 on I2C bus 2, or -1 after
// "open file fail".
int read_board_value_i2c();
