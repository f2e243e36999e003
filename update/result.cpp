/*
 * Maps result codes to fixed texts and reports how an update ended. report_result prints the text
 * on standard error, then truncates the result log and writes two fixed-size records: the code in
 * decimal, then the text. It returns the code even when the log cannot be opened or written, so
 * the caller exits with the same code either way.
 */
#include "result.h"

#include "paths.h"
#include "unique_fd.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct result_entry {
    int code;
    const char *text;
};

// Linear lookup. A code with no row here, such as -13, gets the default text.
constexpr std::array<result_entry, 14> RESULT_TEXTS = {{
    {UPDATE_OK, "update success!"},
    {UPDATE_FAILED, "update faild!"},
    {UPDATE_VERIFY_FAILED, "verify update firmware faild!"},
    {UPDATE_ANALYSIS_FAILED, "analysis update firmware faild!"},
    {UPDATE_PTB_FAILED, "update ptb partition faild!"},
    {UPDATE_BLD_FAILED, "update bld partition faild!"},
    {UPDATE_HAL_FAILED, "update hal partition faild!"},
    {UPDATE_DSP_FAILED, "update dsp partition faild!"},
    {UPDATE_KERNEL_FAILED, "update kernel partition faild!"},
    {UPDATE_FILESYS_FAILED, "update filesys partition faild!"},
    {UPDATE_CMDLINE_FAILED, "update cmdline faild!"},
    {UPDATE_KERNEL1_MISMATCH, "kernel 1 version mismatch!"},
    {UPDATE_KERNEL2_MISMATCH, "kernel 2 version mismatch!"},
    {UPDATE_FIRMWARE_MISMATCH, "firmware mismatch!"},
}};

// A record of the log: the text, cut to leave at least one NUL, NUL-padded.
int write_record(int fd, std::string_view text)
{
    char record[UPDATE_LOG_RECORD] = {};
    // A 300-byte text keeps 255 bytes and record[255] stays NUL. A 10-byte text is followed by 246
    // NULs.
    size_t length = text.size() < sizeof record - 1 ? text.size() : sizeof record - 1;
    text.copy(record, length);
    // All UPDATE_LOG_RECORD bytes are always written. A short write counts as a failure.
    return write(fd, record, sizeof record) == static_cast<ssize_t>(sizeof record) ? 0 : -1;
}

} // namespace

const char *update_result_text(int code)
{
    for (const result_entry &e : RESULT_TEXTS) {
        if (e.code == code)
            return e.text;
    }
    return "unknow error!";
}

int report_result(int code, std::string_view text)
{
    // The log keeps the text as it is; the terminal gets a whole line.
    const char *end = !text.empty() && text.back() == '\n' ? "" : "\n";
    fprintf(stderr, "%.*s%s", static_cast<int>(text.size()), text.data(), end);
    // O_TRUNC drops the previous result, so the log only ever holds the latest one.
    unique_fd fd(open(device_path(PATH_UPDATE_LOG).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) {
        perror("open /mnt/nand/upfw.log");
        return code;
    }
    char number[16];
    // Code -9 becomes "-9\n" in the first record.
    snprintf(number, sizeof number, "%d\n", code);
    // The text record is attempted only after the code record was written.
    if (write_record(fd.get(), number) != 0 || write_record(fd.get(), text) != 0)
        perror("write /mnt/nand/upfw.log");
    return code;
}

int report_result(int code)
{
    return report_result(code, update_result_text(code));
}
