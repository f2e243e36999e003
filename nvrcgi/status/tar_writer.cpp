// The download archive: the POSIX ustar format, as tar reads it.  Members
// are written straight from their files to the response, so no archive file
// is ever made.
#include "capture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "text.h"

namespace {

constexpr size_t BLOCK = 512;
// 10240 bytes; tar_finish pads the whole stream to a multiple of this.
constexpr size_t RECORD = 20 * BLOCK; // tar's usual blocking

struct ustar_header {
    char name[100];
    char mode[8];
    char uid[8];
    char gid[8];
    char size[12];
    char mtime[12];
    char checksum[8];
    char typeflag;
    char linkname[100];
    char magic[6];
    char version[2];
    char uname[32];
    char gname[32];
    char devmajor[8];
    char devminor[8];
    char prefix[155];
    char pad[12];
};
// These asserts pin the fields to the ustar offsets, so a field whose width changes fails to
// compile.
static_assert(sizeof(ustar_header) == BLOCK);
static_assert(offsetof(ustar_header, size) == 124);
static_assert(offsetof(ustar_header, checksum) == 148);
static_assert(offsetof(ustar_header, typeflag) == 156);
static_assert(offsetof(ustar_header, magic) == 257);
static_assert(offsetof(ustar_header, prefix) == 345);

// A number as octal digits filling the field but for its NUL.
template <size_t N>
void octal(char (&field)[N], unsigned long long value)
{
    // Fills N-1 zero-padded digits and ends with the NUL; for size[12] and 1000 bytes the field
    // holds "00000001750".
    std::snprintf(field, N, "%0*llo", static_cast<int>(N - 1), value);
}

bool put(tar_output &tar, const void *bytes, size_t n)
{
    if (std::fwrite(bytes, 1, n, tar.out) != n)
        return false;
    // written counts every byte sent, and pad_to reads it to find the next boundary.
    tar.written += n;
    return true;
}

bool pad_to(tar_output &tar, size_t unit)
{
    static const char zeros[BLOCK] = {};
    // With 1300 bytes written and unit 512, 1300 % 512 is 276, so 236 zero bytes follow; at 1536
    // the result is 0 and nothing is written.
    size_t rest = (unit - tar.written % unit) % unit;
    while (rest > 0) {
        const size_t n = std::min(rest, sizeof zeros);
        if (!put(tar, zeros, n))
            return false;
        rest -= n;
    }
    return true;
}

} // namespace

int tar_append(tar_output &tar, std::string_view name, int fd, const struct stat &st)
{
    ustar_header h{};
    copy_text(h.name, name);
    octal(h.mode, 0644);
    octal(h.uid, 0);
    octal(h.gid, 0);
    octal(h.size, static_cast<unsigned long long>(st.st_size));
    octal(h.mtime, static_cast<unsigned long long>(st.st_mtime));
    h.typeflag = '0';
    std::memcpy(h.magic, "ustar", 6);
    std::memcpy(h.version, "00", 2);
    // The checksum is taken with its own field as blanks.
    std::memset(h.checksum, ' ', sizeof h.checksum);
    unsigned sum = 0;
    // The sum covers all 512 bytes as unsigned values, including the eight blanks.
    for (unsigned char c : std::string_view(reinterpret_cast<const char *>(&h), sizeof h))
        sum += c;
    // Six digits and a NUL take seven bytes, so the eighth byte keeps the blank set above.
    std::snprintf(h.checksum, sizeof h.checksum, "%06o", sum);
    if (!put(tar, &h, sizeof h))
        return -1;

    char buf[64 * 1024];
    for (off_t left = st.st_size, at = 0; left > 0;) {
        // pread takes an explicit offset, so the descriptor's file position is not used or moved.
        // A file that yields fewer bytes than st_size reported ends in n <= 0 and fails the
        // member.
        const ssize_t n = pread(fd, buf, static_cast<size_t>(std::min<off_t>(left, sizeof buf)), at);
        if (n <= 0 || !put(tar, buf, static_cast<size_t>(n)))
            return -1;
        left -= n;
        at += n;
    }
    return pad_to(tar, BLOCK) ? 0 : -1;
}

int tar_finish(tar_output &tar)
{
    static const char end[2 * BLOCK] = {};
    // Two zero blocks end the archive, then the stream is padded to a full record and flushed; the
    // first failing step returns -1.
    return put(tar, end, sizeof end) && pad_to(tar, RECORD) && std::fflush(tar.out) == 0 ? 0 : -1;
}
