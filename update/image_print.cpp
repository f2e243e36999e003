// Showing the image header: the -l listing, and each entry as the
// verification goes through it.
#include "image.h"

#include <cstdio>

void print_part(const image_part &part, size_style style)
{
    std::string_view name = part_name(part);
    printf("%.*s: \n", static_cast<int>(name.size()), name.data());
    // Only the offset and size decide whether details print, so a named entry without data shows
    // just its name and version.
    if (part.offset != 0 && part.size != 0) {
        // Rounded down: a 1536-byte part shows as 1 K.
        int kib = static_cast<int>(part.size / 1024);
        printf("offset  = 0x%08X\n", part.offset);
        if (style == size_style::kib)
            printf("size    = %d K\n", kib);
        else
            printf("size    = 0x%08X (%d K)\n", part.size, kib);
        printf("addr    = 0x%08X\n", part.addr);
        printf("flag    = 0x%08X\n", part.flag);
        printf("date    = %u/%u/%u\n", date_year(part.date), date_month(part.date), date_day(part.date));
        printf("crc32   = 0x%08X\n", part.crc);
    }
    printf("version = %u.%u.%u.%u\n", version_byte(part.version, 0), version_byte(part.version, 1),
           version_byte(part.version, 2), version_byte(part.version, 3));
}

int list_image(const upgrade_image &image)
{
    // No newline, so the first entry's name follows on the same line.
    printf("Image info: ");
    for (const image_part &part : image.header.parts) {
        // An entry with a name but no data is still listed here, unlike in the CRC check.
        if (!part_name(part).empty())
            print_part(part, size_style::kib);
    }
    return 0;
}
