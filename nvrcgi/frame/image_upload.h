// Firmware images uploaded by the browser: "/1010" (the recorder's) and
// "/6082" (a camera's).  The "file" part goes straight to a private file in
// "/dev/shm" and, once whole, is renamed over the fixed file the upgrade
// reads; an image larger than the store's limit is refused before a byte
// of it is read.
#pragma once

enum {
    IMAGE_UPLOAD_REFUSED = -1, // too large: "413" printed, nothing read
};

// Parses the request body of an image upload to path (one of the two).
// PARSE_OK, a parser failure, or IMAGE_UPLOAD_REFUSED.
int receive_image_upload(const char *path);
