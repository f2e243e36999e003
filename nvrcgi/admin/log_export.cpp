// Log export ("/1003"): the matching entries as a CSV file download, and
// the test whether an export is running ("/1022").
//
// The daemon writes the entries to a file and names it; the file is read
// only when it is a regular file directly in the log folder, opened without
// following links, and removed with unlink(2) after streaming.  While an
// export runs its marker lies in the same folder, which must be a real
// folder of the program's user.
#include "admin.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "headers.h"
#include "log_text.h"
#include "messaging.h"
#include "output.h"
#include "own_folder.h"
#include "paths.h"
#include "reply.h"
#include "text.h"
#include "trans.h"
#include "unique_fd.h"

namespace {

// Kept from the request for the printer: the request, and the log folder
// (-1 when it is not ours).  Plain values: nothing to set up at start.
log_request exported;
int log_folder = -1;

constexpr char HEADING[] = "Number,Time,Main,Sub,Parameter,User,Ip,Channel,Log information,\r\n";

// Reads whole records of a file through a buffer of its own.
class record_reader {
public:
    explicit record_reader(int fd) : fd_(fd) {}

    // Fills out with the next n bytes; false at the end of the file.
    bool next(void *out, size_t n)
    {
        auto *dst = static_cast<char *>(out);
        while (n > 0) {
            if (pos_ == end_ && !refill())
                return false;
            const size_t take = std::min(n, end_ - pos_);
            std::copy_n(buf_.get() + pos_, take, dst);
            pos_ += take;
            dst += take;
            n -= take;
        }
        return true;
    }

private:
    static constexpr size_t SIZE = 64 * 1024;

    bool refill()
    {
        const ssize_t got = read(fd_, buf_.get(), SIZE);
        pos_ = 0;
        end_ = got > 0 ? static_cast<size_t>(got) : 0;
        return end_ > 0;
    }

    int fd_;
    std::unique_ptr<char[]> buf_ = std::make_unique<char[]>(SIZE);
    size_t pos_ = 0, end_ = 0;
};

// The name of a file directly in the log folder, or "" for any other path.
std::string_view log_file_name(std::string_view path)
{
    const std::string prefix = std::string(PATH_LOG_DIR) + "/";
    if (path.substr(0, prefix.size()) != prefix)
        return {};
    const std::string_view name = path.substr(prefix.size());
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
        return {};
    return name;
}

void append_number(std::string &row, int64_t n)
{
    row += std::to_string(n);
    row += ',';
}

void print_row(FILE *out, const log_export_entry &entry, int64_t position)
{
    const op_log_record &e = entry.record;
    std::string row;
    row.reserve(512);
    append_number(row, position);
    local_time_text when;
    format_local_time(e.time, when);
    row += when;
    row += ',';
    append_csv_cell(row, main_type_name(e.main_type));
    append_csv_cell(row, log_key_name(e.sub_type));
    const std::string parameter = log_key_name(e.param_type);
    append_csv_cell(row, parameter.empty() ? "N/A" : parameter);
    append_csv_cell(row, field_text(e.user_name));
    append_csv_cell(row, shown_address(field_text(e.client_addr)));
    append_number(row, e.channel);
    const std::string_view detail = field_text(entry.detail);
    append_csv_cell(row, detail.empty() ? "N/A" : detail, true);
    row += "\r\n";
    std::fwrite(row.data(), 1, row.size(), out);
    std::fflush(out);
}

// Streams the daemon's file as rows and removes it.
void print_rows(FILE *out, std::string_view path)
{
    const std::string name(log_file_name(path));
    if (name.empty() || log_folder < 0)
        return;
    // Not blocking on a planted pipe; a regular file ignores the flag.
    unique_fd file(openat(log_folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!file || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    record_reader reader(file.get());
    int32_t count = 0;
    auto entry = std::make_unique<log_export_entry>();
    if (reader.next(&count, sizeof count)) {
        for (int64_t i = 0; i < count && reader.next(entry.get(), sizeof *entry); ++i)
            print_row(out, *entry, i + 1);
    }
    unlinkat(log_folder, name.c_str(), 0);
}

// The marker of a running export: made when the export starts, removed
// however it ends.
class export_marker {
    // PATH_LOG_EXPORT_MARKER's name in PATH_LOG_DIR.
    static constexpr const char *NAME = PATH_LOG_EXPORT_MARKER + sizeof PATH_LOG_DIR;
    static_assert(std::string_view(PATH_LOG_EXPORT_MARKER).substr(0, sizeof PATH_LOG_DIR) == "/tmp/log/");

public:
    export_marker() : folder_(open_own_device_folder(PATH_LOG_DIR, 0755, folder_mode::any))
    {
        log_folder = folder_.get();
        if (folder_)
            unique_fd(openat(log_folder, NAME, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    }
    ~export_marker()
    {
        if (folder_)
            unlinkat(log_folder, NAME, 0);
        log_folder = -1;
    }
    export_marker(const export_marker &) = delete;
    export_marker &operator=(const export_marker &) = delete;

private:
    unique_fd folder_;
};

} // namespace

void on_log_export(const char *arg)
{
    if (read_log_request(arg, "%Y-%m-%dT%H:%M:%S", sub_type_form::group_masks, &exported) != 0)
        return;
    export_marker marker;
    exported.query.page = 1;
    if (daemon_ask(admin_reply, MSG_LOG_EXPORT, exported.query) == 0)
        cgi_error(1);
}

// Reply 8494: the heading row, then a row per entry of the file it names.
void print_log_export(int count, const void *payload, uint32_t)
{
    trans_init(exported.language);
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    char stamp[16] = "";
    if (localtime_r(&now, &tm))
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
    char file_name[64];
    std::snprintf(file_name, sizeof file_name, "%s_log_%s.csv", main_type_file_word(exported.query.main_type), stamp);
    FILE *out = response();
    print_download_headers(file_name);
    std::fputs(HEADING, out);
    std::fflush(out);
    if (count >= 1)
        print_rows(out, field_text(reply_item<log_export_reply>(payload, 0).path));
    trans_deinit();
    reply_received = 1;
}

void on_log_export_running(const char *)
{
    struct stat st;
    const std::string marker = device_path(PATH_LOG_EXPORT_MARKER);
    const bool running = fstatat(AT_FDCWD, marker.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    cgi_output(0, running ? "OK" : "NO");
}
