// The header block of one part, and the splitting of a header value into
// its main value and parameters.
#include <cstring>

#include "multipart.h"
#include "request_env.h"

static bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

static bool is_white(int c)
{
    return is_blank(c) || c == '\r' || c == '\n';
}

static bool is_alnum(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Drops the blanks after a header's ':'.  A line end is not skipped: an
// empty value must not pull the next line in.
static void skip_blanks(upload_stream &s)
{
    int c;
    while ((c = upload_stream_getc(s)) >= 0) {
        if (!is_blank(c)) {
            unsigned char back = static_cast<unsigned char>(c);
            upload_stream_unread(s, &back, 1);
            return;
        }
    }
}

bool read_part_header(upload_stream &s, char *name, size_t name_size, char *value, size_t value_size)
{
    size_t name_len = 0, value_len = 0;
    bool in_value = false;
    bool ended = false;
    for (;;) {
        int c = upload_stream_getc(s);
        if (c < 0) {
            ended = true;
            break;
        }
        if (c == '\r') {
            // CR LF, or a lone CR: the byte after it belongs to the next line.
            int next = upload_stream_getc(s);
            if (next >= 0 && next != '\n') {
                unsigned char back = static_cast<unsigned char>(next);
                upload_stream_unread(s, &back, 1);
            }
            break;
        }
        if (c == '\n')
            break;
        if (in_value) {
            if (value_len + 1 < value_size)
                value[value_len++] = static_cast<char>(c);
        } else if (c == ':' && name_len > 0) {
            in_value = true;
            skip_blanks(s);
        } else if (!is_white(c) && name_len + 1 < name_size) {
            name[name_len++] = static_cast<char>(c);
        }
    }
    name[name_len] = '\0';
    value[value_len] = '\0';
    // Only an empty line ends the block; a header with an empty value is
    // just a header with nothing to say.
    return !ended && name_len > 0;
}

static const char *skip_white(const char *p)
{
    while (is_white(static_cast<unsigned char>(*p)))
        p++;
    return p;
}

// Copies one value, quoted or bare, into dst (when given, cut at size - 1)
// and returns the position of the ';' that ends it, or of the end of text.
static const char *take_value(const char *p, char *dst, size_t size)
{
    size_t len = 0;
    auto put = [&](char c) {
        if (dst && len + 1 < size)
            dst[len++] = c;
    };
    if (*p == '"') {
        for (p++; *p && *p != '"'; p++)
            put(*p);
        while (*p && *p != ';')
            p++;
    } else {
        for (; *p && *p != ';'; p++)
            put(*p);
    }
    if (dst && size > 0)
        dst[len] = '\0';
    return p;
}

void split_header_value(const char *header, char *main_value, size_t main_size,
                        std::span<const char *const> names, std::span<char *const> values, size_t value_size)
{
    const char *p = take_value(skip_white(header), main_value, main_size);
    while (*p == ';') {
        p = skip_white(p + 1);
        char param[1024];
        size_t param_len = 0;
        for (; is_alnum(static_cast<unsigned char>(*p)); p++)
            if (param_len + 1 < sizeof param)
                param[param_len++] = *p;
        param[param_len] = '\0';
        p = skip_white(p);
        if (*p != '=')
            return;
        p = skip_white(p + 1);
        char *dst = nullptr;
        for (size_t i = 0; i < names.size() && i < values.size(); i++)
            if (str_eq_nocase(param, names[i])) {
                dst = values[i];
                break;
            }
        p = take_value(p, dst, value_size);
    }
}
