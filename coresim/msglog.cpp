#include "msglog.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int log_fd = -1;

} // namespace

int msglog_open(const std::string &path)
{
    log_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return log_fd < 0 ? -1 : 0;
}

void msglog_write(uint32_t connection, const kx_msg_header &header, std::span<const uint8_t> payload)
{
    if (log_fd < 0)
        return;
    char head[128];
    snprintf(head, sizeof head, "{\"conn\":%u,\"sender\":%u,\"id\":%u,\"length\":%u,\"payload\":\"",
             connection, header.sender, header.type, header.length);
    std::string line = head;
    line.reserve(line.size() + 2 * payload.size() + 3);
    static constexpr char DIGITS[] = "0123456789abcdef";
    for (uint8_t b : payload) {
        line += DIGITS[b >> 4];
        line += DIGITS[b & 15];
    }
    line += "\"}\n";
    // One write per line on an append-only file: lines of concurrent
    // connections never interleave (a reader skips a last line that has
    // no newline yet).
    if (write(log_fd, line.data(), line.size()) < 0)
        perror("coresim: log");
}
