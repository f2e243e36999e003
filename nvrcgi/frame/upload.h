// The upload branch of the request frame: a multipart POST is parsed, its
// handler gets one text naming the upload, and the temporary files go again.
#pragma once

#include <cstddef>

// Paths whose handler takes the upload raw: it gets "temp & <query>".
bool is_raw_upload_path(const char *path);

// The client's file name without any client-side folder: the text after the
// last '\\' or '/', cut to size - 1.  0, or -1 when that leaves "", "." or
// "..", which could not name a file of its own.
int upload_base_name(const char *client_name, char *base, size_t size);

// After a successful parse: builds the handler's
// argument, moving a non-raw upload to "/tmp/<base name>", and dispatches.
// A base name that begins with '.', that the system itself keeps in "/tmp"
// (SYSTEM_TMP_PATHS), or that names anything but a regular file there is
// refused like a missing file name: nothing is moved, dispatched or printed.
void handle_upload_request();
