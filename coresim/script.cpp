/*
 * Loads a JSON script that maps message ids to canned replies, and serves them. script_load parses
 * the file with json-c, checks each entry and its replies, and stores the encoded replies in a
 * process-wide map keyed by id. script_replies returns a copy of the list for an id, or an empty
 * list. A payload comes either from hex text or from a list of typed fields, with integers written
 * little-endian. The first error prints the id and reply on stderr and stops the load; entries
 * stored before it stay, and ids that a later script omits are kept.
 */
#include "script.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <json-c/json.h>
#include <map>
#include <string_view>

#include "kxsocket.h"

namespace {

// Each entry in the map is replaced whole when its id is loaded again.
std::map<uint32_t, std::vector<sim_reply>> scripted;

// Where an error is, for the message on stderr.
struct place {
    uint32_t id;
    int reply; // 1-based, 0 for the entry itself
};

// Returns -1 so that callers can write return fail(...).
int fail(const place &at, const char *what)
{
    if (at.reply)
        fprintf(stderr, "coresim: script: id %u, reply %d: %s\n", at.id, at.reply, what);
    else
        fprintf(stderr, "coresim: script: id %u: %s\n", at.id, what);
    return -1;
}

// Keys are compared exactly, with case; an empty object passes.
bool only_keys(json_object *obj, std::initializer_list<std::string_view> allowed)
{
    json_object_object_foreach(obj, key, value) {
        (void)value;
        bool known = false;
        for (std::string_view a : allowed)
            known = known || a == key;
        if (!known)
            return false;
    }
    return true;
}

// A whole non-negative decimal number that fits 32 bits.
bool parse_u32(const char *text, uint32_t *out)
{
    // A leading digit is required, because strtoull would accept leading spaces, "+" and "-", and
    // "-1" would wrap around.
    if (!isdigit(static_cast<unsigned char>(*text)))
        return false;
    char *end = nullptr;
    unsigned long long v = strtoull(text, &end, 10);
    // For example, "12a" fails the end test and "4294967296" fails the range test.
    if (*end != '\0' || v > UINT32_MAX)
        return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// Hex digits in pairs; spaces may separate them for readability.
bool append_hex(std::string_view hex, std::vector<uint8_t> *out)
{
    // high holds the pending first digit of a pair, or -1 when none is pending. Spaces are skipped
    // anywhere, so "0 a" also gives 0x0a.
    int high = -1;
    for (char c : hex) {
        if (c == ' ')
            continue;
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
        int nibble = isdigit(static_cast<unsigned char>(c)) ? c - '0' : tolower(c) - 'a' + 10;
        if (high < 0) {
            high = nibble;
        } else {
            out->push_back(static_cast<uint8_t>(high << 4 | nibble));
            high = -1;
        }
    }
    // An odd number of digits fails.
    return high < 0;
}

// Reads an optional integer member; false when it is there but not an
// integer in [low, high].
bool int_member(json_object *obj, const char *key, int64_t low, int64_t high, int64_t *out)
{
    json_object *v = nullptr;
    if (!json_object_object_get_ex(obj, key, &v))
        return true; // absent: *out keeps its default
    // A float such as 3.0, or a string such as "3", is refused.
    if (!json_object_is_type(v, json_type_int))
        return false;
    int64_t n = json_object_get_int64(v);
    if (n < low || n > high)
        return false;
    *out = n;
    return true;
}

struct int_field {
    const char *name;
    int width;
    bool is_signed;
};
// Each entry gives the JSON key, the width in bytes and the signedness; append_field tries them in
// this order.
constexpr int_field INT_FIELDS[] = {
    {"i8", 1, true},  {"u8", 1, false},  {"i16", 2, true}, {"u16", 2, false},
    {"i32", 4, true}, {"u32", 4, false}, {"i64", 8, true}, {"u64", 8, false},
};

bool append_int(json_object *value, const int_field &f, std::vector<uint8_t> *out)
{
    if (!json_object_is_type(value, json_type_int))
        return false;
    uint64_t bits;
    if (f.width == 8) {
        // json-c keeps integers above INT64_MAX as unsigned; get_int64 then
        // saturates, so the sign test tells a negative number apart.
        int64_t as_signed = json_object_get_int64(value);
        if (!f.is_signed && as_signed < 0)
            return false;
        bits = f.is_signed ? static_cast<uint64_t>(as_signed) : json_object_get_uint64(value);
    } else {
        int64_t v = json_object_get_int64(value);
        // Width 2 gives top 65536, so the range is -32768 to 32767 when signed and 0 to 65535 when
        // unsigned.
        int64_t top = int64_t(1) << (8 * f.width);
        int64_t low = f.is_signed ? -top / 2 : 0;
        int64_t high = f.is_signed ? top / 2 - 1 : top - 1;
        if (v < low || v > high)
            return false;
        bits = static_cast<uint64_t>(v);
    }
    // The low byte comes first; {"i16": -2} gives fe ff.
    for (int i = 0; i < f.width; ++i)
        out->push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return true;
}

// {"text": "abc", "width": 32}: the text, zero-filled to the width (a text
// as long as the width fills the field without a NUL); without a width the
// text and its NUL.
bool append_text(json_object *field, json_object *value, std::vector<uint8_t> *out)
{
    if (!json_object_is_type(value, json_type_string))
        return false;
    std::string_view text(json_object_get_string(value), json_object_get_string_len(value));
    // The default width is the text plus its NUL, so "abc" gives 61 62 63 00; with width 5 it
    // gives 61 62 63 00 00.
    int64_t width = static_cast<int64_t>(text.size()) + 1;
    if (!int_member(field, "width", 1, KX_MAX_PAYLOAD, &width) || static_cast<int64_t>(text.size()) > width)
        return false;
    out->insert(out->end(), text.begin(), text.end());
    out->resize(out->size() + static_cast<size_t>(width) - text.size(), 0);
    return true;
}

// One typed field: {"i32": -1}, {"u16": 7}, {"text": "abc", "width": 32},
// {"zero": 12} (that many zero bytes) or {"hex": "0a0b"} (raw bytes).
bool append_field(json_object *field, std::vector<uint8_t> *out)
{
    if (!json_object_is_type(field, json_type_object))
        return false;
    json_object *v = nullptr;
    for (const int_field &f : INT_FIELDS) {
        // An integer key must be the object's only key, so {"i32": 1, "u8": 2} fails.
        if (json_object_object_get_ex(field, f.name, &v))
            return json_object_object_length(field) == 1 && append_int(v, f, out);
    }
    if (json_object_object_get_ex(field, "text", &v))
        return only_keys(field, {"text", "width"}) && append_text(field, v, out);
    // Only "text" may come with a second key; "hex" and "zero" must stand alone.
    if (json_object_object_length(field) != 1)
        return false;
    if (json_object_object_get_ex(field, "hex", &v))
        return json_object_is_type(v, json_type_string) && append_hex(json_object_get_string(v), out);
    // Starting at -1 makes an object whose one key is unknown fail, because int_member leaves the
    // value at -1.
    int64_t zeros = -1;
    if (!int_member(field, "zero", 0, KX_MAX_PAYLOAD, &zeros) || zeros < 0)
        return false;
    out->resize(out->size() + static_cast<size_t>(zeros), 0);
    return true;
}

constexpr int64_t MAX_DELAY_MS = 3600 * 1000;
constexpr int64_t MAX_REPEAT = 100000;

// {"type": T, "hex": "..." | "fields": [...], "delay_ms": D, "repeat": N}
int parse_reply(json_object *obj, const place &at, std::vector<sim_reply> *replies)
{
    if (!json_object_is_type(obj, json_type_object))
        return fail(at, "a reply is an object");
    if (!only_keys(obj, {"type", "hex", "fields", "delay_ms", "repeat"}))
        return fail(at, "unknown key (known: type, hex, fields, delay_ms, repeat)");
    // Defaults: the type is the id plus REPLY_TYPE_OFFSET, with no delay and one copy.
    int64_t type = int64_t(at.id) + REPLY_TYPE_OFFSET, delay = 0, repeat = 1;
    if (!int_member(obj, "type", 0, UINT32_MAX, &type))
        return fail(at, "\"type\" is a 32-bit unsigned integer");
    if (!int_member(obj, "delay_ms", 0, MAX_DELAY_MS, &delay))
        return fail(at, "\"delay_ms\" is an integer from 0 to 3600000");
    if (!int_member(obj, "repeat", 1, MAX_REPEAT, &repeat))
        return fail(at, "\"repeat\" is an integer from 1 to 100000");

    // With neither "hex" nor "fields" the payload is empty.
    sim_reply reply{static_cast<uint32_t>(type), {}, static_cast<int>(delay)};
    json_object *hex = nullptr, *fields = nullptr;
    json_object_object_get_ex(obj, "hex", &hex);
    json_object_object_get_ex(obj, "fields", &fields);
    if (hex && fields)
        return fail(at, "give \"hex\" or \"fields\", not both");
    if (hex && (!json_object_is_type(hex, json_type_string) || !append_hex(json_object_get_string(hex), &reply.payload)))
        return fail(at, "\"hex\" is a text of hex digit pairs");
    if (fields) {
        if (!json_object_is_type(fields, json_type_array))
            return fail(at, "\"fields\" is a list");
        for (size_t i = 0; i < json_object_array_length(fields); ++i) {
            if (!append_field(json_object_array_get_idx(fields, i), &reply.payload))
                return fail(at, "bad field (see docs/coresim.md)");
        }
    }
    // The size is checked only after every field has been appended.
    if (reply.payload.size() > KX_MAX_PAYLOAD)
        return fail(at, "payload too long");
    // Each copy keeps the same delay.
    replies->insert(replies->end(), static_cast<size_t>(repeat), reply);
    return 0;
}

// {"replies": [...], "delay_ms": D, "silent": true|false}
int parse_entry(uint32_t id, json_object *entry)
{
    const place at{id, 0};
    if (!json_object_is_type(entry, json_type_object))
        return fail(at, "an entry is an object");
    if (!only_keys(entry, {"replies", "delay_ms", "silent"}))
        return fail(at, "unknown key (known: replies, delay_ms, silent)");
    int64_t delay = 0;
    if (!int_member(entry, "delay_ms", 0, MAX_DELAY_MS, &delay))
        return fail(at, "\"delay_ms\" is an integer from 0 to 3600000");
    json_object *silent = nullptr, *list = nullptr;
    if (json_object_object_get_ex(entry, "silent", &silent) && !json_object_is_type(silent, json_type_boolean))
        return fail(at, "\"silent\" is true or false");
    std::vector<sim_reply> replies;
    if (json_object_object_get_ex(entry, "replies", &list)) {
        if (!json_object_is_type(list, json_type_array))
            return fail(at, "\"replies\" is a list");
        for (size_t i = 0; i < json_object_array_length(list); ++i) {
            if (parse_reply(json_object_array_get_idx(list, i), {id, static_cast<int>(i) + 1}, &replies) != 0)
                return -1;
        }
    }
    // Silent drops the replies only after all of them have passed the checks; an empty list is
    // still stored, so the id answers with nothing.
    if (silent && json_object_get_boolean(silent))
        replies.clear();
    // The entry's delay is added to the first reply only. For example, an entry delay of 500 with
    // reply delays 100 and 0 gives 600 and 0.
    if (!replies.empty())
        replies.front().delay_ms += static_cast<int>(delay);
    // This replaces any earlier list for the id.
    scripted[id] = std::move(replies);
    return 0;
}

int load_entries(json_object *root, const std::string &path)
{
    if (!json_object_is_type(root, json_type_object)) {
        fprintf(stderr, "coresim: script %s: the script is an object keyed by message id\n", path.c_str());
        return -1;
    }
    json_object_object_foreach(root, key, entry) {
        uint32_t id = 0;
        // Keys must be plain decimal ids; "0x10" or "-1" stops the load.
        if (!parse_u32(key, &id)) {
            fprintf(stderr, "coresim: script %s: key \"%s\" is not a message id\n", path.c_str(), key);
            return -1;
        }
        if (parse_entry(id, entry) != 0)
            return -1;
    }
    return 0;
}

} // namespace

int script_load(const std::string &path)
{
    json_object *root = json_object_from_file(path.c_str());
    if (!root) {
        fprintf(stderr, "coresim: script %s: %s\n", path.c_str(), json_util_get_last_err());
        return -1;
    }
    int rc = load_entries(root, path);
    // The parsed tree is released here; the stored replies hold their own byte vectors.
    json_object_put(root);
    return rc;
}

std::vector<sim_reply> script_replies(uint32_t id, std::span<const uint8_t> payload)
{
    (void)payload; // scripts answer by id alone
    auto found = scripted.find(id);
    // A copy is returned, so the caller may change or consume it without touching the script.
    return found == scripted.end() ? std::vector<sim_reply>{} : found->second;
}
