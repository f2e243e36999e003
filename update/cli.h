// The update tool's command line: options from one table, run in the order
// given, then the image commands in their fixed order.
#pragma once

#include <string>

// The longest image path the tool takes (the device's field holds 128 bytes).
inline constexpr size_t IMAGE_PATH_MAX = 127;

struct update_options {
    bool env_loaded = false; // the boot environment was loaded at start
    bool upfw = false;       // -u: write the image to flash
    bool analysis = false;   // -a: check, then unpack the tool
    bool oem = false;        // -e: unpack the tool without the check
    bool list = false;       // -l: show the header
    bool failed = false;     // an unknown option or a failed setting
    std::string image_path;
};

// Parses argv as getopt_long does, running each option's action in the
// order given.  The image path is the one non-option argument, else the
// default image.
update_options parse_options(int argc, char **argv, bool env_loaded);

void print_usage();

// The image commands the options ask for, in order: the signature (for -u,
// -a and -e), the compatibility check (for -a or -u, not with -e), -l,
// -a or -e, then -u.  Returns the result code.
int run_image_commands(const update_options &options);

// The whole program: loads the boot environment, parses, runs, releases.
int update_main(int argc, char **argv);
