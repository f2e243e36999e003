/*
 * Percent-decodes in place: each escape's three bytes become one, so the write cursor never passes
 * the read cursor.
 */
#include "url_decode.h"

static int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int get_url_decode(char *text)
{
    if (!text)
        return -1;
    char *out = text;
    const char *in = text;
    while (*in) {
        // hex_value('\0') is -1, so a '%' at the very end never reads past the terminator.
        int high = in[0] == '%' ? hex_value(in[1]) : -1;
        // in[2] is read only after in[1] proved a hex digit, so it is never past the NUL; "%4" at
        // the end is copied unchanged.
        int low = high >= 0 ? hex_value(in[2]) : -1;
        if (low >= 0) {
            *out++ = static_cast<char>(high * 16 + low);
            in += 3;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
    return 0;
}
