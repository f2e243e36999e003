#include "upload_stream.h"

#include <algorithm>
#include <cstring>

void upload_stream_init(upload_stream &s, FILE *in, int32_t content_length)
{
    s.read_pos = 0;
    s.write_pos = 0;
    s.consumed = 0;
    s.content_length = content_length;
    s.in = in;
    s.input_left = std::max(content_length, 0);
    s.block_pos = 0;
    s.block_end = 0;
}

// Pulls the next block of the body from the input; false at its end.
static bool refill_block(upload_stream &s, bool &read_error)
{
    int want = std::min(s.input_left, UPLOAD_BLOCK_SIZE);
    if (want <= 0 || !s.in)
        return false;
    size_t got = std::fread(s.block, 1, static_cast<size_t>(want), s.in);
    if (got == 0) {
        read_error = std::ferror(s.in) != 0;
        return false;
    }
    s.input_left -= static_cast<int32_t>(got);
    s.block_pos = 0;
    s.block_end = static_cast<int32_t>(got);
    return true;
}

// Up to n bytes from the block reader: n unless the input ends first.
// -1 on a read error before any byte.
static int read_input(upload_stream &s, unsigned char *dst, int n)
{
    int copied = 0;
    bool read_error = false;
    while (copied < n) {
        if (s.block_pos == s.block_end && !refill_block(s, read_error))
            break;
        int take = std::min(n - copied, s.block_end - s.block_pos);
        std::memcpy(dst + copied, s.block + s.block_pos, static_cast<size_t>(take));
        s.block_pos += take;
        copied += take;
    }
    return copied == 0 && read_error ? -1 : copied;
}

int upload_stream_read(upload_stream &s, void *buf, int n)
{
    auto *dst = static_cast<unsigned char *>(buf);
    int from_ring = 0;
    while (from_ring < n && s.read_pos != s.write_pos) {
        dst[from_ring++] = s.ring[s.read_pos];
        s.read_pos = (s.read_pos + 1) % UPLOAD_RING_SIZE;
    }
    // Ring bytes count as taken again: the consumed count stays the true
    // position in the body, so the limit below never lets a read pass the
    // announced length.
    s.consumed += from_ring;

    int wanted = std::min(n - from_ring, s.content_length - s.consumed);
    if (wanted <= 0) {
        if (from_ring > 0)
            return from_ring;
        return n > 0 ? -1 : 0;
    }
    int got = read_input(s, dst + from_ring, wanted);
    if (got < 0)
        return from_ring > 0 ? from_ring : got;
    s.consumed += got;
    return from_ring + got;
}

void upload_stream_unread(upload_stream &s, const void *bytes, int n)
{
    s.consumed -= n;
    // Bytes that just came out of the block go back by stepping back in it.
    if (s.read_pos == s.write_pos && n <= s.block_pos &&
        std::memcmp(s.block + s.block_pos - n, bytes, static_cast<size_t>(n)) == 0) {
        s.block_pos -= n;
        return;
    }
    // Otherwise in front of whatever the ring still holds: they were read
    // before it, so they must come back before it.
    s.read_pos = ((s.read_pos - n) % UPLOAD_RING_SIZE + UPLOAD_RING_SIZE) % UPLOAD_RING_SIZE;
    const auto *src = static_cast<const unsigned char *>(bytes);
    for (int i = 0; i < n; i++)
        s.ring[(s.read_pos + i) % UPLOAD_RING_SIZE] = src[i];
}
