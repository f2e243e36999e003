/*
 * Fills a buffer from getrandom, looping over short reads and retrying calls a signal interrupted;
 * 0, or -1.
 */
#include "secure_random.h"

#include <cerrno>
#include <sys/random.h>

int secure_random(unsigned char *buf, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = getrandom(buf + got, size - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        got += static_cast<size_t>(n);
    }
    return 0;
}
