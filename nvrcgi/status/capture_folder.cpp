/*
 * Builds capture names of the form "rvpcap-" plus the local start time, and checks names a client
 * sends back by their shape alone. It opens the private capture folder inside a client-named
 * absolute directory and returns its descriptor. The listing and removal helpers then work only
 * through that descriptor, by name relative to it. The listing is sorted, and removal builds on
 * it, so both see the same entries.
 */
#include "capture.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <vector>
#include <unistd.h>

#include "own_folder.h"
#include "paths.h"

bool capture_name_valid(std::string_view name)
{
    const std::string_view prefix = CAPTURE_PREFIX;
    // A valid name is the 7 prefix characters followed by exactly 14 digits, 21 in all. Any other
    // length fails before a single character is looked at.
    return name.size() == CAPTURE_NAME_LENGTH && name.substr(0, prefix.size()) == prefix &&
           std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

void capture_name_now(capture_name &name)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The buffer holds 22 bytes: the 21 characters of a four-digit-year name and the terminating
    // NUL.
    std::strftime(name, sizeof name, "rvpcap-%Y%m%d%H%M%S", &local);
}

unique_fd open_capture_folder(std::string_view directory, bool make)
{
    // Empty and relative directories are refused before device_path maps the path, so only
    // absolute client paths reach open().
    if (directory.empty() || directory.front() != '/')
        return {};
    // O_DIRECTORY makes a path that names a file fail here, so the returned descriptor is empty,
    // just as when the path is missing.
    unique_fd parent(open(device_path(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent)
        return {};
    // make is passed straight through, so the folder is created only when the caller asks; the
    // download path passes false and never creates it.
    return open_own_folder(parent.get(), CAPTURE_FOLDER, CAPTURE_FOLDER_MODE, make, folder_mode::exact);
}

std::vector<std::string> capture_folder_names(int folder)
{
    std::vector<std::string> names;
    // A descriptor of its own, so that the listing starts at the first entry.
    DIR *dir = fdopendir(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return names;
    // The "." and ".." entries are skipped so that callers never try to unlink them.
    while (const dirent *e = readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(dir);
    // Sorting gives plain byte order, so "…0" comes before "…1".
    std::sort(names.begin(), names.end());
    return names;
}

void remove_capture_files(int folder, std::string_view text, bool anywhere)
{
    for (const std::string &name : capture_folder_names(folder)) {
        // With anywhere false, a name counts only when text is at position 0, that is, a prefix.
        // With ".pcap" and anywhere true, a name such as "rvpcap-…0.pcap" matches. unlinkat with
        // flags 0 does not remove subdirectories.
        const size_t at = name.find(text);
        if (at != std::string::npos && (anywhere || at == 0))
            unlinkat(folder, name.c_str(), 0);
    }
}
