/*
 * Walks and edits the packed texts of a loaded environment. env_next_text steps over one
 * NUL-terminated text at a time, and env_find, find_end and both editors are built on it, so every
 * walk stops at the empty text or at the end of the span. env_remove shifts the later texts down
 * over the removed one and zeroes the freed tail. env_append locates the end and checks for room
 * before it writes anything, so an overflow leaves the data as it was.
 */
#include "env_text.h"

#include <cstring>

int env_next_text(std::span<const char> data, size_t &pos, std::string_view &text)
{
    if (pos >= data.size())
        return -1;
    // At the empty terminating text, pos is not moved and text keeps its old value, so repeated
    // calls keep returning 0.
    if (data[pos] == '\0')
        return 0;
    // The search is bounded by the span, so a last text without a NUL gives -1 instead of a read
    // past the area.
    const void *nul = std::memchr(data.data() + pos, '\0', data.size() - pos);
    if (!nul)
        return -1;
    size_t end = static_cast<size_t>(static_cast<const char *>(nul) - data.data());
    text = std::string_view(data.data() + pos, end - pos);
    // For "a=1\0b=2\0\0" and pos 0, text is "a=1" and pos becomes 4.
    pos = end + 1;
    return 1;
}

// Where the empty text that ends the data begins.
static env_status find_end(std::span<const char> data, size_t from, size_t &end)
{
    std::string_view text;
    int step;
    // The loop body is empty because env_next_text advances from itself.
    while ((step = env_next_text(data, from, text)) == 1) {
    }
    // A result of 0 leaves from on the terminator, so end is the index of the final NUL.
    end = from;
    return step == 0 ? env_status::ok : env_status::unterminated;
}

env_status env_find(std::span<const char> data, std::string_view name, size_t &start, std::string_view &value)
{
    size_t pos = 0;
    std::string_view text;
    for (;;) {
        size_t at = pos;
        int step = env_next_text(data, pos, text);
        if (step <= 0)
            return step == 0 ? env_status::missing : env_status::unterminated;
        // Requiring '=' right after name keeps name "boot" from matching "bootcmd=..."; the size
        // test keeps that index in range.
        if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') {
            start = at;
            value = text.substr(name.size() + 1);
            return env_status::ok;
        }
    }
}

env_status env_remove(std::span<char> data, size_t start)
{
    size_t next = start, end = 0;
    std::string_view text;
    if (env_next_text(data, next, text) != 1 || find_end(data, next, end) != env_status::ok)
        return env_status::unterminated;
    // Move the later texts and the ending empty text down, then clear the
    // bytes they leave behind so that no stale value lingers in the flash.
    std::memmove(data.data() + start, data.data() + next, end + 1 - next);
    // For "a=1\0b=2\0\0" and start 0: next is 4 and end is 8, five bytes move to 0, new_end is 4,
    // and bytes 5 to 8 are cleared.
    size_t new_end = start + (end - next);
    std::memset(data.data() + new_end + 1, 0, end - new_end);
    return env_status::ok;
}

env_status env_append(std::span<char> data, std::string_view name, std::span<const std::string_view> words)
{
    size_t end = 0;
    if (find_end(data, 0, end) != env_status::ok)
        return env_status::unterminated;
    // "name=", the words with a blank between each two, the text's NUL and
    // the final NUL.
    size_t needed = name.size() + 3;
    for (size_t i = 0; i < words.size(); i++)
        needed += words[i].size() + (i > 0 ? 1 : 0);
    // end is the index of the old final NUL, so that byte counts as free; the new text starts on
    // top of it. For name "x" and words "1" and "2", needed is 7: "x=1 2", its NUL and the final
    // NUL.
    if (data.size() - end < needed)
        return env_status::overflow;
    char *out = data.data() + end;
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    *out++ = '=';
    for (size_t i = 0; i < words.size(); i++) {
        if (i > 0)
            *out++ = ' ';
        std::memcpy(out, words[i].data(), words[i].size());
        out += words[i].size();
    }
    *out++ = '\0';
    *out = '\0';
    return env_status::ok;
}
