// The shell commands over the shared library, run as separate processes.
#include "env_fixture.h"

#include <thread>
#include <vector>

namespace envtest {
namespace {

using testing_nvr::bin_path;
using testing_nvr::ProcResult;
using testing_nvr::run_process;

// Runs the named tool as a child process with the fixture root's environment, so every call works
// on the same flash the test built. The tool's binary path is inserted ahead of the given
// arguments to become argv[0].
ProcResult tool(const char *name, std::vector<std::string> args)
{
    args.insert(args.begin(), bin_path(name));
    return run_process(args, {root().env()});
}

using Tools = EnvTest;

TEST_F(Tools, PrintAndSetFromAShell)
{
    // The flash holds two copies made by make_copy: one with ethaddr and bootdelay, the other with
    // no variables.
    make_flash(make_copy(texts({"ethaddr=00:01", "bootdelay=1"}), 1), make_copy(texts({}), 0, false));
    // Each step names a tool, its arguments, and the exit status, stdout and stderr it must
    // produce. A null err only requires a usage message.
    struct Step {
        const char *name;
        std::vector<std::string> args;
        int status;
        const char *out, *err;
    } steps[] = {
        {"bootenv_set", {"bootargs", "console=ttyAMA0,115200", "root=ubi0:rootfs"}, 0, "", ""},
        {"bootenv_print", {"-n", "bootargs"}, 0, "console=ttyAMA0,115200 root=ubi0:rootfs\n", ""},
        {"bootenv_set", {"bootdelay"}, 0, "", ""},
        {"bootenv_print", {}, 0, "ethaddr=00:01\nbootargs=console=ttyAMA0,115200 root=ubi0:rootfs\n", ""},
        {"bootenv_print", {"bootdelay", "ethaddr"}, 1, "ethaddr=00:01\n", "## Error: \"bootdelay\" not defined\n"},
        {"bootenv_set", {"ethaddr", "00:02"}, 1, "", "Can't overwrite \"ethaddr\"\n"},
        {"bootenv_set", {}, 1, "", nullptr},
    };
    // The steps share the flash and depend on their order. Setting bootdelay with no value removes
    // it. So the full print lists only ethaddr and bootargs, and asking for bootdelay by name
    // exits 1 but still prints ethaddr.
    for (const Step &s : steps) {
        ProcResult r = tool(s.name, s.args);
        // The tool name and argument count go into each message because the same tool appears in
        // several steps.
        EXPECT_EQ(r.status, s.status) << s.name << " " << s.args.size() << "\n" << r.err;
        EXPECT_EQ(r.out, s.out) << s.name << " " << s.args.size();
        if (s.err) {
            EXPECT_EQ(r.err, s.err) << s.name << " " << s.args.size();
        } else {
            // Only the last step gets here; any stderr that contains "usage: " passes.
            EXPECT_NE(r.err.find("usage: "), std::string::npos);
        }
    }
}

TEST_F(Tools, SetsFromTwoProcessesAtOnceAreAllKept)
{
    make_flash(make_copy(texts({"a=1"}), 5), make_copy(texts({"a=1"}), 6));
    constexpr int PER_WRITER = 12;
    // Each writer runs PER_WRITER separate bootenv_set processes, setting x0..x11 or y0..y11 to
    // "v".
    auto writer = [](char who) {
        for (int i = 0; i < PER_WRITER; i++) {
            ProcResult r = tool("bootenv_set", {std::string(1, who) + std::to_string(i), "v"});
            EXPECT_EQ(r.status, 0) << r.err;
        }
    };
    // Two threads launch their processes at the same time, so sets from the two writers overlap;
    // both are joined before the single print.
    std::thread first(writer, 'x'), second(writer, 'y');
    first.join();
    second.join();
    ProcResult all = tool("bootenv_print", {});
    // All 24 names must appear in one print. A set that overwrote the other writer's change would
    // show up here as a missing line.
    for (char who : {'x', 'y'}) {
        for (int i = 0; i < PER_WRITER; i++) {
            std::string text = std::string(1, who) + std::to_string(i) + "=v\n";
            EXPECT_NE(all.out.find(text), std::string::npos) << text << "was lost";
        }
    }
}

} // namespace
} // namespace envtest
