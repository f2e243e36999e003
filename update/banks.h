// The two kernel banks ("ker1", "ker2") and two file system banks ("fs1",
// "fs2").  The boot loader boots the kernel named after "ker" in "bootcmd"
// and mounts the file system named after "=fs" in "bootargs".
#pragma once

#include "ptable.h"

#include <span>

inline constexpr char KERNEL_MARKER[] = "ker";
inline constexpr char FILESYS_MARKER[] = "=fs";

// The bank digit that follows marker in text, or nullptr when text has no
// marker with a character after it.
char *bank_digit(char *text, const char *marker);

// '1' for '2' and '2' for '1'; any other character is returned as it is.
char other_bank(char digit);

// The table index of "ker<digit>" or "fs<digit>"; -1 for another digit.
int kernel_partition(char digit);
int filesys_partition(char digit);

// An update sets a bank's entry to size 0 before it erases the bank, and
// to the written size once the bank is verified: an entry that exists with
// size 0 names a bank left unfinished, which must not be booted.
bool bank_unfinished(const ptable_entry &entry);

// One partition table entry to store, with its table index.
struct table_change {
    unsigned index;
    ptable_entry entry;
};

// Stores the entries, and "bootargs" and "bootcmd" when given (non-null and
// non-empty), in one write of the boot environment: a power cut leaves all
// of them old or all new.  0 or -1.
int store_boot_settings(std::span<const table_change> entries, const char *bootargs, const char *bootcmd);
