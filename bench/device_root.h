// Shared by the benchmarks that run the built programs as the device would:
// a device root of their own, the programs started with their input, and
// coresim as the daemon.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// Says what failed (after the benchmark's name) and ends the benchmark.
[[noreturn]] void fail(const std::string &what);

// A fresh device root under /tmp with the folders the programs expect.
std::string make_root(const char *name);

// The texts as an argv or envp array (ending in a null), for execve.
std::vector<char *> c_strings(const std::vector<std::string> &texts);

// Runs argv with env and input on its standard input; its standard output.
std::string run(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                const std::string &input = "");

// Starts the built coresim with args on the root's socket and waits until it
// listens; without a daemon every log record would wait out its 3000 send
// attempts.
pid_t start_coresim(const std::string &root, const std::vector<std::string> &args = {});
void stop(pid_t pid);

} // namespace bench
