// Unpacking the update tool that an image carries, so that the new tool can
// run the update.
#pragma once

#include "image.h"

// Where the tool is unpacked (a fixed device path).
inline constexpr const char PATH_EXTRACTED_TOOL[] = "/dev/shm/update";

// Copies the data of the entry named "cmd" to PATH_EXTRACTED_TOOL and makes
// it executable.  0, or -1 after a message.
int extract_tool(const upgrade_image &image);
