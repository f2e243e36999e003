#include "cli.h"

#include "boot_settings.h"
#include "bootenv.h"
#include "compat.h"
#include "extract.h"
#include "image.h"
#include "paths.h"
#include "progress.h"
#include "result.h"
#include "signature.h"
#include "upgrade.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <getopt.h>
#include <string_view>

namespace {

struct option_entry;
// 0, or -1 when the option failed (its failure message and, once parsing
// ends, the usage follow).
using option_action = int (*)(const option_entry &e, update_options &options, const char *arg);

struct option_entry {
    const char *long_name;
    char short_name;      // 0: long form only
    const char *arg_name; // nullptr: takes no argument
    const char *help;
    option_action action;
    const char *failure = nullptr;  // printed when the action fails
    const char *variable = nullptr; // the boot variable a plain setting sets
    size_t max_chars = 0;           // of the argument stored (0: all)
    bool update_options::*command = nullptr; // the image command an option asks for
};

// Numbers are read as strtoul reads them in base 0 (decimal, 0x.., 0..).
unsigned long number(const char *arg)
{
    return std::strtoul(arg, nullptr, 0);
}

int usage_action(const option_entry &, update_options &, const char *)
{
    print_usage();
    return 0;
}

int version_action(const option_entry &, update_options &o, const char *)
{
    print_version(o.env_loaded);
    return 0;
}

int show_action(const option_entry &, update_options &o, const char *)
{
    print_show(o.env_loaded);
    return 0;
}

// The image commands run after parsing, in their fixed order.
int command_action(const option_entry &e, update_options &o, const char *)
{
    o.*e.command = true;
    return 0;
}

int boot_state_action(const option_entry &, update_options &, const char *arg)
{
    return set_boot_state(number(arg));
}

int system_action(const option_entry &, update_options &o, const char *arg)
{
    return switch_system(number(arg), o.env_loaded);
}

int variable_action(const option_entry &e, update_options &, const char *arg)
{
    return set_boot_variable(e.variable, arg, e.max_chars);
}

int delay_action(const option_entry &, update_options &, const char *arg)
{
    return set_boot_delay(number(arg));
}

// Settings the boot loader of this device does not have.
int no_effect_action(const option_entry &, update_options &, const char *)
{
    return 0;
}

int uboot_version_action(const option_entry &, update_options &o, const char *arg)
{
    return set_uboot_version(arg, o.env_loaded);
}

constexpr std::array<option_entry, 26> OPTIONS = {{
    {"help", 0, nullptr, "display this help and exit", usage_action},
    {"version", 0, nullptr, "output version information and exit", version_action},
    {"show", 0, nullptr, "Show Sarnova AMBOOT information ", show_action},
    {"upfw", 'u', nullptr, "Update Sarnova upgrade images", command_action, nullptr, nullptr, 0, &update_options::upfw},
    {"analysis", 'a', nullptr, "Analysis Sarnova upgrade images", command_action, nullptr, nullptr, 0,
     &update_options::analysis},
    {"oem", 'e', nullptr, "Analysis Sarnova upgrade OEM images", command_action, nullptr, nullptr, 0,
     &update_options::oem},
    {"list", 'l', nullptr, "List upgrade image information", command_action, nullptr, nullptr, 0,
     &update_options::list},
    {"bootState", 'B', "state", "set boot state", boot_state_action, "set boot state faild.\n"},
    {"system", 'S', "id", "Switch Sarnova System", system_action, "switch system faild.\n"},
    {"sn", 'N', "sn", "Update Sarnova AMBOOT SN ", variable_action, "update sn faild.\n", "sn", 32},
    {"cmdline", 'C', "str", "Update Sarnova AMBOOT cmdline ", variable_action, "update cmdline faild.\n", "bootargs",
     512},
    {"delay", 'D', "digit", "Update Sarnova AMBOOT bootdelay ", delay_action, "update bootdelay faild.\n"},
    {"auto_boot", 0, "digit", "Update Sarnova AMBOOT load linux from nandflash or no ", no_effect_action,
     "update auto_boot faild.\n"},
    {"auto_dl", 0, "digit", "Update Sarnova AMBOOT load linux from network or no ", no_effect_action,
     "update auto_dl faild.\n"},
    {"pri_addr", 0, "hex", "Update Sarnova AMBOOT pri_addr ", no_effect_action, "update pri_addr faild.\n"},
    {"pri_file", 0, "str", "Update Sarnova updated file name(32bytes) ", variable_action, "update pri_file faild.\n",
     "bootfile", 32},
    {"serverip", 0, "ip", "Update Sarnova AMBOOT tftpd server ip ", variable_action,
     "update tftpd ip address faild.\n", "serverip"},
    {"eth0_mac", 'E', "MAC", "Update Sarnova AMBOOT eth0 MAC ", variable_action, "update eth0 mac faild.\n",
     "ethaddr"},
    {"eth0_ip", 0, "ip", "Update Sarnova AMBOOT eth0 lan ip ", variable_action, "update eth0 ip address faild.\n",
     "ipaddr"},
    {"eth0_mask", 0, "ip", "Update Sarnova AMBOOT eth0 lan mask ", variable_action, "update eth0 netmask faild.\n",
     "netmask"},
    {"eth0_gw", 0, "ip", "Update Sarnova AMBOOT eth0 lan gw ", variable_action, "update eth0 gateway faild.\n",
     "gateway"},
    {"uboot_ver", 0, "ver", "set uboot version , eg: xx.xx.xx.xx", uboot_version_action,
     "update uboot version faild.\n"},
    {"wifi0_mac", 'W', "MAC", "Update Sarnova AMBOOT wifi0 MAC ", variable_action, "update wifi0 mac faild.\n",
     "wifimac"},
    {"wifi0_ip", 0, "ip", "Update Sarnova AMBOOT wifi0 ip ", variable_action, "update wifi0 ip address faild.\n",
     "wifiip"},
    {"wifi0_mask", 0, "ip", "Update Sarnova AMBOOT wifi0 mask", variable_action, "update wifi0 netmask faild.\n",
     "wifinm"},
    {"wifi0_gw", 0, "ip", "Update Sarnova AMBOOT wifi0 gw ", variable_action, "update wifi0 gateway faild.\n",
     "wifigw"},
}};

// Long-only options are told apart by getopt values past any character.
constexpr int LONG_ONLY_BASE = 256;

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

// Ends an unpacking with its code and the image named in the text.
int analysis_failed(const update_options &options)
{
    char text[UPDATE_LOG_RECORD];
    snprintf(text, sizeof text, "Analysis %s faild!\n", options.image_path.c_str());
    return report_result(UPDATE_ANALYSIS_FAILED, text);
}

// The commands in their fixed order; the image is opened once, for all.
int image_commands(const update_options &options)
{
    upgrade_image image;
    bool opened = image_open(options.image_path.c_str(), image) == 0;
    bool unpack = options.analysis || options.oem;
    // A device that holds the upgrade key takes nothing unsigned: checked
    // before anything else reads the image for its own purposes.
    if (opened && (options.upfw || unpack) && check_image_signature(image) != 0)
        return unpack ? analysis_failed(options) : report_result(UPDATE_VERIFY_FAILED);
    if ((options.analysis || options.upfw) && !options.oem) {
        int rc = opened ? check_firmware(image.header, options.env_loaded) : UPDATE_FIRMWARE_MISMATCH;
        if (rc != 0)
            return report_result(rc);
    }
    // A listing is for a person at the terminal: it leaves the log alone.
    if (options.list && (!opened || list_image(image) != 0))
        return UPDATE_FAILED;
    if (unpack) {
        printf("==============name %s=\n", options.image_path.c_str());
        if (!opened || extract_tool(image) != 0)
            return analysis_failed(options);
    }
    if (options.upfw)
        return report_result(upgrade_firmware(opened ? &image : nullptr, options.env_loaded));
    return UPDATE_OK;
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

update_options parse_options(int argc, char **argv, bool env_loaded)
{
    update_options options;
    options.env_loaded = env_loaded;
    std::string shorts = short_options();
    auto longs = long_options();
    optind = 0; // a fresh scan, also when called again in one process
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr)) != -1;) {
        const option_entry *e = entry_for(c);
        if (!e) {
            printf("Error: Unknow option\n");
            options.failed = true;
        } else if (e->action(*e, options, optarg) != 0) {
            if (e->failure)
                printf("%s", e->failure);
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

int run_image_commands(const update_options &options)
{
    if (!options.upfw && !options.analysis && !options.oem && !options.list)
        return UPDATE_OK;
    if (options.upfw)
        progress_checking();
    int rc = image_commands(options);
    if (options.upfw)
        progress_finish(rc);
    return rc;
}

int update_main(int argc, char **argv)
{
    // Without an environment the tool still lists and unpacks images; the
    // steps that need the installed partitions refuse on their own.
    bool env_loaded = env_init() == 0;
    update_options options = parse_options(argc, argv, env_loaded);
    int rc = UPDATE_FAILED;
    if (options.failed)
        print_usage();
    else
        rc = run_image_commands(options);
    env_deinit();
    return rc;
}
