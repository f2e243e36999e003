// Whole frames on a stream socket: a 16-byte header of four little-endian
// words followed by the payload (docs/wire-format.md).  Both ends of the
// daemon socket use these, so the encoding lives in one place.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kxsocket.h"

// Writes one frame; the header's length word is payload.size().  0, or -1
// when the connection failed, possibly after part of the frame went out:
// the connection is then unusable.
int kx_write_frame(int fd, uint32_t sender, uint32_t type, uint32_t sequence, std::span<const uint8_t> payload);

// Reads one whole frame into header (host byte order) and payload.  0, or
// -1 at the end of the stream, on a failed or short read, or when the
// header announces more than KX_MAX_PAYLOAD bytes; in every -1 case the
// stream is out of step and the connection has to end.
int kx_read_frame(int fd, kx_msg_header *header, std::vector<uint8_t> *payload);
