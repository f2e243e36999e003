/*
 * Writes and reads whole frames on a stream socket: a 16-byte header of four little-endian words
 * laid out as kx_msg_header, then the payload. kx_write_frame encodes the header with put_le32 and
 * sends header and payload together with sendmsg, resuming after partial sends. kx_read_frame
 * takes the header through read_exact, decodes it with get_le32, then reads exactly the payload it
 * announces. Both sides refuse payloads above KX_MAX_PAYLOAD.
 */
#include "kxframe.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>

namespace {

constexpr size_t HEADER_SIZE = sizeof(kx_msg_header);

// Byte by byte, so the wire order is little-endian whatever the host's order is.
void put_le32(uint8_t *at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get_le32(const uint8_t *at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Reads exactly size bytes; the end of the stream in the middle is a failure.
int read_exact(int fd, uint8_t *to, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = recv(fd, to + got, size - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A recv of 0 is the end of the stream; before size bytes have arrived that leaves a
        // partial frame, so it fails like an error.
        if (n <= 0)
            return -1;
        got += static_cast<size_t>(n);
    }
    return 0;
}

} // namespace

int kx_write_frame(int fd, uint32_t sender, uint32_t type, uint32_t sequence, std::span<const uint8_t> payload)
{
    if (payload.size() > KX_MAX_PAYLOAD)
        return -1;
    uint8_t header[HEADER_SIZE];
    put_le32(header + offsetof(kx_msg_header, sender), sender);
    put_le32(header + offsetof(kx_msg_header, type), type);
    put_le32(header + offsetof(kx_msg_header, sequence), sequence);
    put_le32(header + offsetof(kx_msg_header, length), static_cast<uint32_t>(payload.size()));

    iovec parts[2] = {{header, HEADER_SIZE}, {const_cast<uint8_t *>(payload.data()), payload.size()}};
    msghdr msg{};
    msg.msg_iov = parts;
    // An empty payload goes out as the header alone, with no second, zero-length part.
    msg.msg_iovlen = payload.empty() ? 1 : 2;
    size_t left = HEADER_SIZE + payload.size();
    while (left > 0) {
        // MSG_NOSIGNAL: a peer that went away is a failed send, not a SIGPIPE.
        ssize_t n = sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        left -= static_cast<size_t>(n);
        size_t done = static_cast<size_t>(n);
        // Drops the parts sendmsg finished and moves into the first unfinished one; with a 16-byte
        // header and a 100-byte payload, a send of 20 drops the header and leaves the payload part
        // 4 bytes in with 96 to go, matching left.
        while (msg.msg_iovlen > 0 && done >= msg.msg_iov->iov_len) {
            done -= msg.msg_iov->iov_len;
            ++msg.msg_iov;
            --msg.msg_iovlen;
        }
        if (msg.msg_iovlen > 0) {
            msg.msg_iov->iov_base = static_cast<uint8_t *>(msg.msg_iov->iov_base) + done;
            msg.msg_iov->iov_len -= done;
        }
    }
    return 0;
}

int kx_read_frame(int fd, kx_msg_header *header, std::vector<uint8_t> *payload)
{
    uint8_t raw[HEADER_SIZE];
    if (read_exact(fd, raw, HEADER_SIZE) != 0)
        return -1;
    header->sender = get_le32(raw + offsetof(kx_msg_header, sender));
    header->type = get_le32(raw + offsetof(kx_msg_header, type));
    header->sequence = get_le32(raw + offsetof(kx_msg_header, sequence));
    header->length = get_le32(raw + offsetof(kx_msg_header, length));
    // Checked before resize, so a corrupt length word cannot make the reader allocate beyond the
    // 16 MiB cap.
    if (header->length > KX_MAX_PAYLOAD)
        return -1;
    payload->resize(header->length);
    return read_exact(fd, payload->data(), header->length);
}
