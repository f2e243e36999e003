// The reader of a multipart request body: standard input seen through a
// small put-back ring, so that the parser can look ahead for a boundary line
// and return the bytes that turned out not to belong to it.
//
// The body is scanned one byte at a time, but standard input is pulled in
// large blocks: one read per block instead of one system call per byte keeps
// uploads of tens of megabytes fast.  No more than CONTENT_LENGTH bytes are
// ever taken from the input, so a web server that keeps the connection open
// after the body never leaves the program waiting for bytes that will not come.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

inline constexpr int UPLOAD_RING_SIZE = 1024;
inline constexpr int UPLOAD_BLOCK_SIZE = 256 * 1024;

struct upload_stream {
    // Put-back ring: empty when the read position equals the write position.
    unsigned char ring[UPLOAD_RING_SIZE];
    int32_t read_pos;
    int32_t write_pos;
    // Body bytes handed to the parser so far, less the bytes pushed back.
    int32_t consumed;
    int32_t content_length;

    // The block reader under the ring.
    FILE *in;
    int32_t input_left;  // body bytes not yet pulled from `in`
    int32_t block_pos;
    int32_t block_end;
    unsigned char block[UPLOAD_BLOCK_SIZE];
};

void upload_stream_init(upload_stream &s, FILE *in, int32_t content_length);

// Up to n bytes, first from the ring, then from the input, never past the
// announced length.  Returns the count delivered; -1 when nothing is left of
// the body (n > 0); 0 for n == 0 or input that ended early; -1 on a read error
// with nothing delivered.
int upload_stream_read(upload_stream &s, void *buf, int n);

// Gives back the last n bytes read (n < UPLOAD_RING_SIZE - bytes still held):
// they are delivered again before anything else, in the same order.
void upload_stream_unread(upload_stream &s, const void *bytes, int n);

// One byte (0-255), or -1 at the end of the body or on a read error: the same
// as upload_stream_read with n == 1, with the common case kept inline.
inline int upload_stream_getc(upload_stream &s)
{
    if (s.read_pos == s.write_pos && s.block_pos < s.block_end) {
        s.consumed++;
        return s.block[s.block_pos++];
    }
    unsigned char c;
    return upload_stream_read(s, &c, 1) == 1 ? c : -1;
}

// The bytes the block reader holds that come next, when the ring is empty
// (else none).  A scanner may look at a run of them and take it at once with
// upload_stream_skip, exactly as if it had read them one by one.
inline std::span<const unsigned char> upload_stream_buffered(const upload_stream &s)
{
    if (s.read_pos != s.write_pos)
        return {};
    return {s.block + s.block_pos, static_cast<size_t>(s.block_end - s.block_pos)};
}

inline void upload_stream_skip(upload_stream &s, int n)
{
    s.block_pos += n;
    s.consumed += n;
}
