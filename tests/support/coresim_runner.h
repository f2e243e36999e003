// Runs the stand-in core daemon `coresim` for a test: inside the test's
// root, with a script given as JSON text (or in another mode), logging every
// message it receives so that the test can assert exactly what was sent.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "harness.h"

namespace testing_nvr {

// One message as coresim received it.
struct LoggedMessage {
    uint32_t id = 0;              // the message id (the frame's type)
    uint32_t length = 0;          // payload bytes announced in the header
    std::vector<uint8_t> payload;
    uint32_t connection = 0;      // 1 for coresim's first connection
    uint32_t sender = 0;
};

class CoreSim {
public:
    // Script mode: `coresim --script <file> --log <file>`, the script being
    // script_json written to a file in the root.
    CoreSim(const TempRoot &root, std::string_view script_json);
    // Any mode: `coresim <mode_options...> --log <file>`, e.g.
    // CoreSim(root, {"--recorder", "--auto-login"}).
    CoreSim(const TempRoot &root, std::initializer_list<std::string_view> mode_options);
    // Stops coresim if it still runs.
    ~CoreSim();
    CoreSim(const CoreSim &) = delete;
    CoreSim &operator=(const CoreSim &) = delete;

    // True once coresim accepts connections on the root's daemon socket.
    bool ready() const { return ready_; }
    // SIGTERM, then waits: the exit status (128 + signal when killed), or
    // -1 when it was not running.
    int stop();

    // The log so far (a last line still being written is left out).
    std::vector<LoggedMessage> messages() const;
    // The log once it holds at least count messages, or as it is when
    // timeout_ms has passed (a no-wait send returns before coresim logs).
    std::vector<LoggedMessage> wait_messages(size_t count, int timeout_ms = 10000) const;
    // What coresim printed on stdout so far.
    std::string output() const;
    const std::string &log_path() const { return log_path_; }

private:
    void start(const TempRoot &root, std::vector<std::string> args);

    pid_t pid_ = -1;
    bool ready_ = false;
    std::string log_path_;
    std::string out_path_;
};

} // namespace testing_nvr
