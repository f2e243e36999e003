// A real web server for end-to-end tests: lighttpd on 127.0.0.1 serving
// nvrcgi at /cgi-bin/nvrcgi inside a test root, configured by the same
// script as the demo.  Requests go through curl.
#pragma once

#include <string>
#include <vector>

#include "harness.h"

namespace testing_nvr {

class LighttpdRunner {
public:
    // extra_env: "NAME=VALUE" entries handed to every CGI run besides NVR_ROOT.
    LighttpdRunner(const TempRoot &root, const std::vector<std::string> &extra_env = {});
    ~LighttpdRunner();
    LighttpdRunner(const LighttpdRunner &) = delete;
    LighttpdRunner &operator=(const LighttpdRunner &) = delete;

    bool ok() const { return pid_ > 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>/cgi-bin/nvrcgi" + path
    std::string url(const std::string &path) const;
    // curl -s -i with the given extra curl arguments and the "sessionId"
    // cookie of a live session of the administrator (admin_session_id of
    // cgi_runner.h); the raw response.  A 401 answer is retried once with a
    // fresh session, as run_nvrcgi does.
    ProcResult curl(const std::vector<std::string> &args) const;
    // The same without any cookie of the runner's.
    ProcResult curl_bare(const std::vector<std::string> &args) const;

    // The body of a request that must succeed: curl as above ran and the
    // answer was 200; otherwise the test fails (the body is still returned).
    std::string ok_body(const std::vector<std::string> &args) const;
    // ok_body of a POST of a JSON body to path.
    std::string post_json(const std::string &path, const std::string &body) const;

private:
    const TempRoot &root_;
    int pid_ = -1;
    int port_ = 0;
};

// Splits a raw HTTP response into its header block and its body.
struct HttpResponse {
    int status = 0;
    std::vector<std::string> headers;  // without CR LF
    std::string body;
};
HttpResponse parse_http(const std::string &raw);

} // namespace testing_nvr
