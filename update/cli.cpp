#include "cli.h"

#include "bootenv.h"
#include "compat.h"
#include "extract.h"
#include "image.h"
#include "paths.h"
#include "result.h"

#include <array>
#include <cstdio>
#include <getopt.h>
#include <string_view>

namespace {

struct option_entry {
    const char *long_name;
    char short_name;      // 0: long form only
    const char *arg_name; // nullptr: takes no argument
    const char *help;
    // 0, or -1 when the option failed (the usage follows once parsing ends).
    int (*apply)(update_options &options, const char *arg);
};

// Long-only options are told apart by getopt values past any character.
constexpr int LONG_ONLY_BASE = 256;

constexpr std::array<option_entry, 4> OPTIONS = {{
    {"help", 0, nullptr, "display this help and exit",
     [](update_options &, const char *) { print_usage(); return 0; }},
    {"analysis", 'a', nullptr, "Analysis Sarnova upgrade images",
     [](update_options &o, const char *) { o.analysis = true; return 0; }},
    {"oem", 'e', nullptr, "Analysis Sarnova upgrade OEM images",
     [](update_options &o, const char *) { o.oem = true; return 0; }},
    {"list", 'l', nullptr, "List upgrade image information",
     [](update_options &o, const char *) { o.list = true; return 0; }},
}};

std::string short_options()
{
    std::string s;
    for (const option_entry &e : OPTIONS) {
        if (e.short_name) {
            s += e.short_name;
            if (e.arg_name)
                s += ':';
        }
    }
    return s;
}

std::array<option, OPTIONS.size() + 1> long_options()
{
    std::array<option, OPTIONS.size() + 1> table{};
    for (size_t i = 0; i < OPTIONS.size(); i++) {
        const option_entry &e = OPTIONS[i];
        table[i] = {e.long_name, e.arg_name ? required_argument : no_argument, nullptr,
                    e.short_name ? e.short_name : LONG_ONLY_BASE + static_cast<int>(i)};
    }
    return table;
}

const option_entry *entry_for(int value)
{
    for (size_t i = 0; i < OPTIONS.size(); i++) {
        const option_entry &e = OPTIONS[i];
        if (e.short_name ? value == e.short_name : value == LONG_ONLY_BASE + static_cast<int>(i))
            return &e;
    }
    return nullptr;
}

} // namespace

void print_usage()
{
    printf("Usage:\n  update [OPTION] upfw_file \n  Writes to the specified MTD device.\n");
    for (const option_entry &e : OPTIONS) {
        if (e.short_name)
            printf("-%c ", e.short_name);
        else
            printf("   ");
        printf("--%s", e.long_name);
        if (e.arg_name)
            printf(" [%s]", e.arg_name);
        printf("\t%s\n", e.help);
    }
    printf("\n");
}

update_options parse_options(int argc, char **argv)
{
    update_options options;
    std::string shorts = short_options();
    auto longs = long_options();
    optind = 0; // a fresh scan, also when called again in one process
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr)) != -1;) {
        const option_entry *e = entry_for(c);
        if (!e) {
            printf("Error: Unknow option\n");
            options.failed = true;
        } else if (e->apply(options, optarg) != 0) {
            options.failed = true;
        }
    }
    if (argc - optind == 1) {
        std::string_view path = argv[optind];
        // A path cut to fit would name another file.
        if (path.size() > IMAGE_PATH_MAX) {
            printf("image path longer than %zu characters: %s\n", IMAGE_PATH_MAX, argv[optind]);
            options.failed = true;
        }
        options.image_path = path;
    } else {
        options.image_path = device_path(PATH_DEFAULT_IMAGE);
    }
    return options;
}

int run_image_commands(const update_options &options, bool env_loaded)
{
    const char *path = options.image_path.c_str();
    if (options.analysis && !options.oem) {
        int rc = check_firmware(path, env_loaded);
        if (rc != 0)
            return report_result(rc);
    }
    // A listing is for a person at the terminal: it leaves the log alone.
    if (options.list && list_image(path) != 0)
        return UPDATE_FAILED;
    if ((options.analysis || options.oem) && extract_tool(path) != 0) {
        char text[UPDATE_LOG_RECORD];
        snprintf(text, sizeof text, "Analysis %s faild!\n", path);
        return report_result(UPDATE_ANALYSIS_FAILED, text);
    }
    return UPDATE_OK;
}

int update_main(int argc, char **argv)
{
    // Without an environment the tool still lists and unpacks images; the
    // steps that need the installed partitions refuse on their own.
    bool env_loaded = env_init() == 0;
    update_options options = parse_options(argc, argv);
    int rc = UPDATE_FAILED;
    if (options.failed)
        print_usage();
    else
        rc = run_image_commands(options, env_loaded);
    env_deinit();
    return rc;
}
