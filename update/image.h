// The upgrade image: a 2048-byte header of eight 80-byte part entries, then
// the parts' data.  Integers are 32-bit little-endian (docs/update.md).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "paths.h"
#include "unique_fd.h"

static_assert(std::endian::native == std::endian::little, "the image is read in place as little-endian");

inline constexpr size_t IMAGE_HEADER_SIZE = 2048;
inline constexpr size_t IMAGE_SLOT_COUNT = 8;
inline constexpr size_t IMAGE_NAME_SIZE = 52;
// Parts are read, checked and copied in pieces of this size.
inline constexpr size_t IMAGE_PIECE_SIZE = 1024;

struct image_part {
    uint32_t offset;  // of the data from the start of the file
    uint32_t size;    // of the data in bytes
    uint32_t version; // a.b.c.d, a in the top byte
    uint32_t addr;    // load address, shown only
    uint32_t flag;    // shown only
    uint32_t date;    // year in bits 16-31, month 8-15, day 0-7
    char name[IMAGE_NAME_SIZE];
    uint32_t crc;     // zlib CRC-32 of the data
};
static_assert(sizeof(image_part) == 80);
static_assert(offsetof(image_part, version) == 8);
static_assert(offsetof(image_part, date) == 20);
static_assert(offsetof(image_part, name) == 24);
static_assert(offsetof(image_part, crc) == 76);

// The optional signature block in the header's second half
// (docs/update.md): "SIG1", the signature's length, the signature.
inline constexpr size_t IMAGE_SIGNATURE_OFFSET = 1024;
inline constexpr size_t IMAGE_SIGNATURE_MAX = 1016;
inline constexpr char IMAGE_SIGNATURE_MAGIC[4] = {'S', 'I', 'G', '1'};
struct image_signature {
    char magic[4];
    uint32_t length;
    uint8_t bytes[IMAGE_SIGNATURE_MAX];
};
static_assert(sizeof(image_signature) == IMAGE_HEADER_SIZE - IMAGE_SIGNATURE_OFFSET);

struct image_header {
    std::array<image_part, IMAGE_SLOT_COUNT> parts;
    uint8_t unused[IMAGE_SIGNATURE_OFFSET - IMAGE_SLOT_COUNT * sizeof(image_part)];
    image_signature signature; // all zero in an unsigned image
};
static_assert(sizeof(image_header) == IMAGE_HEADER_SIZE);
static_assert(offsetof(image_header, signature) == IMAGE_SIGNATURE_OFFSET);
static_assert(offsetof(image_signature, length) == 4 && offsetof(image_signature, bytes) == 8);

// The slot decides what a part is; these are the names images carry.
enum image_slot : unsigned {
    SLOT_BLD = 0,   // boot loader, variant 1
    SLOT_KER = 1,   // kernel
    SLOT_FS = 2,    // root file system
    SLOT_CMD = 3,   // the update tool itself
    SLOT_PARAM = 4, // base parameters
    SLOT_JPG = 5,   // boot logo
    SLOT_BLD2 = 6,  // boot loader, variant 2
    SLOT_TOOL = 7,
};

struct image_slot_info {
    const char *name;
    const char *extract_path; // fixed device path
};
inline constexpr std::array<image_slot_info, IMAGE_SLOT_COUNT> IMAGE_SLOTS = {{
    {"bld", "/dev/shm/bld.bin"},
    {"ker", "/dev/shm/ker.bin"},
    {"fs", "/dev/shm/ubifs.bin"},
    {"cmd", "/dev/shm/update"},
    {"param", "/dev/shm/param"},
    {"jpg", "/dev/shm/boot.jpg"},
    {"bld2", "/dev/shm/bld2.bin"},
    {"tool", "/dev/shm/tool.bin"},
}};

// Where the recorder's firmware upgrade leaves the image.
inline constexpr const char *PATH_DEFAULT_IMAGE = PATH_RECORDER_IMAGE;

// The entry's name, never reading past its field.
std::string_view part_name(const image_part &part);
// Present: a name, and both offset and size non-zero.
bool part_present(const image_part &part);

// Bytes of a version a.b.c.d (index 0 is a) and of a date.
inline unsigned version_byte(uint32_t version, unsigned index)
{
    return (version >> (24 - 8 * index)) & 0xFF;
}
inline unsigned date_year(uint32_t date) { return date >> 16; }
inline unsigned date_month(uint32_t date) { return (date >> 8) & 0xFF; }
inline unsigned date_day(uint32_t date) { return date & 0xFF; }

// An image opened once for everything the tool does with it.  The image
// lies in "/dev/shm", where anyone may create files: it is opened without
// following a link, must be a regular file that no one but its owner may
// change, and every later read (checks, signature, flash writes) goes
// through this one descriptor, never through the name again.
struct upgrade_image {
    unique_fd fd;
    image_header header{};
    uint64_t size = 0; // of the file
    std::string path;  // host path, for messages
};

// Opens the image at host path and reads its header.  0, or -1 after a
// message (perror, or "Bad size" for a file shorter than the header).
int image_open(const char *path, upgrade_image &image);

// Reads the part's data from fd in pieces, passes each piece to sink (when
// given) and folds it into crc, which ends as the CRC-32 of the data.  A part
// that runs past the end of the file fails.  0, or -1 after a message (or
// the sink's own -1).
using image_piece_sink = int (*)(void *context, const uint8_t *piece, size_t length);
int image_read_part(int fd, const image_part &part, image_piece_sink sink, void *context, uint32_t &crc);

// Prints every present entry and checks its CRC-32; stops at the first
// mismatch.  0, or -1 after a message.
int check_img_crc(const upgrade_image &image);

// How an entry's size is shown: "size    = %d K" when listing, with the
// hexadecimal byte count too when verifying.
enum class size_style { kib, bytes_and_kib };
// Prints one entry: its name, the details when present, its version.
void print_part(const image_part &part, size_style style);
// The -l command: "Image info: " and every named entry.
int list_image(const upgrade_image &image);
