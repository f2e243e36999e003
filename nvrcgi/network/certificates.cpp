// The HTTPS certificate: make a self-signed certificate or a request (the
// daemon does the cryptography in the CA folder prepared here), download
// the request, install a certificate signed elsewhere, show and delete
// what is installed, and switch HTTPS.  Files in "/mnt/nand/ssl" are
// handled with system calls by fixed paths only; nothing there is ever
// world-writable and keys are 0600 (docs/certificates.md).
#include "network.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "admin/admin.h"
#include "cert_check.h"
#include "command.h"
#include "files.h"
#include "json_write.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "records/ssl_params.h"
#include "reply.h"
#include "service_body.h"
#include "unique_fd.h"
#include "wire/network.h"

namespace {

constexpr mode_t PRIVATE_FOLDER = 0700;
constexpr mode_t PRIVATE_FILE = 0600;
constexpr mode_t PUBLIC_FILE = 0644;
constexpr size_t DOWNLOAD_PIECE = 4095;

bool exists(const char *fixed)
{
    struct stat st;
    return lstat(device_path(fixed).c_str(), &st) == 0;
}

// A new file in folder_fd holding text, with mode.
int make_file(int folder_fd, const char *name, std::string_view text, mode_t mode)
{
    unique_fd fd(openat(folder_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    return fd && fchmod(fd.get(), mode) == 0 &&
                   write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size())
               ? 0
               : -1;
}

// Removes name in folder_fd and everything below it; a link is removed,
// never followed.  0 when it is gone (or never was).
int remove_tree(int folder_fd, const char *name)
{
    struct stat st;
    if (fstatat(folder_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : -1;
    if (!S_ISDIR(st.st_mode))
        return unlinkat(folder_fd, name, 0);
    unique_fd fd(openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    DIR *dir = fd ? fdopendir(fd.get()) : nullptr;
    if (!dir)
        return -1;
    fd.release();
    int rc = 0;
    while (const dirent *e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            rc |= remove_tree(dirfd(dir), e->d_name);
    closedir(dir);
    return rc != 0 ? -1 : unlinkat(folder_fd, name, AT_REMOVEDIR);
}

// A fresh CA folder for the daemon: the old one removed, then "demoCA" and
// "newcerts" 0700, an empty "index.txt" and "serial" holding "01", both
// 0600.
int prepare_ca_folder()
{
    const std::string ca = device_path(PATH_SSL_CA_DIR);
    if (make_parent_folders(ca) != 0)
        return -1;
    unique_fd ssl(open(device_path(PATH_SSL_DIR).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!ssl || remove_tree(ssl.get(), "demoCA") != 0 || mkdirat(ssl.get(), "demoCA", PRIVATE_FOLDER) != 0)
        return -1;
    unique_fd folder(openat(ssl.get(), "demoCA", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder || fchmod(folder.get(), PRIVATE_FOLDER) != 0 ||
        mkdirat(folder.get(), "newcerts", PRIVATE_FOLDER) != 0)
        return -1;
    return make_file(folder.get(), "index.txt", "", PRIVATE_FILE) ||
                   make_file(folder.get(), "serial", "01\n", PRIVATE_FILE)
               ? -1
               : 0;
}

ssl_create_msg create_request(json_object *body)
{
    ssl_create_msg m{};
    m.install_type = json_int_or_zero(body, "InstallType");
    take_text(body, "Country", m.country);
    take_text(body, "CommonName", m.common_name);
    take_text(body, "Password", m.password);
    take_text(body, "Province", m.province);
    take_text(body, "Region", m.region);
    take_text(body, "Organization", m.organization);
    take_text(body, "Company", m.company);
    take_text(body, "Email", m.email);
    if (m.install_type == SSL_SELF_SIGNED) {
        m.validity = json_int_or_zero(body, "Validity");
        take_text(body, "startTime", m.start_time);
        take_text(body, "endTime", m.end_time);
    }
    return m;
}

// HTTPS off, the three certificate files gone, the certificate's subject
// blanked; the daemon told.  A pending request stays.  The store is
// written only where it differs, so a device without a certificate
// writes nothing however often it is asked.
void delete_certificate()
{
    store_change(PATH_CONFIG_DB, [] {
        if (get_param_int(PATH_CONFIG_DB, "httpsenable", 0) != 0 &&
            set_param_int(PATH_CONFIG_DB, "httpsenable", 0) != 0)
            return -1;
        ssl_params_record stored, blank{};
        read_ssl_params(PATH_CONFIG_DB, SSL_PARAMS_CERTIFICATE, &stored);
        blank.kind = SSL_PARAMS_CERTIFICATE;
        if (std::memcmp(&stored, &blank, sizeof blank) == 0)
            return 0;
        return write_ssl_params(PATH_CONFIG_DB, &blank);
    });
    for (const char *file : {PATH_SSL_CERT, PATH_SSL_KEY, PATH_SSL_CSR})
        unlink(device_path(file).c_str());
    daemon_notify(network_reply, MSG_SSL_DELETED, nullptr, 0);
    daemon_notify(network_reply, MSG_HTTPS_SWITCH, https_switch_msg{0});
}

// Puts the checked upload in place: the old certificate kept as the
// previous one, the upload copied into the folder and renamed over the
// certificate (a failure leaves the old one), and a pending key moved
// beside it.
int install(const std::string &upload, cert_key_match key)
{
    const std::string cert = device_path(PATH_SSL_CERT);
    if (exists(PATH_SSL_CERT) && copy_file(cert, device_path(PATH_SSL_CERT_SAVE), PUBLIC_FILE) != 0)
        return -1;
    if (copy_file(upload, cert, PUBLIC_FILE) != 0)
        return -1;
    if (key == cert_key_match::pending) {
        const std::string pending_key = device_path(PATH_SSL_REQUEST_KEY);
        const std::string installed_key = device_path(PATH_SSL_KEY);
        if (chmod(pending_key.c_str(), PRIVATE_FILE) != 0 ||
            std::rename(pending_key.c_str(), installed_key.c_str()) != 0 ||
            sync_parent_folder(installed_key) != 0)
            return -1;
    }
    return 0;
}

void print_subject(bool request)
{
    const int32_t kind = request ? SSL_PARAMS_REQUEST : SSL_PARAMS_CERTIFICATE;
    ssl_params_record p;
    read_ssl_params(PATH_CONFIG_DB, kind, &p);
    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    json_add_text(a, "checkfile", "OK");
    json_add_text(a, request ? "country_req" : "country", p.country);
    json_add_text(a, request ? "common_name_req" : "common_name", p.common_name);
    json_add_text(a, request ? "email_req" : "email", p.email);
    if (!request)
        json_add_text(a, "dates", p.dates);
    print_json(1, a);
}

void print_no_file()
{
    cgi_output(1, R"({"checkfile":"NOFILE"})");
}

} // namespace

void on_cert_create(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    if (prepare_ca_folder() != 0) {
        cgi_error(0);
        return;
    }
    if (daemon_ask(network_reply, MSG_SSL_CREATE, create_request(body.get())) == 0)
        cgi_error(0);
}

void on_cert_show(const char *)
{
    if (exists(PATH_SSL_CERT)) {
        print_subject(false);
        return;
    }
    delete_certificate();
    print_no_file();
}

void on_cert_request_show(const char *)
{
    if (exists(PATH_SSL_REQUEST))
        print_subject(true);
    else
        print_no_file();
}

void on_cert_request_download(const char *)
{
    unique_fd fd(open(device_path(PATH_SSL_REQUEST).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        cgi_output(0, "NotFile");
        return;
    }
    std::printf("Content-Type:application/octet-stream\r\n");
    std::printf("Content-Disposition: attachment; filename= %s\r\n\r\n", "ssl_cert.csr");
    char piece[DOWNLOAD_PIECE];
    ssize_t n;
    while ((n = read(fd.get(), piece, sizeof piece)) > 0)
        std::fwrite(piece, 1, static_cast<size_t>(n), stdout);
    std::fflush(stdout);
}

void on_cert_refresh(const char *)
{
    daemon_notify(network_reply, MSG_SSL_REFRESH, nullptr, 0);
    cgi_output(0, "OK");
}

// The argument is the upload's path, "/tmp/<client's file name>"; the
// upload is removed whatever the outcome.
void on_cert_install(const char *arg)
{
    if (admin_upload_name(arg).empty()) {
        cgi_output(0, "Error");
        return;
    }
    const std::string upload = device_path(arg);
    const cert_key_match key = certificate_key(upload);
    if (key == cert_key_match::none) {
        unlink(upload.c_str());
        cgi_output(0, "Error");
        return;
    }
    const char *argv[] = {"kxprofile", "-i", arg, nullptr};
    run_argv(argv); // the platform's own record of the certificate; not needed for the install
    const int installed = install(upload, key);
    unlink(upload.c_str());
    if (installed != 0) {
        cgi_output(0, "Error");
        return;
    }
    if (daemon_ask(network_reply, MSG_SSL_INSTALL, nullptr, 0) == 0)
        cgi_error(0);
}

void on_cert_delete(const char *)
{
    delete_certificate();
    cgi_output(0, "OK");
}

void on_https_switch(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t enable = 0;
    if (!body || !json_member_int(body.get(), "httpsenable", &enable))
        return;
    if (enable != 0 && !exists(PATH_SSL_CERT)) {
        cgi_output(0, "NOFILE");
        return;
    }
    daemon_notify(network_reply, MSG_HTTPS_SWITCH, https_switch_msg{enable});
    store_change(PATH_CONFIG_DB, [&] { return set_param_int(PATH_CONFIG_DB, "httpsenable", enable); });
    cgi_output(0, "OK");
}

void on_https_show(const char *)
{
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "enable", get_param_int(PATH_CONFIG_DB, "httpsenable", 0));
    print_json(1, answer.get());
}

// 8316: the certificate or request was made (first word 0).
void print_cert_made(int count, const void *payload, uint32_t)
{
    cgi_output(0, count >= 1 && reply_item<int32_t>(payload, 0) == 0 ? "OK" : "Error");
    reply_received = 1;
}

// 8318: the installed certificate and key pair (first word 1).
void print_cert_installed(int count, const void *payload, uint32_t)
{
    cgi_output(0, count >= 1 && reply_item<int32_t>(payload, 0) == 1 ? "OK" : "Error");
    reply_received = 1;
}
