// Runs the built nvrcgi as the web server would, for one request.
#pragma once

#include <string>
#include <vector>

#include "harness.h"

namespace testing_nvr {

struct CgiCall {
    std::string method = "GET";
    std::string path;
    std::string query;
    std::string content_type;
    std::string body;
    std::vector<std::string> env;  // further "NAME=VALUE" variables
};

// The messaging layer's sleeps and polls run this many times faster in
// CGI runs started by tests.
inline constexpr const char *TEST_TIME_SCALE = "NVR_TIME_SCALE=1000";

ProcResult run_nvrcgi(const TempRoot &root, const CgiCall &call);

} // namespace testing_nvr
