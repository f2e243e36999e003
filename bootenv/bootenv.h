/* The boot loader's environment and the device identity string.
 *
 * Every function has C linkage.  The environment lives in two CRC-checked
 * copies on "/dev/mtd1" (docs/bootenv.md).  env_init loads one of them into
 * a buffer held by the library; the hs_ and kx_ calls work on that loaded
 * copy, and the fw_ calls load it again first.  Failures print a message on
 * standard error and return -1 (NULL for the get calls); the identity calls
 * print on standard output. */
#ifndef BOOTENV_H
#define BOOTENV_H

#ifdef __cplusplus
extern "C" {
#endif

#define BOOTENV_EXPORT __attribute__((visibility("default")))

/* Loading and releasing: 0, or -1 when no environment could be loaded. */
BOOTENV_EXPORT int env_init(void);
BOOTENV_EXPORT int env_deinit(void);
BOOTENV_EXPORT int kx_env_init(void);
BOOTENV_EXPORT int kx_env_deinit(void);

/* The value of name inside the loaded environment (valid until the next load
 * or env_deinit), or NULL.  fw_getenv loads first. */
BOOTENV_EXPORT char *hs_getenv(const char *name);
BOOTENV_EXPORT char *kx_getenv(const char *name);
BOOTENV_EXPORT char *fw_getenv(const char *name);

/* Printing on standard output.  fw_printenv takes a command line: no names
 * prints everything, names print name=value, "-n name" prints the value. */
BOOTENV_EXPORT int hs_printenv(void);
BOOTENV_EXPORT int fw_printenv(int argc, char *argv[]);

/* Setting writes both copies.  hs_setenv changes the loaded environment and
 * always stores name=value; fw_setenv loads first, takes argv[1] as the name
 * and argv[2...] as words of the value (none deletes the variable), and
 * refuses to change an existing "ethaddr" or "serial#" (errno EROFS). */
BOOTENV_EXPORT int hs_setenv(const char *name, const char *value);
BOOTENV_EXPORT int fw_setenv(int argc, char *argv[]);

/* zlib's CRC-32 (start with 0), the same under a second name, and the bare
 * table-driven update without the complement on entry and exit. */
BOOTENV_EXPORT unsigned long crc32(unsigned long crc, const unsigned char *buf, unsigned int len);
BOOTENV_EXPORT unsigned long crc32_wd(unsigned long crc, const unsigned char *buf, unsigned int len);
BOOTENV_EXPORT unsigned long crc32_no_comp(unsigned long crc, const unsigned char *buf, unsigned int len);

/* The 32-character identity ("chipinfo"), backed up in the EEPROM at 0xA2 on
 * I2C bus 1.  kxchip_read fills out (at least 32 bytes) and returns 0 except
 * for a NULL out; kxchip_write stores the identity in both copies. */
BOOTENV_EXPORT int kxchip_read(char *out);
BOOTENV_EXPORT int kxchip_write(const char *chipinfo);

/* Plain EEPROM access.  open returns a handle (1) or -1. */
BOOTENV_EXPORT int dm2016_open(void);
BOOTENV_EXPORT int dm2016_close(int handle);
BOOTENV_EXPORT int dm2016_eeprom_read(int handle, unsigned int start, unsigned int length, unsigned char *buf);
BOOTENV_EXPORT int dm2016_eeprom_write(int handle, unsigned int start, unsigned int length, const unsigned char *buf);
BOOTENV_EXPORT int kx_dm2016_open(void);
BOOTENV_EXPORT int kx_dm2016_close(int handle);
BOOTENV_EXPORT int kx_dm2016_eeprom_read(int handle, unsigned int start, unsigned int length, unsigned char *buf);

#ifdef __cplusplus
}
#endif

#endif
