/*
 * Writes files so that a crash leaves either the old content or the new. The data first goes to a
 * temporary file beside the target, which is synced and renamed over the target, and then the
 * folder is synced. make_temp and finish_temp bracket each write. write_file_atomic and copy_file
 * fill the temporary between those two calls. move_file renames, or across file systems falls back
 * on copy_file and then unlink.
 */
#include "files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "unique_fd.h"

namespace {

// "a/b" gives "a"; "/b" gives "/" rather than an empty string; a bare name gives ".", the current
// folder.
std::string folder_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// write may take only part of the data, so this loops. An interrupted call is retried, and a
// return of 0 counts as failure so the loop cannot spin.
int write_all(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// A new file beside path, named path + ".XXXXXX"; *temp gets its name.
unique_fd make_temp(const std::string &path, mode_t mode, std::string *temp)
{
    *temp = path + ".XXXXXX";
    // mkostemp replaces the six X's in place, so temp's own buffer is passed. It creates the file
    // owner-only, so fchmod then applies the requested mode.
    unique_fd fd(mkostemp(temp->data(), O_CLOEXEC));
    if (fd && fchmod(fd.get(), mode) != 0)
        fd.reset();
    return fd;
}

// Syncs and closes the temporary, then renames it over path; the temporary
// is removed when anything fails.
int finish_temp(unique_fd fd, const std::string &temp, const std::string &path)
{
    // The sync comes before the rename, so the new name never points at data not yet on the
    // medium. The descriptor is closed whether or not the sync succeeded.
    bool ok = fsync(fd.get()) == 0;
    fd.reset();
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return sync_parent_folder(path);
    unlink(temp.c_str());
    return -1;
}

} // namespace

int sync_parent_folder(const std::string &path)
{
    // Syncing the folder puts its new entry, made by the rename, on the medium.
    unique_fd folder(open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder && fsync(folder.get()) == 0 ? 0 : -1;
}

int write_file_atomic(const std::string &path, std::string_view data, mode_t mode)
{
    std::string temp;
    unique_fd fd = make_temp(path, mode, &temp);
    if (!fd)
        return -1;
    if (write_all(fd.get(), data.data(), data.size()) != 0) {
        unlink(temp.c_str());
        return -1;
    }
    return finish_temp(std::move(fd), temp, path);
}

int copy_file(const std::string &from, const std::string &to, mode_t mode)
{
    // O_NOFOLLOW makes open fail on a symbolic link, and the S_ISREG check refuses folders,
    // devices and pipes.
    unique_fd in(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!in || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    std::string temp;
    unique_fd out = make_temp(to, mode, &temp);
    if (!out)
        return -1;
    char block[65536];
    for (;;) {
        ssize_t n = read(in.get(), block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            break;
        if (n < 0 || write_all(out.get(), block, static_cast<size_t>(n)) != 0) {
            unlink(temp.c_str());
            return -1;
        }
    }
    return finish_temp(std::move(out), temp, to);
}

int move_file(const std::string &from, const std::string &to)
{
    // rename fails with EXDEV between file systems; only then does the copy run, keeping from's
    // permission bits. Any other error ends the move.
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return sync_parent_folder(to);
    struct stat st;
    if (errno != EXDEV || lstat(from.c_str(), &st) != 0)
        return -1;
    if (copy_file(from, to, st.st_mode & 07777) != 0)
        return -1;
    return unlink(from.c_str()) == 0 ? 0 : -1;
}
