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
// "mkdir -p" does.  0 when the folder exists afterwards, -1 otherwise.  The
// private folder (PATH_PRIVATE_DIR) is made with mode 0700, or set to it;
// one that is a link or another user's is refused (-1).
int make_parent_folders(std::string_view host_path);

// Fixed paths shared by several modules.
inline constexpr const char PATH_CONFIG_DB[] = "/mnt/nand/app/kxdb.db";
inline constexpr const char PATH_ANPR_DB[] = "/mnt/nand/app/anpr.db";
inline constexpr const char PATH_OEM_DB[] = "/mnt/nand2/oem.db";
inline constexpr const char PATH_DAEMON_SOCKET[] = "/var/run/kxsocket";
inline constexpr const char PATH_CGI_LOG[] = "/mnt/nand/cgi_log.txt";
inline constexpr const char PATH_TMP_DIR[] = "/tmp";
inline constexpr const char PATH_LOGO_IMAGE[] = "/opt/app/bin/logo.jpg";

// The program's private folder (mode 0700; RAM on the device, where "/var/run"
// is a RAM file system): state that no other program and no upload may touch.
inline constexpr const char PATH_PRIVATE_DIR[] = "/var/run/nvrcgi";
// Login sessions: a file of fixed slots.
inline constexpr const char PATH_SESSION_FILE[] = "/var/run/nvrcgi/sessions";
// The counters of failed logins.
inline constexpr const char PATH_SESSION_DB[] = "/var/run/nvrcgi/sessions.db";
// The configuration database's saved records as a file of fixed records in
// RAM, rebuilt after each change: a read answers from it without SQLite.
inline constexpr const char PATH_CONFIG_IMAGE[] = "/var/run/nvrcgi/kxdb.image";

// Files the system itself keeps in "/tmp", where uploads land under the
// client's file name: an upload is never moved over any of them (nor over
// the folder of "/tmp/log").  A path of "/tmp" named anywhere else belongs here.
inline constexpr const char PATH_DAEMON_READY[] = "/tmp/kxcore";             // the core daemon is up
inline constexpr const char PATH_EXPORT_MARKER[] = "/tmp/.export_down_file"; // path of the exported configuration
inline constexpr const char PATH_CGI_LOCK[] = "/tmp/cgilockfile";            // lock shared by all CGI runs
inline constexpr const char PATH_CHIP_INFO[] = "/tmp/chipinfo.txt";          // identity read by the factory tool
inline constexpr const char PATH_PORT_SCAN[] = "/tmp/port";                  // output of the port check
inline constexpr const char PATH_LOG_EXPORT_MARKER[] = "/tmp/log/log_web";   // a log export runs
inline constexpr const char PATH_EXPORT_DIR[] = "/tmp/cfgexport";            // configuration backups to download
inline constexpr const char *const SYSTEM_TMP_PATHS[] = {
    PATH_DAEMON_READY, PATH_EXPORT_MARKER, PATH_CGI_LOCK,          PATH_CHIP_INFO,
    PATH_PORT_SCAN,    PATH_LOG_EXPORT_MARKER, PATH_EXPORT_DIR,
};

// Administration: the web pages' language texts, the OEM customisation on
// the second flash partition and the factory files it restores.
inline constexpr const char PATH_LANGUAGE_DIR[] = "/opt/app/www/webfile/json";
inline constexpr const char PATH_OEM_DIR[] = "/mnt/nand2";
inline constexpr const char PATH_OEM_UPLOAD_MARKER[] = "/mnt/nand2/oem_upload";
inline constexpr const char PATH_APP_BIN_DIR[] = "/opt/app/bin";
inline constexpr const char PATH_WWW_DIR[] = "/opt/app/www";
inline constexpr const char PATH_APP_DIR[] = "/mnt/nand/app"; // the erase markers read at start-up

// Whether name (a file name without '/') is what a path of SYSTEM_TMP_PATHS
// names directly in "/tmp" ("kxcore", "log").
bool is_system_tmp_name(std::string_view name);

// The log export: the core daemon's export files (and PATH_LOG_EXPORT_MARKER).
inline constexpr const char PATH_LOG_DIR[] = "/tmp/log";
// The packet capture's private state: its lock and the supervisor's pid.
inline constexpr const char PATH_CAPTURE_STATE_DIR[] = "/var/run/nvrcgi/capture";
// Present while the daemon streams a clip download; beside its socket, where
// only the device's own programs may write.
inline constexpr const char PATH_CLIP_DOWNLOAD_MARKER[] = "/var/run/pbdownload";

// Firmware images: where uploads and the daemon's downloads leave them for
// the upgrade, and the update tool's progress file.
inline constexpr const char PATH_SHM_DIR[] = "/dev/shm";
inline constexpr const char PATH_RECORDER_IMAGE[] = "/dev/shm/updateFM.bin";
inline constexpr const char PATH_CAMERA_IMAGE[] = "/dev/shm/updateIPCFM.bin";
inline constexpr const char PATH_UPFW_PROGRESS[] = "/var/run/upfw_progress.json";

// The HTTPS certificate (docs/certificates.md): the installed certificate
// and key, the one before it, the certificate request with its key until
// its certificate is installed, and the CA folder the daemon signs in.
inline constexpr const char PATH_SSL_DIR[] = "/mnt/nand/ssl";
inline constexpr const char PATH_SSL_CERT[] = "/mnt/nand/ssl/ssl_cert.pem";
inline constexpr const char PATH_SSL_KEY[] = "/mnt/nand/ssl/ssl_key.pem";
inline constexpr const char PATH_SSL_CERT_SAVE[] = "/mnt/nand/ssl/ssl_cert_save.pem";
inline constexpr const char PATH_SSL_CSR[] = "/mnt/nand/ssl/ssl_cert.csr";
inline constexpr const char PATH_SSL_REQUEST_DIR[] = "/mnt/nand/ssl/tmp";
inline constexpr const char PATH_SSL_REQUEST[] = "/mnt/nand/ssl/tmp/ssl_cert.csr";
inline constexpr const char PATH_SSL_REQUEST_KEY[] = "/mnt/nand/ssl/tmp/ssl_key.pem";
inline constexpr const char PATH_SSL_CA_DIR[] = "/mnt/nand/ssl/demoCA";
