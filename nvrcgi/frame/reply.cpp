/*
 * Routes a daemon reply to the printer bound to its type, and gives endpoints one failure path for
 * replies too short to print, which still raises reply_received.
 */
#include "reply.h"

#include "messaging.h"
#include "output.h"

void reply_dispatch(std::span<const reply_binding> table, const kx_msg_header *header, const void *payload)
{
    if (!header || !payload || header->length == 0)
        return;
    for (const reply_binding &b : table) {
        if (b.type == header->type) {
            int count = b.record_size ? static_cast<int>(header->length / b.record_size) : 0;
            b.print(count, payload, header->length);
            return;
        }
    }
}

void reply_unreadable(int error_kind)
{
    cgi_error(error_kind);
    reply_received = 1;
}
