// What most end-to-end tests start from: a device root with the factory
// settings file, coresim as the simulated recorder, and lighttpd serving
// nvrcgi on that root, as the demo runs them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "factory_files.h"
#include "harness.h"
#include "lighttpd_runner.h"

namespace testing_nvr {

// Construct it with parentheses: braces would take both lists for coresim's.
struct RecorderSite {
    explicit RecorderSite(std::initializer_list<std::string_view> coresim_options = {"--recorder"},
                          const std::vector<std::string> &web_env = {TEST_TIME_SCALE})
        : factory_files(install_factory_defaults(root)), sim(root, coresim_options), web(root, web_env)
    {
    }

    // The factory file is in place and both servers run.
    bool ready() const { return factory_files && sim.ready() && web.ok(); }

    TempRoot root;
    bool factory_files;
    CoreSim sim;
    LighttpdRunner web;
};

} // namespace testing_nvr
