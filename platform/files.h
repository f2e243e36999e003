// Files written so that a power cut or a crash leaves the old or the new
// content, never part of one.  All paths are host paths (device_path()).
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// Writes data to a new file beside path, syncs it, renames it over path and
// syncs the folder.  0, or -1 with path as it was and no temporary left.
int write_file_atomic(const std::string &path, std::string_view data, mode_t mode);

// Copies the regular file from (links are not followed) to to, through a
// temporary name in to's folder that is synced and renamed over to, then
// syncs the folder; the copy gets the mode given.  0, or -1 with to as it
// was and no temporary left.
int copy_file(const std::string &from, const std::string &to, mode_t mode);

// Moves from to to: a rename, or across file systems (RAM to flash) a
// copy_file with from's permission bits followed by the removal of from.
// 0, or -1 with to as it was.
int move_file(const std::string &from, const std::string &to);

// Syncs the folder that holds path, so that a rename or a new name in it is
// on the medium.
int sync_parent_folder(const std::string &path);
