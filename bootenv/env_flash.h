// Reading and writing the two environment copies in flash.
#pragma once

#include "env_layout.h"

#include <memory>

// A flock on the environment's device, held until destruction.  Loading
// takes it shared; a set holds it exclusive from its load to its last write,
// so that two processes cannot lose each other's changes or interleave erases.
struct env_lock {
    int fd = -1;
    env_lock() = default;
    env_lock(const env_lock &) = delete;
    env_lock &operator=(const env_lock &) = delete;
    ~env_lock();
};

// Checks that the devices exist and takes the lock (LOCK_SH or LOCK_EX).
int env_lock_devices(env_lock &lock, int operation);

// Reads both copies and keeps the one to use (copy is its index).
int env_load(std::unique_ptr<env_image> &image, int &copy);

// Writes image to both copies, the other copy first, bumping the counter
// before each write.  0, or -1 after a message.
int env_store(env_image &image, int loaded_copy);
