// Device paths.
//
// Every fixed path of the device ("/mnt/nand/app/kxdb.db", "/var/run/kxsocket",
// "/tmp/...", "/dev/mtd1") is resolved here and nowhere else.  A host build puts
// them under the directory named by NVR_ROOT, so that tests and the demo each
// run inside a root of their own; with NVR_ROOT unset, or in a device build,
// the paths are used as they stand.
#pragma once

#include <string>
#include <string_view>

// The root prefix in force: empty on the device or when NVR_ROOT is unset.
const std::string &device_root();

// The host path of a fixed device path ("/tmp/x" -> "$NVR_ROOT/tmp/x").
std::string device_path(std::string_view fixed);

// Makes the folder that holds a host path, and the folders above it, as
// "mkdir -p" does.  0 when the folder exists afterwards, -1 otherwise.
int make_parent_folders(std::string_view host_path);

// Fixed paths shared by several modules.
inline constexpr const char PATH_CONFIG_DB[] = "/mnt/nand/app/kxdb.db";
inline constexpr const char PATH_ANPR_DB[] = "/mnt/nand/app/anpr.db";
inline constexpr const char PATH_OEM_DB[] = "/mnt/nand2/oem.db";
inline constexpr const char PATH_DAEMON_SOCKET[] = "/var/run/kxsocket";
inline constexpr const char PATH_CGI_LOG[] = "/mnt/nand/cgi_log.txt";
inline constexpr const char PATH_TMP_DIR[] = "/tmp";
inline constexpr const char PATH_LOGO_IMAGE[] = "/opt/app/bin/logo.jpg";
