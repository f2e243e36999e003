/*
 * Keeps operation-log entries in memory and answers searches and exports over them. Entries arrive
 * through two messages, one with no reply and one answering "OK". keep puts them into a ring of at
 * most RING_ENTRIES, dropping the oldest when full. Search and export both call matching, which
 * filters under the lock and returns copies, newest first. Search returns one page of those
 * copies, while export writes them all to a new file in the log folder and replies with that
 * file's path, or with an empty path when writing fails.
 */
#include "log_answers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "log_detail.h"
#include "paths.h"
#include "text.h"
#include "unique_fd.h"
#include "wire/accounts.h"
#include "wire/cameras.h"
#include "wire/storage.h"

namespace {

constexpr size_t RING_ENTRIES = 10000;
// A query with this main type matches entries of every main type.
constexpr int32_t MAIN_TYPE_ANY = 1;

// The kept entries, oldest first; connections are served on threads of
// their own, so every use holds the lock.
struct log_ring {
    std::mutex lock;
    std::deque<op_log_record> entries;
};

log_ring &ring()
{
    static log_ring r;
    return r;
}

void keep(op_log_record record)
{
    // An entry without a time is stamped with the current time.
    if (record.time == 0)
        record.time = static_cast<int32_t>(std::time(nullptr));
    std::lock_guard<std::mutex> hold(ring().lock);
    if (ring().entries.size() == RING_ENTRIES)
        ring().entries.pop_front();
    ring().entries.push_back(record);
}

bool matches(const log_query &q, const op_log_record &e)
{
    // Both bounds are inclusive.
    if (e.time < q.start_time || e.time > q.end_time)
        return false;
    if (q.main_type != MAIN_TYPE_ANY && e.main_type != q.main_type)
        return false;
    // The count is clamped to 0..LOG_QUERY_SUB_TYPES; 0 means no sub-type filter, and
    // LOG_SUB_TYPE_ALL in the list matches every sub-type.
    const int count = std::clamp(q.sub_type_count, 0, LOG_QUERY_SUB_TYPES);
    return count == 0 || std::any_of(q.sub_types, q.sub_types + count, [&](int64_t s) {
               return s == LOG_SUB_TYPE_ALL || s == e.sub_type;
           });
}

// The matching entries, newest first.
std::vector<op_log_record> matching(const log_query &q)
{
    std::vector<op_log_record> found;
    std::lock_guard<std::mutex> hold(ring().lock);
    // Walking backwards gives newest first; copies are returned, so the lock is free again before
    // paging or writing.
    for (auto it = ring().entries.rbegin(); it != ring().entries.rend(); ++it) {
        if (matches(q, *it))
            found.push_back(*it);
    }
    return found;
}

// The detail of an entry as the export shows it.
std::string detail_as_text(const op_log_record &e)
{
    int32_t kind;
    size_t size;
    union {
        camera_log_detail camera;
        format_log_detail format;
    } d;
    // A detail that fails to unpack, or whose kind and size are not documented, is shown as its
    // raw field text.
    if (kxfs_log_unpack_detail(e.detail, &kind, &d, sizeof d, &size) != 0 || !log_detail_documented(kind, size))
        return std::string(field_text(e.detail));
    char text[256];
    if (kind == LOG_DETAIL_CAMERA) {
        std::snprintf(text, sizeof text, "Channel %d: %s %s:%d over %s", d.camera.channel,
                      std::string(field_text(d.camera.protocol)).c_str(), std::string(field_text(d.camera.ipAddr)).c_str(),
                      d.camera.managePort, std::string(field_text(d.camera.transport)).c_str());
    } else {
        // Any other documented kind is printed as a format detail.
        std::snprintf(text, sizeof text, "Disk %d %s", d.format.port, d.format.result == 1 ? "formatted" : "not formatted");
    }
    return text;
}

// Together with the process id, this counter gives every export a distinct name; O_EXCL refuses a
// name that already exists.
std::atomic<unsigned> exports{0};

// A new file in the log folder holding the entries; its device path.
std::string write_export(const std::vector<op_log_record> &entries)
{
    const std::string folder = device_path(PATH_LOG_DIR);
    // The result is ignored: a folder that already exists is fine, and any other failure shows up
    // at open.
    mkdir(folder.c_str(), 0755);
    const std::string name = "export-" + std::to_string(getpid()) + "-" + std::to_string(++exports) + ".dat";
    unique_fd file(open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!file)
        return {};
    // The file layout is the entry count followed by fixed-size entries.
    const int32_t count = static_cast<int32_t>(entries.size());
    bool ok = write(file.get(), &count, sizeof count) == sizeof count;
    auto entry = std::make_unique<log_export_entry>();
    for (const op_log_record &e : entries) {
        *entry = {};
        entry->record = e;
        copy_text(entry->detail, detail_as_text(e));
        // After the first failed write, ok stays false and the && skips later writes; the path is
        // then empty, and the partial file is left in place.
        ok = ok && write(file.get(), entry.get(), sizeof *entry) == static_cast<ssize_t>(sizeof *entry);
    }
    return ok ? std::string(PATH_LOG_DIR) + "/" + name : std::string();
}

} // namespace

void answer_log_record(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    keep(request_record<op_log_record>(request));
}

void answer_log_entry(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    keep(request_record<op_log_record>(request));
    replies->push_back({id + REPLY_TYPE_OFFSET, {'O', 'K'}, 0});
}

void answer_log_search(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const log_query q = request_record<log_query>(request);
    const std::vector<op_log_record> found = matching(q);
    auto page = std::make_unique<log_page>();
    *page = {};
    page->total = static_cast<int32_t>(found.size());
    // Pages count from 1, and a page below 1 is treated as 1: page 3 starts at entry 2 ×
    // LOG_PAGE_ENTRIES, while total counts every match.
    const size_t first = static_cast<size_t>(std::max(q.page, 1) - 1) * LOG_PAGE_ENTRIES;
    for (size_t i = first; i < found.size() && page->count < LOG_PAGE_ENTRIES; ++i)
        page->entries[page->count++] = found[i];
    replies->push_back(record_reply(id, *page));
}

void answer_log_export(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    log_export_reply reply{};
    // An empty path tells the client the export failed.
    copy_text(reply.path, write_export(matching(request_record<log_query>(request))));
    replies->push_back(record_reply(id, reply));
}

static const recorder_answer answers[] = {
    {3485, answer_log_record},
    {3488, answer_log_entry},
    {3495, answer_log_search},
    {3494, answer_log_export},
};
const std::span<const recorder_answer> log_recorder_answers = answers;
