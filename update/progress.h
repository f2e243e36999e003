// How far an update is, for the web pages to poll while the recorder
// upgrades: PATH_UPFW_PROGRESS ("/var/run/upfw_progress.json") holds one
// JSON object
//   {"state":"writing","part":"fs","percent":42,"code":0}
// state: "checking" (the image and the device), "writing" (part names the
// image part in hand, percent counts the bytes of every planned part),
// "switching" (the boot banks), then "done" (code 0) or "failed" (code is
// the result code).  The file is replaced whole (a new file renamed over
// it), at most once per percent, so a reader never sees half of it.
#pragma once

#include <cstdint>

void progress_checking();
// The update writes total bytes in all.
void progress_plan(uint64_t total);
// Starts writing the part of that name (a constant text).
void progress_part(const char *part);
// So many bytes of the part in hand are written (a write_progress).
void progress_bytes(uint64_t bytes_of_part);
// The part in hand is written: its bytes count as done.
void progress_part_done(uint64_t part_size);
void progress_switching();
// The update's result: "done" for 0, else "failed".
void progress_finish(int code);
