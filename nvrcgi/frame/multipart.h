// The multipart/form-data parser: turns the request body into form entries
// (form.h), storing file parts in private temporary files under "/tmp".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "paths.h"
#include "unique_fd.h"
#include "upload_stream.h"

enum {
    PARSE_OK = 0,
    PARSE_NO_MEMORY = 1,
    PARSE_IO = 2,  // read error, end of body where a boundary was due, temporary file not made
};

// Parses standard input (g_request.in) as a body of g_request.content_length
// bytes split by g_request.boundary, appending to g_form_entries.  File
// parts go to private files in the fixed folder file_folder.  Entries
// stored before a failure stay in the list for release_form_entries.
int parse_multipart_body(const char *file_folder = PATH_TMP_DIR);

// The building blocks of the parser.

// Copies body bytes up to the next boundary line ("\r\n--<boundary>", or
// "--<boundary>" for the opening one when `first`) into the file fd when
// fd >= 0, else into a malloc'd NUL-terminated *value when value is given,
// else nowhere; then eats the CR LF after the boundary, or leaves "--" (the
// end marker) to be read.  *length gets the bytes copied.  On failure the
// value is dropped and *length is 0.
int skip_past_boundary(upload_stream &s, const char *boundary, int fd, char **value, int32_t *length, bool first);

// Reads one header line of a part.  Name: the bytes before the first ':'
// without white space; value: everything after it, less the blanks that
// follow the ':'.  Both cut to their buffer and NUL-terminated.  False at
// the end of the header block (an empty line) or of the body.
bool read_part_header(upload_stream &s, char *name, size_t name_size, char *value, size_t value_size);

// Splits a header value such as `form-data; name="a;b"; filename=x.bin`: the
// main value into main_value, and each parameter listed in names (matched
// without regard to case; values may be quoted) into the value buffer of the
// same index, each of value_size bytes.  Parameters not listed are skipped.
void split_header_value(const char *header, char *main_value, size_t main_size,
                        std::span<const char *const> names, std::span<char *const> values, size_t value_size);

// Room for a temporary path: "/tmp/cgicXXXXXX" or "/dev/shm/cgicXXXXXX"
// and its NUL.
inline constexpr size_t UPLOAD_TEMP_PATH_SIZE = 24;

// Creates a unique file "<folder>/cgicXXXXXX" (resolved through
// device_path) of mode 0600, open for writing; path gets its device path.
// PARSE_OK, or PARSE_IO when it cannot be made or restricted (nothing is
// left behind).
int make_upload_temp_file(char (&path)[UPLOAD_TEMP_PATH_SIZE], unique_fd &fd, const char *folder = PATH_TMP_DIR);
