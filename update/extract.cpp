#include "extract.h"

#include "image.h"
#include "paths.h"
#include "unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The unpacked tool is run by root: anyone may run it, only root change it.
constexpr mode_t TOOL_MODE = 0755;

const image_part *find_part(const image_header &header, std::string_view name)
{
    for (const image_part &part : header.parts) {
        if (part_present(part) && part_name(part) == name)
            return &part;
    }
    return nullptr;
}

struct file_sink {
    int fd;
    const char *path;
};

int write_piece(void *context, const uint8_t *piece, size_t length)
{
    auto *sink = static_cast<file_sink *>(context);
    while (length > 0) {
        ssize_t n = write(sink->fd, piece, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            printf("write %s faild\n", sink->path);
            return -1;
        }
        piece += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

// Copies the part into a new file beside target and puts it in place only
// when it is whole and its CRC matches: a half-written or corrupt tool never
// stands at the target, and a link planted at the target is replaced, not
// followed.
int copy_part(const image_part &part, int image_fd, const std::string &target)
{
    std::string temp = target + ".XXXXXX";
    unique_fd out(mkostemp(temp.data(), O_CLOEXEC));
    if (!out) {
        perror(target.c_str());
        return -1;
    }
    file_sink sink{out.get(), target.c_str()};
    uint32_t crc = 0;
    int rc = image_read_part(image_fd, part, write_piece, &sink, crc);
    if (rc == 0 && crc != part.crc) {
        printf("check_img_crc %.*s failed\n", static_cast<int>(part_name(part).size()), part_name(part).data());
        rc = -1;
    }
    if (rc == 0 && (fchmod(out.get(), TOOL_MODE) != 0 || close(out.release()) != 0 ||
                    rename(temp.c_str(), target.c_str()) != 0)) {
        perror(target.c_str());
        rc = -1;
    }
    if (rc != 0)
        unlink(temp.c_str());
    return rc;
}

} // namespace

int extract_tool(const upgrade_image &image)
{
    const image_part *part = find_part(image.header, IMAGE_SLOTS[SLOT_CMD].name);
    if (!part) {
        printf("no %s part in %s\n", IMAGE_SLOTS[SLOT_CMD].name, image.path.c_str());
        return -1;
    }
    std::string target = device_path(PATH_EXTRACTED_TOOL);
    printf("Create file: %s \n", target.c_str());
    return copy_part(*part, image.fd.get(), target);
}
