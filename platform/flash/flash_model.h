// Creating file-backed flash models (docs/flash.md): host builds and tests
// stand a model in for each MTD partition of the device.
#pragma once

#include "flash.h"

#include <string>
#include <string_view>

// Creates an erased model at the host path: geometry.size bytes of 0xFF and
// the geometry file "<path>.geom" (no bad blocks).  Replaces an old model.
int flash_model_create(const std::string &path, const flash_info &geometry);

// Creates the model of "/dev/mtd<index>" under the device root and lists it
// in the root's "/proc/mtd" under name, as the kernel would.
int flash_model_add_partition(unsigned index, std::string_view name, const flash_info &geometry);
