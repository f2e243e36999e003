/*
 * Serves the firmware messages. The recorder's own upgrade runs the update tool in a child process
 * and returns the tool's result. Downloads copy a demo image from the device root onto one of two
 * allowed image paths. The camera image path is the one that a camera upgrade checks for. Online
 * checks give fixed offers, filtered by the channel mask and the stored cameras. Nothing is kept
 * between messages, and each answer pushes exactly one reply.
 */
#include "upgrade_answers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "paths.h"
#include "records/camera.h"
#include "text.h"
#include "unique_fd.h"
#include "wire/accounts.h"

namespace {

// The update tool built beside this program.
std::string update_tool()
{
    char self[4096];
    // readlink adds no NUL, so only the n bytes it returns are used; if it fails, the bare name is
    // tried.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "update";
    std::string path(self, static_cast<size_t>(n));
    // Keeps the directory with its trailing slash. A path without a slash would make rfind return
    // npos, and npos + 1 wraps to 0, leaving just "update".
    return path.substr(0, path.rfind('/') + 1) + "update";
}

// Runs `update -u` (the image at its default place under $NVR_ROOT, which
// the child inherits); its output goes nowhere, its result to the log
// "/mnt/nand/upfw.log" and the progress file.  The exit status is the
// result code's low 8 bits.
int32_t run_update()
{
    std::string tool = update_tool();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        // The tool's output is discarded; if exec fails, the child exits with 127.
        dup2(null, 1);
        dup2(null, 2);
        execl(tool.c_str(), "update", "-u", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    // Retries the wait only when a signal interrupted it.
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (pid < 0 || !WIFEXITED(status))
        return -1;
    // The 8-bit exit status is sign-extended to recover the tool's negative code: exit 254 becomes
    // -2 and 255 becomes -1. A failed fork or a child ended by a signal gives -1.
    return static_cast<int8_t>(WEXITSTATUS(status));
}

bool camera_in_use(int32_t channel)
{
    camera_record camera;
    // Any nonzero enable counts as in use here.
    return read_camera(PATH_CONFIG_DB, channel, &camera) == 0 && camera.enable;
}

bool is_file(const char *fixed)
{
    struct stat st;
    // stat follows links; only a regular file counts.
    return stat(device_path(fixed).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Copies the demo image to target through a new file renamed over it, as
// a download that completes.
int32_t copy_download(const char *target)
{
    FILE *in = std::fopen(device_path(PATH_DEMO_DOWNLOAD).c_str(), "rbe");
    if (!in)
        return -1;
    // The temporary file sits beside the target so that rename can replace the target in one step.
    // Readers therefore see either the old file or the complete copy.
    std::string out_path = device_path(target), temp = out_path + ".XXXXXX";
    unique_fd out(mkostemp(temp.data(), O_CLOEXEC));
    bool ok = static_cast<bool>(out);
    char buf[65536];
    for (size_t n; ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
        ok = write(out.get(), buf, n) == static_cast<ssize_t>(n);
    std::fclose(in);
    // release hands the descriptor to close, so close's error is checked and the descriptor is not
    // closed twice. Any failure removes the temporary file.
    ok = ok && close(out.release()) == 0 && std::rename(temp.c_str(), out_path.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok ? 0 : -1;
}

online_version offer(int32_t state, const char *version, const char *file)
{
    online_version v{};
    v.state = state;
    copy_text(v.softversion, version);
    // State 0 carries only the version; url and description stay empty.
    if (state) {
        copy_text(v.url, std::string("http://updates.invalid/") + file);
        copy_text(v.description, "Simulated release for the demo");
    }
    return v;
}

} // namespace

void answer_upgrade(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    replies->push_back(record_reply(id, run_update()));
}

void answer_online_check(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    replies->push_back(record_reply(id, offer(1, "9.0.6", "updateFM.bin")));
}

void answer_download(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    download_request asked = request_record<download_request>(request);
    std::string_view target = field_text(asked.target);
    // Only the two known image targets are written. Any other target is refused with -1 without
    // touching the file system.
    int32_t result = target == PATH_RECORDER_IMAGE || target == PATH_CAMERA_IMAGE
                         ? copy_download(std::string(target).c_str())
                         : -1;
    replies->push_back(record_reply(id, result));
}

void answer_download_cancel(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    replies->push_back(record_reply(id, int32_t{0}));
}

void answer_camera_upgrade(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    camera_upgrade_request asked = request_record<camera_upgrade_request>(request);
    // The requested channel is echoed back in the reply even when it is out of range.
    bool done = asked.chnid >= 0 && asked.chnid < UPGRADE_CHANNELS && is_file(PATH_CAMERA_IMAGE) &&
                camera_in_use(asked.chnid);
    replies->push_back(record_reply(id, camera_upgrade_status{asked.chnid, done ? 0 : -1}));
}

void answer_camera_online_check(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    channel_mask_msg asked = request_record<channel_mask_msg>(request);
    // Bit c of the combined mask selects channel c; for example, high 0 and low 5 select channels
    // 0 and 2.
    uint64_t mask = uint64_t{asked.high} << 32 | asked.low;
    camera_versions versions{};
    for (int c = 0; c < UPGRADE_CHANNELS; c++) {
        bool offered = (mask >> c & 1) && camera_in_use(c);
        // Unselected channels and channels not in use get an empty state-0 offer.
        versions.channels[c] = offered ? offer(1, "V1.0.1", "updateIPCFM.bin") : offer(0, "", "");
    }
    replies->push_back(record_reply(id, versions));
}

namespace {

constexpr recorder_answer ANSWERS[] = {
    {MSG_UPGRADE, answer_upgrade},
    {MSG_ONLINE_CHECK, answer_online_check},
    {MSG_DOWNLOAD, answer_download},
    {MSG_DOWNLOAD_CANCEL, answer_download_cancel},
    {MSG_CAMERA_UPGRADE, answer_camera_upgrade},
    {MSG_CAMERA_ONLINE_CHECK, answer_camera_online_check},
};

} // namespace

const std::span<const recorder_answer> upgrade_recorder_answers = ANSWERS;
