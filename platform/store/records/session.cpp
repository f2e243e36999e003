// The session slots file: read under a shared lock, changed under an
// exclusive one.  fcntl locks belong to the process, so threads of one
// process (the tests, coresim's helpers) also take a mutex first.
#include "session.h"

#include "unique_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <span>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct session_slots {
    session_slots_header header;
    session_record slot[MAX_SESSION_COUNT];
};
static_assert(offsetof(session_slots, slot) == sizeof(session_slots_header));

std::mutex &slots_mutex()
{
    static std::mutex mutex;
    return mutex;
}

int lock_file(int fd, short type)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    int rc;
    while ((rc = fcntl(fd, F_SETLKW, &lock)) != 0 && errno == EINTR) {
    }
    return rc;
}

// Every slot free, each knowing its id.
void clear_slots(session_slots *slots)
{
    std::memset(slots, 0, sizeof *slots);
    std::memcpy(slots->header.magic, SESSION_SLOTS_MAGIC, sizeof slots->header.magic);
    slots->header.record_size = sizeof(session_record);
    slots->header.slot_count = MAX_SESSION_COUNT;
    for (int i = 0; i < MAX_SESSION_COUNT; i++)
        slots->slot[i].id = i;
}

template <size_t N>
void end_text(char (&text)[N])
{
    text[N - 1] = '\0';
}

bool is_slots_header(const session_slots_header &h)
{
    return std::memcmp(h.magic, SESSION_SLOTS_MAGIC, sizeof h.magic) == 0 && h.record_size == sizeof(session_record) &&
           h.slot_count == MAX_SESSION_COUNT;
}

// Every text of a slot ends inside its field, whatever the file holds.
void end_texts(session_record *r)
{
    end_text(r->user_name);
    end_text(r->id_hash);
    end_text(r->local_live_view);
    end_text(r->local_playback);
    end_text(r->remote_live_view);
    end_text(r->remote_playback);
}

// Reads the file behind fd into slots.  1 when it is a slots file, 0 when it
// is not (empty, cut short, another layout): every slot free then.
int load_slots(int fd, session_slots *slots)
{
    ssize_t got = pread(fd, slots, sizeof *slots, 0);
    if (got == static_cast<ssize_t>(sizeof *slots) && is_slots_header(slots->header)) {
        for (int i = 0; i < MAX_SESSION_COUNT; i++) {
            slots->slot[i].id = i;
            end_texts(&slots->slot[i]);
        }
        return 1;
    }
    clear_slots(slots);
    return 0;
}

using slot_view = std::span<const session_record>;

// Slot i of a view as a reader gets it: a free slot (a zero record) where
// the view has none, its texts ended, its id its slot.
session_record copy_slot(slot_view slots, int i)
{
    session_record r{};
    if (static_cast<size_t>(i) < slots.size()) {
        r = slots[static_cast<size_t>(i)];
        end_texts(&r);
    }
    r.id = i;
    return r;
}

// The slots file as this process last mapped it.  The mapping stays until
// another file is read or the process ends: unmapping cost a request more
// than the look-up in it, and the kernel takes it back at exit with the rest.
// While it is mapped its inode cannot be reused, so device and inode tell
// whether the name still finds the same file.
struct slots_mapping {
    dev_t device = 0;
    ino_t inode = 0;
    const session_slots *slots = nullptr;
};

const session_slots *map_slots(int fd, const struct stat &st)
{
    static slots_mapping mapped;
    if (mapped.slots && mapped.device == st.st_dev && mapped.inode == st.st_ino)
        return mapped.slots;
    void *map = mmap(nullptr, sizeof(session_slots), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return nullptr;
    if (mapped.slots)
        munmap(const_cast<session_slots *>(mapped.slots), sizeof(session_slots));
    mapped = {st.st_dev, st.st_ino, static_cast<const session_slots *>(map)};
    return mapped.slots;
}

// Runs read(slot_view) on the file's slots under a shared lock.  Every
// request looks its session up among them, so they are mapped rather than
// copied out; the view is empty when there is no file yet or it is not a
// slots file (no session then).  A mapped slot's texts may lack their end:
// readers take slots out with copy_slot.  Writers never shorten the file, and
// they wait for the lock, so the mapping holds what was read.
template <class Read>
int read_slots(std::string_view path, Read read)
{
    std::lock_guard<std::mutex> guard(slots_mutex());
    unique_fd fd(open(device_path(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        return errno == ENOENT ? read(slot_view{}) : -1;
    struct stat st;
    if (lock_file(fd.get(), F_RDLCK) || fstat(fd.get(), &st))
        return -1;
    if (st.st_size < static_cast<off_t>(sizeof(session_slots)))
        return read(slot_view{});
    const session_slots *slots = map_slots(fd.get(), st);
    if (!slots)
        return -1;
    return read(is_slots_header(slots->header) ? slot_view(slots->slot) : slot_view{});
}

// Runs change(session_slots &, bool changed[]) under an exclusive lock and
// writes back the slots it marks changed (the whole file when it was not a
// slots file).  change returns its result, -1 to write nothing.  Only a new
// session makes the file: without it there is no session to change.
template <class Change>
int change_slots(std::string_view path, bool create, Change change)
{
    std::lock_guard<std::mutex> guard(slots_mutex());
    const std::string file = device_path(path);
    // The private folder is checked (a real folder of ours, 0700) before a
    // session is written into it.
    if (create && make_parent_folders(file))
        return -1;
    unique_fd fd(open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0600));
    if (!fd)
        return !create && errno == ENOENT ? 0 : -1;
    if (lock_file(fd.get(), F_WRLCK))
        return -1;
    session_slots slots;
    const bool whole = load_slots(fd.get(), &slots) == 0;
    bool changed[MAX_SESSION_COUNT] = {};
    int result = change(slots, changed);
    if (result < 0)
        return result;
    if (whole) {
        if (pwrite(fd.get(), &slots, sizeof slots, 0) != static_cast<ssize_t>(sizeof slots))
            return -1;
        return result;
    }
    for (int i = 0; i < MAX_SESSION_COUNT; i++) {
        if (!changed[i])
            continue;
        const off_t at = static_cast<off_t>(offsetof(session_slots, slot) + static_cast<size_t>(i) * sizeof(session_record));
        if (pwrite(fd.get(), &slots.slot[i], sizeof(session_record), at) != static_cast<ssize_t>(sizeof(session_record)))
            return -1;
    }
    return result;
}

// Whether s is the session of hash.  A mapped slot's hash may lack its end:
// it is read as end_text would leave it.
bool holds(const session_record &s, std::string_view hash)
{
    return s.id_hash[0] != '\0' && hash == std::string_view(s.id_hash, strnlen(s.id_hash, sizeof s.id_hash - 1));
}

// A free slot has no hash; its name goes too.
void free_slot(session_record *s)
{
    const int32_t id = s->id;
    std::memset(s, 0, sizeof *s);
    s->id = id;
}

bool is_slot(int slot)
{
    return slot >= 0 && slot < MAX_SESSION_COUNT;
}

} // namespace

int read_session(std::string_view path, int slot, session_record *out)
{
    if (!out || !is_slot(slot))
        return -1;
    return read_slots(path, [&](slot_view slots) {
        *out = copy_slot(slots, slot);
        return 0;
    });
}

int read_sessions(std::string_view path, session_record *out, int capacity, int *count)
{
    if (count)
        *count = 0;
    if (!out || capacity < 0)
        return -1;
    return read_slots(path, [&](slot_view slots) {
        const int n = capacity < MAX_SESSION_COUNT ? capacity : MAX_SESSION_COUNT;
        for (int i = 0; i < n; i++)
            out[i] = copy_slot(slots, i);
        if (count)
            *count = n;
        return 0;
    });
}

int add_session(std::string_view path, session_record *session)
{
    if (!session || session->id_hash[0] == '\0')
        return -1;
    return change_slots(path, true, [&](session_slots &slots, bool *changed) {
        // The lowest free slot, else the session used longest ago, which is
        // also the one most likely expired.
        int slot = -1, oldest = -1;
        for (int i = 0; i < MAX_SESSION_COUNT && slot < 0; i++) {
            const session_record &s = slots.slot[i];
            if (s.id_hash[0] == '\0')
                slot = i;
            else if (oldest < 0 || s.last_used < slots.slot[oldest].last_used)
                oldest = i;
        }
        if (slot < 0)
            slot = oldest;
        session->id = slot;
        slots.slot[slot] = *session;
        changed[slot] = true;
        return slot;
    });
}

int read_session_by_hash(std::string_view path, std::string_view hash, session_record *out)
{
    if (!out)
        return -1;
    std::memset(out, 0, sizeof *out);
    if (hash.empty())
        return -1;
    return read_slots(path, [&](slot_view slots) {
        for (size_t i = 0; i < slots.size(); i++) {
            if (holds(slots[i], hash)) {
                *out = copy_slot(slots, static_cast<int>(i));
                return 0;
            }
        }
        return -1;
    });
}

int touch_session(std::string_view path, int slot, std::string_view hash, uint32_t now)
{
    if (!is_slot(slot))
        return -1;
    return change_slots(path, false, [&](session_slots &slots, bool *changed) {
        session_record &s = slots.slot[slot];
        if (holds(s, hash)) {
            s.last_used = now;
            changed[slot] = true;
        }
        return 0;
    });
}

int end_session(std::string_view path, int slot, std::string_view hash)
{
    if (!is_slot(slot))
        return -1;
    return change_slots(path, false, [&](session_slots &slots, bool *changed) {
        if (holds(slots.slot[slot], hash)) {
            free_slot(&slots.slot[slot]);
            changed[slot] = true;
        }
        return 0;
    });
}

int end_user_sessions(std::string_view path, int32_t user_id)
{
    return change_slots(path, false, [&](session_slots &slots, bool *changed) {
        for (int i = 0; i < MAX_SESSION_COUNT; i++) {
            if (slots.slot[i].id_hash[0] != '\0' && slots.slot[i].user_id == user_id) {
                free_slot(&slots.slot[i]);
                changed[i] = true;
            }
        }
        return 0;
    });
}
