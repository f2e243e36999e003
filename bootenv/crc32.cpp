// The CRC-32 exports.  A process that loads this library ahead of zlib finds
// this crc32 first for every caller, zlib's own inflate and gzip code
// included, so it must be exactly zlib's function: it hands the work to
// zlib's crc32_z, which nothing here redefines.
#include "bootenv.h"

#include <zlib.h>

unsigned long crc32(unsigned long crc, const unsigned char *buf, unsigned int len)
{
    return crc32_z(crc, buf, len);
}

unsigned long crc32_wd(unsigned long crc, const unsigned char *buf, unsigned int len)
{
    return crc32_z(crc, buf, len);
}

unsigned long crc32_no_comp(unsigned long crc, const unsigned char *buf, unsigned int len)
{
    // zlib complements the register on the way in and on the way out;
    // complementing around it leaves the bare table-driven update.
    if (!buf)
        return crc;
    return ~crc32_z(~crc & 0xFFFFFFFFul, buf, len) & 0xFFFFFFFFul;
}
