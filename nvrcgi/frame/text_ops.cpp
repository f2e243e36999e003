/*
 * Case-insensitive comparison and prefix tests, a search-and-replace into a caller's buffer, and a
 * strict parser of unsigned decimal numbers within given limits.
 */
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "request_env.h"

static int lower(unsigned char c)
{
    return std::tolower(c);
}

int str_eq_nocase(const char *a, const char *b)
{
    for (; *a && *b; a++, b++)
        if (lower(static_cast<unsigned char>(*a)) != lower(static_cast<unsigned char>(*b)))
            return 0;
    // The strings are equal only when both ended together: "abc" against "AB" stops at 'c' against
    // the terminator and gives 0.
    return *a == *b;
}

int str_begins_nocase(const char *text, const char *prefix)
{
    for (; *prefix; text++, prefix++)
        if (!*text || lower(static_cast<unsigned char>(*text)) != lower(static_cast<unsigned char>(*prefix)))
            return 0;
    return 1;
}

// The caller provides room; the GET rewrite only ever shrinks its source.
void str_replace_all(char *dst, const char *src, const char *search, const char *replacement)
{
    size_t slen = std::strlen(search), rlen = std::strlen(replacement);
    const char *hit;
    // An empty search never enters the loop, so src is copied unchanged.
    while (slen && (hit = std::strstr(src, search))) {
        size_t before = static_cast<size_t>(hit - src);
        std::memcpy(dst, src, before);
        dst += before;
        std::memcpy(dst, replacement, rlen);
        dst += rlen;
        src = hit + slen;
    }
    std::memmove(dst, src, std::strlen(src) + 1);
}

int parse_whole_number(const char *text, int32_t min, int32_t max, int32_t *out)
{
    // A leading digit is required, so "-5" or " 5", which strtol would take, give -1.
    if (!text || !std::isdigit(static_cast<unsigned char>(*text)))
        return -1;
    errno = 0;
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    // Trailing text fails: "12x" leaves end on 'x'.
    if (errno || *end != '\0' || v < min || v > max)
        return -1;
    *out = static_cast<int32_t>(v);
    return 0;
}
