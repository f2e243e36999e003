// What the status and log benchmarks share beyond the device root helpers:
// coresim serving the root, a session of an administrator, and whole
// processes timed with their peak memory while their output is drained
// through a pipe, as the web server drains a CGI program's.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "device_root.h"

namespace bench {

inline const std::string BIN = NVR_BIN_DIR;

struct run_result {
    double ms;
    long peak_kib;
    size_t out_bytes;
    std::string head; // the first 64 KiB of the output
};

// Runs argv with env and input; its output is read and dropped.
run_result run_timed(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                     const std::string &input = "");

// A fresh device root with coresim serving it (args: its mode), and an
// administrator's session.
class device {
public:
    device(const char *name, const std::vector<std::string> &coresim_args);
    ~device();
    device(const device &) = delete;
    device &operator=(const device &) = delete;

    // The environment of a request to path as the administrator.
    std::vector<std::string> request(const std::string &method, const std::string &path) const;

    std::string root;
    std::string env;
    std::string session;

private:
    pid_t sim_ = -1;
};

} // namespace bench
