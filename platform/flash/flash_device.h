// The inside of a flash handle, shared by the two implementations.
#pragma once

#include "flash.h"

#include <string>

struct flash_ops {
    int (*get_info)(flash_device &, flash_info &);
    ssize_t (*read)(flash_device &, uint32_t, std::span<uint8_t>);
    ssize_t (*write)(flash_device &, uint32_t, std::span<const uint8_t>);
    int (*erase)(flash_device &, uint32_t, uint32_t);
    int (*lock)(flash_device &, uint32_t, uint32_t);
    int (*unlock)(flash_device &, uint32_t, uint32_t);
    int (*block_is_bad)(flash_device &, uint32_t);
    int (*mark_bad)(flash_device &, uint32_t);
};

struct flash_device {
    const flash_ops *ops = nullptr;
    int fd = -1;
    std::string path;
    // Model only: the power generation the handle was opened in; a power cut
    // starts a new one and every older handle is dead from then on.
    unsigned power_epoch = 0;
};

extern const flash_ops flash_mtd_ops;
extern const flash_ops flash_model_ops;

// Model only: prepares a freshly opened handle (checks the geometry file).
int flash_model_attach(flash_device &dev);
