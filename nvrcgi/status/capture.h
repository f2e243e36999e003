// Packet capture internals: capture names, the private capture folder, the
// supervised capture tool and the download archive.
//
// The capture files live in a private folder inside the directory the
// client names (CAPTURE_FOLDER, mode 0700, of the program's user), and
// every file call is made relative to that folder's descriptor without
// following links: nothing else in the client's directory is ever touched.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "unique_fd.h"

// "rvpcap-" and the local start time as "%Y%m%d%H%M%S".
inline constexpr char CAPTURE_PREFIX[] = "rvpcap-";
inline constexpr size_t CAPTURE_NAME_LENGTH = 21;
using capture_name = char[CAPTURE_NAME_LENGTH + 1];

inline constexpr char CAPTURE_FOLDER[] = ".rvpcap";
inline constexpr mode_t CAPTURE_FOLDER_MODE = 0700;
inline constexpr char CAPTURE_ARCHIVE[] = "packet.tar";

// Capture names and the folder (capture_folder.cpp).
bool capture_name_valid(std::string_view name);
void capture_name_now(capture_name &name);
// The private folder inside directory (a device path, absolute); made when
// make is set.  Empty when the directory does not exist or the folder is
// missing, a link, not the program's user's or not of mode 0700.
unique_fd open_capture_folder(std::string_view directory, bool make);
// The names in the folder, in name order.
std::vector<std::string> capture_folder_names(int folder);
// Removes the entries of the folder whose name starts with prefix
// (contains, with anywhere set).
void remove_capture_files(int folder, std::string_view text, bool anywhere);

// The capture tool under supervision (capture_run.cpp).  Starts and stops
// take the capture lock, so that two of them never interleave.
struct capture_lock {
    unique_fd state;  // the private state folder
    unique_fd lock;
};
// Waits for the lock.  0, or -1 when the state folder is not private.
int capture_lock_take(capture_lock &held);
// Ends the running capture, if any, and waits until its files are complete.
void capture_end_running(const capture_lock &held);
// Starts argv (the tool, writing name + "0" and name + "1" in folder) under a
// supervisor that ends it after the time limit.  0 once the tool runs and
// has made its first file; -1 when it cannot start or exits at once.
int capture_launch(const capture_lock &held, int folder, const char *name, const char *const argv[]);

// The download archive, an uncompressed ustar stream (tar_writer.cpp).
struct tar_output {
    FILE *out;
    unsigned long long written;
};
// Appends a member: the header, size bytes of fd from its start, the
// padding.  0, or -1 when the file ends early or writing fails.
int tar_append(tar_output &tar, std::string_view name, int fd, const struct stat &st);
// The end of the archive: two empty blocks, padded to a whole record.
int tar_finish(tar_output &tar);
