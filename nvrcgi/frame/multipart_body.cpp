// The multipart body: boundary scanning, part bodies to files or memory,
// and the loop over the parts.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "form.h"
#include "multipart.h"
#include "paths.h"
#include "request_env.h"

static_assert(sizeof(PATH_TMP_DIR) - 1 + sizeof("/cgicXXXXXX") <= UPLOAD_TEMP_PATH_SIZE);
static_assert(sizeof(PATH_SHM_DIR) - 1 + sizeof("/cgicXXXXXX") <= UPLOAD_TEMP_PATH_SIZE);

namespace {

enum {
    VALUE_START_SIZE = 256,  // in-memory values grow by doubling from here
    HEADER_ROOM = 1024,      // header names, values and their parameters
};

// Where the bytes of a part's body go: a file (through a block buffer), a
// growing memory value, or nowhere (the preamble).
struct part_sink {
    int fd = -1;
    std::unique_ptr<unsigned char[]> block;  // UPLOAD_BLOCK_SIZE bytes, for a file
    size_t pending = 0;                      // bytes of `block` not yet written to fd
    bool keep_value = false;
    char *value = nullptr;
    size_t capacity = 0;
    size_t length = 0;  // bytes taken so far
};

int write_all(int fd, const unsigned char *p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return -1;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

int flush_sink(part_sink &out)
{
    int rc = write_all(out.fd, out.block.get(), out.pending);
    out.pending = 0;
    return rc == 0 ? PARSE_OK : PARSE_IO;
}

// Appends n body bytes to the output.
int put_bytes(part_sink &out, const unsigned char *p, size_t n)
{
    if (out.fd >= 0) {
        out.length += n;
        if (out.pending + n > UPLOAD_BLOCK_SIZE) {
            if (flush_sink(out) != PARSE_OK)
                return PARSE_IO;
            if (n >= UPLOAD_BLOCK_SIZE)
                return write_all(out.fd, p, n) == 0 ? PARSE_OK : PARSE_IO;
        }
        std::memcpy(out.block.get() + out.pending, p, n);
        out.pending += n;
        return PARSE_OK;
    }
    if (!out.keep_value)
        return PARSE_OK;
    // The value doubles whenever only one byte would be left, which also
    // keeps room for its NUL.
    size_t capacity = out.capacity;
    while (out.length + n + 1 >= capacity)
        capacity *= 2;
    if (capacity != out.capacity) {
        char *grown = static_cast<char *>(std::realloc(out.value, capacity));
        if (!grown)
            return PARSE_NO_MEMORY;
        out.value = grown;
        out.capacity = capacity;
    }
    std::memcpy(out.value + out.length, p, n);
    out.length += n;
    return PARSE_OK;
}

// Copies bytes to `out` until the whole boundary line has been read.  On a
// mismatch after k matched bytes, the first of them is body data and the
// rest, with the byte that broke the match, are scanned again.
int scan_to_boundary(upload_stream &s, const unsigned char *line, int line_len, part_sink &out)
{
    unsigned char back[UPLOAD_RING_SIZE];
    int matched = 0;
    for (;;) {
        if (matched == 0) {
            // Bytes that cannot begin the boundary line are body data: a run
            // of them up to the next possible start goes out in one piece.
            std::span<const unsigned char> ahead = upload_stream_buffered(s);
            size_t run = 0;
            if (!ahead.empty()) {
                const void *start = std::memchr(ahead.data(), line[0], ahead.size());
                run = start ? static_cast<size_t>(static_cast<const unsigned char *>(start) - ahead.data())
                            : ahead.size();
            }
            if (run > 0) {
                int rc = put_bytes(out, ahead.data(), run);
                if (rc != PARSE_OK)
                    return rc;
                upload_stream_skip(s, static_cast<int>(run));
                continue;
            }
        }
        int c = upload_stream_getc(s);
        if (c < 0)
            return PARSE_IO;
        if (c == line[matched]) {
            if (++matched == line_len)
                return PARSE_OK;
            continue;
        }
        unsigned char data = matched == 0 ? static_cast<unsigned char>(c) : line[0];
        int rc = put_bytes(out, &data, 1);
        if (rc != PARSE_OK)
            return rc;
        if (matched > 0) {
            std::memcpy(back, line + 1, static_cast<size_t>(matched - 1));
            back[matched - 1] = static_cast<unsigned char>(c);
            upload_stream_unread(s, back, matched);
            matched = 0;
        }
    }
}

// After a boundary: CR LF is eaten; "--" (the end marker) is left to read.
int finish_boundary_line(upload_stream &s)
{
    unsigned char after[2];
    if (upload_stream_read(s, after, 2) != 2)
        return PARSE_IO;
    if (!(after[0] == '\r' && after[1] == '\n') && after[0] == '-')
        upload_stream_unread(s, after, 2);
    return PARSE_OK;
}

} // namespace

int skip_past_boundary(upload_stream &s, const char *boundary, int fd, char **value, int32_t *length, bool first)
{
    if (value)
        *value = nullptr;
    if (length)
        *length = 0;
    unsigned char line[UPLOAD_RING_SIZE];
    int line_len = std::snprintf(reinterpret_cast<char *>(line), sizeof line, first ? "--%s" : "\r\n--%s", boundary);
    // Every byte of a partial match may have to go back into the ring.
    if (line_len < 0 || line_len >= UPLOAD_RING_SIZE - 1)
        return PARSE_IO;

    part_sink out;
    out.fd = fd;
    out.keep_value = fd < 0 && value;
    if (fd >= 0) {
        out.block.reset(new (std::nothrow) unsigned char[UPLOAD_BLOCK_SIZE]);
        if (!out.block)
            return PARSE_NO_MEMORY;
    }
    if (out.keep_value) {
        out.value = static_cast<char *>(std::malloc(VALUE_START_SIZE));
        if (!out.value)
            return PARSE_NO_MEMORY;
        out.capacity = VALUE_START_SIZE;
    }
    int rc = scan_to_boundary(s, line, line_len, out);
    if (rc == PARSE_OK)
        rc = finish_boundary_line(s);
    if (rc == PARSE_OK && fd >= 0)
        rc = flush_sink(out);
    if (rc != PARSE_OK) {
        std::free(out.value);
        return rc;
    }
    if (out.keep_value) {
        out.value[out.length] = '\0';
        char *fitted = static_cast<char *>(std::realloc(out.value, out.length + 1));
        *value = fitted ? fitted : out.value;
    }
    if (length)
        *length = static_cast<int32_t>(out.length);
    return PARSE_OK;
}

int make_upload_temp_file(char (&path)[UPLOAD_TEMP_PATH_SIZE], unique_fd &fd, const char *folder)
{
    int length = std::snprintf(path, sizeof path, "%s/cgicXXXXXX", folder);
    if (length < 0 || length >= static_cast<int>(sizeof path)) {
        path[0] = '\0';
        return PARSE_IO;
    }
    std::string host = device_path(path);
    // The descriptor stays open for the body: the file is never opened
    // again by name in a directory that every process may write to.
    unique_fd created(mkostemp(host.data(), O_CLOEXEC));
    if (!created) {
        path[0] = '\0';
        return PARSE_IO;
    }
    if (fchmod(created.get(), 0600) != 0) {
        unlink(host.c_str());
        path[0] = '\0';
        return PARSE_IO;
    }
    std::memcpy(path + length - 6, host.data() + host.size() - 6, 6);
    fd = std::move(created);
    return PARSE_OK;
}

namespace {

// The texts a part's headers name; all start empty for each part.
struct part_fields {
    char disposition[HEADER_ROOM] = "";
    char name[HEADER_ROOM] = "";
    char file_name[HEADER_ROOM] = "";
    char content_type[HEADER_ROOM] = "";
};

void read_part_headers(upload_stream &s, part_fields &f)
{
    static constexpr const char *disposition_params[] = {"name", "filename"};
    char *const disposition_values[] = {f.name, f.file_name};
    char header[HEADER_ROOM], value[HEADER_ROOM];
    while (read_part_header(s, header, sizeof header, value, sizeof value)) {
        if (str_eq_nocase(header, "Content-Disposition"))
            split_header_value(value, f.disposition, sizeof f.disposition, disposition_params, disposition_values,
                               HEADER_ROOM);
        else if (str_eq_nocase(header, "Content-Type"))
            split_header_value(value, f.content_type, sizeof f.content_type, {}, {}, HEADER_ROOM);
    }
}

// Stores one form-data part: a file part in a new temporary file, any other
// part in memory.  Nothing of the part is left behind on failure.
int store_part(upload_stream &s, const char *boundary, const part_fields &f, const char *file_folder)
{
    char temp_path[UPLOAD_TEMP_PATH_SIZE] = "";
    unique_fd file;
    if (f.file_name[0] != '\0' && make_upload_temp_file(temp_path, file, file_folder) != PARSE_OK)
        return PARSE_IO;
    char *value = nullptr;
    int32_t length = 0;
    int rc = skip_past_boundary(s, boundary, file.get(), file ? nullptr : &value, &length, false);
    file.reset();
    if (rc == PARSE_OK && temp_path[0] != '\0') {
        value = strdup("");
        if (!value)
            rc = PARSE_NO_MEMORY;
    }
    // The entry takes the value over, also when it cannot be made.
    if (rc == PARSE_OK && form_append_entry(f.name, value, length, f.file_name, f.content_type, temp_path) != 0)
        rc = PARSE_NO_MEMORY;
    if (rc != PARSE_OK && temp_path[0] != '\0')
        unlink(device_path(temp_path).c_str());
    return rc;
}

} // namespace

int parse_multipart_body(const char *file_folder)
{
    if (g_request.content_length == 0)
        return PARSE_OK;
    const char *boundary = g_request.boundary ? g_request.boundary : "";
    // The reader holds a block of input: on the heap, not on the stack.
    std::unique_ptr<upload_stream> stream(new (std::nothrow) upload_stream);
    if (!stream)
        return PARSE_NO_MEMORY;
    upload_stream &s = *stream;
    upload_stream_init(s, g_request.in, g_request.content_length);

    // The preamble up to the opening boundary is dropped.  A body without
    // one is an empty submission.
    int rc = skip_past_boundary(s, boundary, -1, nullptr, nullptr, true);
    if (rc != PARSE_OK)
        return rc == PARSE_IO ? PARSE_OK : rc;

    for (;;) {
        unsigned char next[2];
        if (upload_stream_read(s, next, 2) != 2 || (next[0] == '-' && next[1] == '-'))
            return PARSE_OK;
        upload_stream_unread(s, next, 2);

        part_fields fields;
        read_part_headers(s, fields);
        if (str_eq_nocase(fields.disposition, "form-data"))
            rc = store_part(s, boundary, fields, file_folder);
        else  // not a form field: its body is passed over, never read as headers
            rc = skip_past_boundary(s, boundary, -1, nullptr, nullptr, false);
        if (rc != PARSE_OK)
            return rc;
    }
}
