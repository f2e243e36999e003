// The boot settings the command line edits in the boot environment (the
// setting options of docs/update.md), the manual bank switch, and the
// partition table listings.  Each returns 0, or -1 after its message; the
// command line adds the option's failure message and the usage.
#pragma once

#include <cstddef>

// name = the first max_chars characters of value (0: all of it).
int set_boot_variable(const char *name, const char *value, size_t max_chars);

// "bootState": 0 turns a value containing "Done" into "None", another
// number a value containing "None" into "Done"; any other value is left.
int set_boot_state(unsigned long state);

// "bootdelay" = the decimal text of the number's low 8 bits.
int set_boot_delay(unsigned long delay);

// The "uboot" entry's version from "a.b.c.d".
int set_uboot_version(const char *text, bool env_loaded);

// Boots bank 1 or 2, or with 0 the other bank of each, after a restart:
// switches "bootcmd" and "bootargs" (one write) and restarts the device.
// A bank left unfinished by an interrupted update is refused.
int switch_system(unsigned long index, bool env_loaded);

// --version and --show.
void print_version(bool env_loaded);
void print_show(bool env_loaded);
