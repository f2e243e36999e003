// The message log: one JSON line per message received, written whole and
// at once, so that a test can read the log while coresim runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "kxsocket.h"

// 0, or -1 when the file cannot be opened for appending.
int msglog_open(const std::string &path);
// Appends {"conn":N,"sender":S,"id":I,"length":L,"payload":"<hex>"}; does
// nothing when no log is open.
void msglog_write(uint32_t connection, const kx_msg_header &header, std::span<const uint8_t> payload);
