// Test harness shared by every test folder: a private device root per test,
// and running built programs as child processes with a given environment and
// standard input (a CGI run is exactly that).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testing_nvr {

// A fresh directory that stands for "/" of the device; removed on
// destruction.  The usual device folders exist in it.
class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot &) = delete;
    TempRoot &operator=(const TempRoot &) = delete;

    const std::string &path() const { return path_; }
    // The host path of a fixed device path inside this root.
    std::string at(std::string_view fixed) const;
    // "NVR_ROOT=<path>", for a child's environment.
    std::string env() const { return "NVR_ROOT=" + path_; }

private:
    std::string path_;
};

// The root of a test binary that runs our code in its own process.  The
// path module reads NVR_ROOT once, at its first use, so every test of the
// binary shares this one root; the first call creates it and sets NVR_ROOT.
const TempRoot &process_root();

struct ProcResult {
    int status = -1;       // exit status, or 128 + signal number
    bool timed_out = false;
    std::string out;
    std::string err;
};

// Runs argv[0] (a path) with exactly the environment given (plus nothing
// inherited) and stdin_data on its standard input; kills it after timeout_ms.
ProcResult run_process(const std::vector<std::string> &argv,
                       const std::vector<std::string> &env,
                       std::string_view stdin_data = {},
                       int timeout_ms = 30000);

// Path of a program built into build/bin.
std::string bin_path(std::string_view name);

// Whole file as a string (empty when absent).
std::string read_file(const std::string &path);
bool write_file(const std::string &path, std::string_view data);
bool file_exists(const std::string &path);

// A TCP port of 127.0.0.1 that nobody held a moment ago (0 when none was
// found), for a server a test starts.
int free_port();

} // namespace testing_nvr
