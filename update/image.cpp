// Reading the upgrade image: the header, and the parts' data in pieces with
// their CRC-32.
#include "image.h"

#include "text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

std::string_view part_name(const image_part &part)
{
    return field_text(part.name);
}

bool part_present(const image_part &part)
{
    // A part counts as present only with a name, a non-zero offset and a non-zero size: offset 0
    // is the start of the header itself, and size 0 has no data to check or write.
    return !part_name(part).empty() && part.offset != 0 && part.size != 0;
}

// Reads exactly length bytes; a file that ends first is an I/O error.
static int read_exactly(int fd, void *buf, size_t length)
{
    auto *p = static_cast<uint8_t *>(buf);
    while (length > 0) {
        ssize_t n = read(fd, p, length);
        // A read interrupted by a signal is retried, so it does not fail the whole image.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // End of file before length bytes arrived has no errno of its own, so EIO is set and
            // the caller's perror prints an I/O error.
            if (n == 0)
                errno = EIO;
            return -1;
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

int image_open(const char *path, upgrade_image &image)
{
    image.path = path;
    image.fd.reset(open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!image.fd) {
        perror("open output imager");
        return -1;
    }
    struct stat st;
    if (fstat(image.fd.get(), &st) != 0) {
        perror("fstat output imager");
        return -1;
    }
    // Directories, devices and files that every user may write are refused, so the content cannot
    // be swapped by others between the checks and the flash writes; O_NOFOLLOW above already
    // refused a symbolic link at path.
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWOTH)) {
        fprintf(stderr, "\"%s\" is not a regular file that only its owner may change\n", path);
        return -1;
    }
    if (st.st_size < static_cast<off_t>(IMAGE_HEADER_SIZE)) {
        fprintf(stderr, "Bad size: \"%s\" is no valid image\n", path);
        return -1;
    }
    image.size = static_cast<uint64_t>(st.st_size);
    if (read_exactly(image.fd.get(), &image.header, sizeof image.header) != 0) {
        perror("read output imager");
        return -1;
    }
    return 0;
}

int image_read_part(int fd, const image_part &part, image_piece_sink sink, void *context, uint32_t &crc)
{
    // crc32(0, Z_NULL, 0) gives zlib's starting value, so crc starts fresh for each part whatever
    // the caller passed in.
    crc = static_cast<uint32_t>(crc32(0, Z_NULL, 0));
    if (lseek(fd, part.offset, SEEK_SET) < 0) {
        perror("lseek output imager");
        return -1;
    }
    uint8_t piece[IMAGE_PIECE_SIZE];
    // A part of 2500 bytes is read as pieces of 1024, 1024 and 452 bytes, each folded into crc
    // before the sink sees it.
    for (uint32_t left = part.size; left > 0;) {
        size_t length = left < sizeof piece ? left : sizeof piece;
        if (read_exactly(fd, piece, length) != 0) {
            perror("read output imager");
            return -1;
        }
        crc = static_cast<uint32_t>(crc32(crc, piece, static_cast<uInt>(length)));
        // The sink's failure is returned without a message here.
        if (sink && sink(context, piece, length) != 0)
            return -1;
        left -= static_cast<uint32_t>(length);
    }
    return 0;
}

int check_img_crc(const upgrade_image &image)
{
    for (const image_part &part : image.header.parts) {
        if (!part_present(part))
            continue;
        print_part(part, size_style::bytes_and_kib);
        uint32_t crc = 0;
        // A short read and a CRC mismatch print the same failure line.
        if (image_read_part(image.fd.get(), part, nullptr, nullptr, crc) != 0 || crc != part.crc) {
            printf("check_img_crc %.*s failed\n", static_cast<int>(part_name(part).size()), part_name(part).data());
            return -1;
        }
    }
    return 0;
}
