// coresim: a stand-in for the recorder's core daemon on its local socket,
// for tests (script mode) and the demo (recorder mode).
#include "clip_answers.h"
#include "msglog.h"
#include "recorder.h"
#include "script.h"
#include "server.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Printed whole on --help (to stdout) and after every usage error (to stderr), so each error
// message is followed by the full option list.
constexpr char USAGE[] =
    "usage: coresim --script FILE [--log FILE]\n"
    "       coresim --recorder [--auto-login] [--clip FILE [--clip-format WxH@FPS]]\n"
    "               [--log FILE]\n"
    "\n"
    "Stands in for the core daemon: listens on /var/run/kxsocket under $NVR_ROOT\n"
    "and answers the messages sent to it, each connection on its own thread.\n"
    "\n"
    "  --script FILE  answer as the JSON script FILE says: per message id, the\n"
    "                 reply frames (type, payload as hex or typed fields, delay,\n"
    "                 repeat) or silence; ids the script does not name get no\n"
    "                 reply (format: docs/coresim.md)\n"
    "  --recorder     act as a recorder for the demo: the start-page check, the\n"
    "                 camera list and tests from the store, and the other\n"
    "                 answers listed in docs/coresim.md\n"
    "  --auto-login   recorder: answer 3504 with 0, letting the browser in\n"
    "                 without a login; by default 1 (login page)\n"
    "  --clip FILE    recorder: answer clip downloads (1173) with the frames of\n"
    "                 this H.264 file (Annex B), looped over the span asked for\n"
    "  --clip-format WxH@FPS  how the clip's frames are described (640x360@25)\n"
    "  --log FILE     append every message received as one JSON line:\n"
    "                 {\"conn\":N,\"sender\":S,\"id\":I,\"length\":L,\"payload\":\"<hex>\"}\n"
    "  --help         print this text\n"
    "\n"
    "Prints \"coresim ready on <socket>\" once it accepts connections, and\n"
    "nothing else on stdout.  SIGINT or SIGTERM stop it; the socket is removed.\n";

// Filled by parse_options: exactly one of script and recorder is in use, and settings, clip and
// format only matter in recorder mode.
struct options {
    std::string script;
    std::string log;
    bool recorder = false;
    recorder_settings settings;
    std::string clip;
    clip_format format;
};

// Returns 2 so that parse_options can end with `return usage_error(...)` and yield its usage-error
// code in one step.
int usage_error(const char *what)
{
    fprintf(stderr, "coresim: %s\n%s", what, USAGE);
    return 2;
}

// 0 to run, 1 when --help was printed, 2 on a usage error.
int parse_options(int argc, char **argv, options *opt)
{
    // Kept local until the loop ends, so the checks after it work whatever order the options came
    // in: "--auto-login --recorder" is accepted just like "--recorder --auto-login".
    bool auto_login = false;
    bool formatted = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // An option that needs a value but is the last argument fails this test and falls to the
        // final branch, so "coresim --script" exits with 2.
        bool has_value = i + 1 < argc;
        if (arg == "--help") {
            fputs(USAGE, stdout);
            return 1;
        } else if (arg == "--script" && has_value) {
            opt->script = argv[++i];
        } else if (arg == "--log" && has_value) {
            opt->log = argv[++i];
        } else if (arg == "--recorder") {
            opt->recorder = true;
        } else if (arg == "--auto-login") {
            auto_login = true;
        } else if (arg == "--clip" && has_value) {
            opt->clip = argv[++i];
        } else if (arg == "--clip-format" && has_value) {
            // parse_clip_format writes straight into opt->format; a rejected text stops parsing at
            // once with a usage error.
            if (!parse_clip_format(argv[++i], &opt->format))
                return usage_error("--clip-format takes WIDTHxHEIGHT@FPS, FPS 1 to 240");
            formatted = true;
        } else {
            fprintf(stderr, "coresim: unknown option or missing value: %s\n%s", argv[i], USAGE);
            return 2;
        }
    }
    // True when both are given (false == false) or neither is (true == true), so only one mode
    // alone passes.
    if (opt->script.empty() == !opt->recorder)
        return usage_error("give exactly one of --script FILE and --recorder");
    if ((auto_login || !opt->clip.empty()) && !opt->recorder)
        return usage_error("--auto-login and --clip belong to --recorder");
    if (formatted && opt->clip.empty())
        return usage_error("--clip-format belongs to --clip");
    // The settings change only after every check has passed; without --auto-login the default
    // start-page answer stays.
    if (auto_login)
        opt->settings.start_page_answer = 0;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    options opt;
    // A result of 1 means the help text was printed, which is a successful run and exits 0; 2
    // passes through.
    if (int rc = parse_options(argc, argv, &opt))
        return rc == 1 ? 0 : rc;
    // The log is opened before serving starts, so the first message received is already recorded;
    // errno still holds the reason open failed.
    if (!opt.log.empty() && msglog_open(opt.log) != 0) {
        fprintf(stderr, "coresim: cannot open log %s: %s\n", opt.log.c_str(), strerror(errno));
        return 1;
    }
    // Script replies are the default, replaced below when in recorder mode.
    reply_planner plan = script_replies;
    if (opt.recorder) {
        recorder_configure(opt.settings);
        // A clip that fails to load ends the run with 1 before the socket is served; without
        // --clip nothing is loaded.
        if (!opt.clip.empty() && clip_load(opt.clip, opt.format) != 0)
            return 1;
        plan = recorder_replies;
    } else if (script_load(opt.script) != 0) {
        return 1;
    }
    // serve returns only once it stops, so recorder_stop runs after the last connection has been
    // served, and serve's result becomes the exit code.
    int rc = serve(plan);
    if (opt.recorder)
        recorder_stop();
    return rc;
}
