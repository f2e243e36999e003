// The reply callback convention shared by every module.
//
// A module lists the reply types it prints in a constant table; its callback
// hands the table to reply_dispatch, which ignores empty replies (the
// handler then waits out its limit), computes the record count and calls
// the printer.  The printer answers and then raises reply_received.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "kxsocket.h"

// count: whole records in the payload (0 for a reply shorter than one
// record); length: payload bytes, for replies of varying shape.
using reply_printer = void (*)(int count, const void *payload, uint32_t length);

struct reply_binding {
    uint32_t type;         // reply type: request id + 5000
    uint32_t record_size;  // bytes of one record
    reply_printer print;
};

void reply_dispatch(std::span<const reply_binding> table, const kx_msg_header *header, const void *payload);

// A reply too short for its printer: the endpoint's failure answer
// (cgi_error of error_kind), and reply_received raised to 1 all the same.
void reply_unreadable(int error_kind);

// Record i of a reply payload that holds more than i records (the count
// reply_dispatch hands the printer), read without alignment assumptions.
template <typename Record>
Record reply_item(const void *payload, int i)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    Record record;
    std::memcpy(&record, static_cast<const char *>(payload) + static_cast<size_t>(i) * sizeof record, sizeof record);
    return record;
}
