/*
 * Keeps the update's progress in one module-wide state and publishes it as a one-line JSON file,
 * replaced whole through a temporary file and a rename. progress_checking clears the state, so
 * progress_plan must come after it. Each part then calls progress_part, progress_bytes while
 * writing, and progress_part_done. The percent shown is the bytes of finished parts plus the
 * current part's bytes, against the planned total.
 */
#include "progress.h"

#include "paths.h"
#include "unique_fd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct progress_state {
    // The caller's pointers are kept, not copied, and progress_bytes reuses part, so these strings
    // must outlive later calls.
    const char *state = "";
    const char *part = "";
    int percent = -1;
    int code = 0;
    uint64_t total = 0;
    uint64_t done = 0; // bytes of the parts finished
};
progress_state current;

// Writes the file when anything shown changed.  Progress is advice for the
// pages: a file that cannot be written never fails the update.
void show(const char *state, const char *part, int percent, int code)
{
    // Nothing is written when every shown value is unchanged, so frequent byte reports cost
    // little.
    if (std::strcmp(state, current.state) == 0 && std::strcmp(part, current.part) == 0 &&
        percent == current.percent && code == current.code)
        return;
    current.state = state;
    current.part = part;
    current.percent = percent;
    current.code = code;
    char text[160];
    int length = std::snprintf(text, sizeof text, "{\"state\":\"%s\",\"part\":\"%s\",\"percent\":%d,\"code\":%d}\n",
                               state, part, percent, code);
    std::string path = device_path(PATH_UPFW_PROGRESS);
    // The temporary file sits next to the target, so the rename stays on one file system and
    // readers see either the old or the new file whole.
    std::string temp = path + ".XXXXXX";
    make_parent_folders(path);
    unique_fd fd(mkostemp(temp.data(), O_CLOEXEC));
    if (!fd)
        return;
    bool ok = fchmod(fd.get(), 0644) == 0 && write(fd.get(), text, static_cast<size_t>(length)) == length &&
              close(fd.release()) == 0 && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
}

int percent_of(uint64_t bytes)
{
    if (current.total == 0)
        return 0;
    // With a total of 2000 and 500 bytes done this gives 25; anything past the total is capped at
    // 100.
    uint64_t p = bytes * 100 / current.total;
    return p > 100 ? 100 : static_cast<int>(p);
}

} // namespace

void progress_checking()
{
    current = {};
    show("checking", "", 0, 0);
}

void progress_plan(uint64_t total)
{
    current.total = total;
    current.done = 0;
}

void progress_part(const char *part)
{
    show("writing", part, percent_of(current.done), 0);
}

void progress_bytes(uint64_t bytes_of_part)
{
    show("writing", current.part, percent_of(current.done + bytes_of_part), 0);
}

void progress_part_done(uint64_t part_size)
{
    current.done += part_size;
}

void progress_switching()
{
    show("switching", "", 100, 0);
}

void progress_finish(int code)
{
    // A failure keeps the last percent shown, or 0 when none was shown yet.
    show(code == 0 ? "done" : "failed", "", code == 0 ? 100 : current.percent < 0 ? 0 : current.percent, code);
}
