// Several variables set in one write of the environment, for changes that
// must land together or not at all: the update tool switches the kernel and
// file system banks ("bootcmd", "bootargs") together with the partition
// table entries that describe them.  Not part of libbootenv's C interface.
#pragma once

#include <span>

struct env_setting {
    const char *name;
    const char *value; // stored as name=value, as hs_setenv does
};

// Applies every setting to the loaded environment, in order, and writes
// both copies once.  When a setting does not fit, nothing is changed or
// written.  0, or -1 after the messages of hs_setenv.
int hs_setenv_all(std::span<const env_setting> settings);
