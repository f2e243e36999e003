/*
 * Builds the bytes of an upgrade image in memory. Each part goes into the header entry of the slot
 * it names, and its data is appended after the 2048-byte header in the order given, with offset,
 * size and zlib CRC-32 recorded. Slots no part names stay all zero and so are not present. Also
 * parses version and date texts into the packed integers the header holds, and maps a slot's usual
 * name to its index.
 */
#include "image_build.h"

#include "text.h"

#include <cstdio>
#include <cstring>
#include <zlib.h>

std::string image_build(std::span<const image_build_part> parts)
{
    image_header header{};
    std::string data;
    bool used[IMAGE_SLOT_COUNT] = {};
    for (const image_build_part &p : parts) {
        // Keeps each entry's offset and size within 32 bits: a part whose data would end past
        // UINT32_MAX yields an empty result, the same as a reused slot.
        if (p.slot >= IMAGE_SLOT_COUNT || used[p.slot] || IMAGE_HEADER_SIZE + data.size() + p.data.size() > UINT32_MAX)
            return {};
        used[p.slot] = true;
        image_part &entry = header.parts[p.slot];
        // Offsets count from the start of the file: the first part lies at 2048, the second at
        // 2048 plus the first part's size.
        entry.offset = static_cast<uint32_t>(IMAGE_HEADER_SIZE + data.size());
        entry.size = static_cast<uint32_t>(p.data.size());
        entry.version = p.version;
        entry.date = p.date;
        entry.addr = p.addr;
        entry.flag = p.flag;
        copy_text(entry.name, p.name.empty() ? IMAGE_SLOTS[p.slot].name : p.name);
        entry.crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef *>(p.data.data()), static_cast<uInt>(p.data.size())));
        data += p.data;
    }
    std::string image(reinterpret_cast<const char *>(&header), sizeof header);
    return image + data;
}

// Parses count numbers separated by sep, each at most max.
static int parse_numbers(const char *text, char sep, unsigned *out, int count, unsigned max)
{
    const char *p = text;
    for (int i = 0; i < count; i++) {
        char *end = nullptr;
        unsigned long n = strtoul(p, &end, 10);
        if (end == p || n > max || *end != (i + 1 < count ? sep : '\0'))
            return -1;
        out[i] = static_cast<unsigned>(n);
        p = end + 1;
    }
    return 0;
}

int parse_version_text(const char *text, uint32_t &version)
{
    unsigned v[4];
    if (!text || parse_numbers(text, '.', v, 4, 255) != 0)
        return -1;
    version = v[0] << 24 | v[1] << 16 | v[2] << 8 | v[3];
    return 0;
}

int parse_date_text(const char *text, uint32_t &date)
{
    unsigned d[3];
    if (!text || parse_numbers(text, '/', d, 3, 65535) != 0 || d[1] > 255 || d[2] > 255)
        return -1;
    // The year fills bits 16-31, so it may reach 65535, while month and day get one byte each.
    date = d[0] << 16 | d[1] << 8 | d[2];
    return 0;
}

int slot_for_name(std::string_view name)
{
    for (size_t i = 0; i < IMAGE_SLOTS.size(); i++) {
        if (name == IMAGE_SLOTS[i].name)
            return static_cast<int>(i);
    }
    return -1;
}
