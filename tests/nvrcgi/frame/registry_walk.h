// Shared by the tests that walk the registry through the built nvrcgi,
// module by module, each module a test of its own.
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "modules.h"

namespace testing_nvr {

// The test name of a module: its name without blanks ("alarminputsandoutputs").
inline std::string module_test_name(const ::testing::TestParamInfo<size_t> &info)
{
    std::string name;
    for (const char *p = nvrcgi_modules()[info.param].name; *p; p++)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

// The file a refused request must not move into "/tmp".
inline constexpr const char PROBE_UPLOAD[] = "/tmp/probe.bin";

// A multipart upload of one small file, PROBE_UPLOAD once moved, for the
// branch that writes files.
inline CgiCall probe_upload(const std::string &path)
{
    const std::string body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"probe.bin\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\nDATA\r\n--b--\r\n";
    return {.method = "POST", .path = path, .content_type = "multipart/form-data; boundary=b", .body = body};
}

} // namespace testing_nvr
