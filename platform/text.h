// The one bounded text copy of the code base, and the one hex writer.
//
// Records hold NUL-terminated texts in fixed-width fields; every copy into
// such a field is cut at width - 1 and always terminated.  Nothing else in
// the tree copies text into a fixed buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Copies at most width - 1 bytes of src into dst and terminates it.  The
// copy also stops at a NUL inside src.  Returns the number of bytes copied.
inline size_t copy_text(char *dst, size_t width, std::string_view src)
{
    if (!dst || width == 0)
        return 0;
    size_t n = src.size();
    // An empty view may have no data pointer at all: memchr must not see it.
    if (const void *nul = n ? std::memchr(src.data(), '\0', n) : nullptr)
        n = static_cast<const char *>(nul) - src.data();
    if (n > width - 1)
        n = width - 1;
    if (n)
        std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
    return n;
}

template <size_t N>
inline size_t copy_text(char (&dst)[N], std::string_view src)
{
    return copy_text(dst, N, src);
}

// A view of a fixed-width text field that may lack its NUL (a daemon reply
// that filled the whole field): never reads past the field.
inline std::string_view field_text(const char *field, size_t width)
{
    const void *nul = std::memchr(field, '\0', width);
    return {field, nul ? static_cast<size_t>(static_cast<const char *>(nul) - field) : width};
}

template <size_t N>
inline std::string_view field_text(const char (&field)[N])
{
    return field_text(field, N);
}

// Writes the bytes as lowercase hex digits, two per byte, and a NUL; the
// field must have room for them (checked at compile time).  Session checks
// run it at every request: a table, not a formatted print per byte.
template <size_t N, size_t M>
inline void hex_text(const unsigned char (&bytes)[N], char (&hex)[M])
{
    static_assert(M >= 2 * N + 1, "hex text does not fit");
    constexpr char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < N; i++) {
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 15];
    }
    hex[2 * N] = '\0';
}
