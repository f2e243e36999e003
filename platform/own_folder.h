// Folders that only this program's user controls.
//
// Files that others must not plant or swap (a marker, capture files, a
// state file) live in a folder checked here: a real folder, never a link,
// owned by the program's user; every later call works relative to its
// descriptor, so a path cannot be turned elsewhere between check and use.
#pragma once

#include <sys/types.h>

#include "unique_fd.h"

enum class folder_mode { any, exact };

// Opens folder name inside parent_fd (not following a link), made with mode
// when missing and make is set.  It must be a folder of the program's
// effective user and, with folder_mode::exact, have exactly that mode.
// Its descriptor, or an empty owner when it is missing or fails a check.
unique_fd open_own_folder(int parent_fd, const char *name, mode_t mode, bool make, folder_mode check);

// Opens the folder of a fixed device path (its parents made when missing)
// the same way: the last part is checked, the parents are the device's.
unique_fd open_own_device_folder(const char *fixed_path, mode_t mode, folder_mode check);
