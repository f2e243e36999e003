// Arbitrary upgrade images never crash the header and part-table reader,
// the listing, the CRC verification or the unpacking of the tool, and what
// they accept holds: a verified image has every present part inside the
// file with its CRC, and an unpacked tool is exactly its part's data.
//
// Input: byte 0 holds flags (bit 0: give every present part that lies inside
// the file its true CRC, so that runs get past the CRC check); the rest is
// the image file.
#include "extract.h"
#include "fuzz_support.h"
#include "image.h"
#include "paths.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <zlib.h>

namespace {

FILE *g_null = nullptr;

// The commands report on both streams at every run; the fuzzer's own
// reports still reach its log.
struct quiet {
    FILE *out = stdout, *err = stderr;
    quiet() { stdout = stderr = g_null; }
    ~quiet() { stdout = out; stderr = err; }
};

bool inside(const image_part &part, size_t file_size)
{
    return static_cast<uint64_t>(part.offset) + part.size <= file_size;
}

uint32_t crc_of(const std::string &image, const image_part &part)
{
    return static_cast<uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef *>(image.data()) + part.offset, part.size));
}

void seal(std::string &image)
{
    if (image.size() < IMAGE_HEADER_SIZE)
        return;
    auto *header = reinterpret_cast<image_header *>(image.data());
    for (image_part &part : header->parts) {
        if (part_present(part) && inside(part, image.size()))
            part.crc = crc_of(image, part);
    }
}

std::string read_whole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_make_root();
    g_null = fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    std::string image(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (data[0] & 1)
        seal(image);
    std::string path = device_path(PATH_DEFAULT_IMAGE);
    std::string tool = device_path(PATH_EXTRACTED_TOOL);
    make_parent_folders(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(image.data(), static_cast<std::streamsize>(image.size()));
    std::remove(tool.c_str());

    upgrade_image opened;
    int header_rc, verify_rc = -1, list_rc = -1, extract_rc = -1;
    {
        quiet q;
        header_rc = image_open(path.c_str(), opened);
        if (header_rc == 0) {
            verify_rc = check_img_crc(opened);
            list_rc = list_image(opened);
            extract_rc = extract_tool(opened);
        }
    }
    const image_header &header = opened.header;
    bool whole_header = image.size() >= IMAGE_HEADER_SIZE;
    fuzz_check((header_rc == 0) == whole_header, "the header is read exactly when the file holds one");
    fuzz_check((list_rc == 0) == whole_header, "the listing fails only for a file without a header");
    if (verify_rc == 0) {
        for (const image_part &part : header.parts) {
            if (part_present(part))
                fuzz_check(inside(part, image.size()) && crc_of(image, part) == part.crc,
                           "a verified part lies inside the file with its CRC");
        }
    }
    const image_part *cmd = nullptr;
    for (const image_part &part : header.parts) {
        if (!cmd && whole_header && part_present(part) && part_name(part) == "cmd")
            cmd = &part;
    }
    if (extract_rc == 0) {
        fuzz_check(cmd && read_whole(tool) == image.substr(cmd->offset, cmd->size),
                   "the unpacked tool is the cmd part's data");
    } else {
        fuzz_check(read_whole(tool).empty(), "a failed unpacking leaves no tool behind");
    }
    return 0;
}
