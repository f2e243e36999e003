#include "cgi_runner.h"

namespace testing_nvr {

ProcResult run_nvrcgi(const TempRoot &root, const CgiCall &call)
{
    // The call's own variables come first: getenv takes the first of a name.
    std::vector<std::string> env = call.env;
    env.insert(env.end(), {root.env(), TEST_TIME_SCALE, "REQUEST_METHOD=" + call.method,
                                    "PATH_INFO=" + call.path, "QUERY_STRING=" + call.query,
                                    "REMOTE_ADDR=127.0.0.1", "SERVER_PROTOCOL=HTTP/1.1"});
    if (!call.content_type.empty())
        env.push_back("CONTENT_TYPE=" + call.content_type);
    if (!call.body.empty())
        env.push_back("CONTENT_LENGTH=" + std::to_string(call.body.size()));
    return run_process({bin_path("nvrcgi")}, env, call.body);
}

} // namespace testing_nvr
