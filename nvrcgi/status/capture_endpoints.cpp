// Packet capture ("/8005" start, "/8006" stop, "/8007" download): the
// recorder's own traffic on one interface, recorded by the capture tool
// into a ring of two files of 25 million bytes, downloaded once as a tar
// archive.  Every request value is checked before it reaches the tool, and
// reaches it as an argument of its own.
#include "status.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "capture.h"
#include "headers.h"
#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "netif.h"
#include "network/ipv6_query.h"
#include "output.h"
#include "request_env.h"
#include "text.h"

namespace {

struct capture_request {
    char ip[64];
    char port[32];
    char nic[8];
    char mnt_path[128];
};

bool address_valid(const char *ip)
{
    unsigned char bytes[sizeof(in6_addr)];
    return inet_pton(AF_INET, ip, bytes) == 1 || inet_pton(AF_INET6, ip, bytes) == 1;
}

bool interface_valid(const char *nic)
{
    for (const char *p = nic; *p; ++p) {
        if (!std::isalnum(static_cast<unsigned char>(*p)))
            return false;
    }
    return *nic && if_nametoindex(nic) != 0;
}

// An absolute path without anything a shell would read.
bool path_plain(const char *path)
{
    if (path[0] != '/')
        return false;
    for (const char *p = path; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7f || std::strchr(" \t;&|$<>()`'\"\\*?[]{}!#~", c))
            return false;
    }
    return true;
}

bool request_valid(const capture_request &r)
{
    int32_t port;
    return interface_valid(r.nic) && path_plain(r.mnt_path) && (!r.ip[0] || address_valid(r.ip)) &&
           (!r.port[0] || parse_whole_number(r.port, 1, 65535, &port) == 0);
}

// The interface's own addresses, narrowed to the client's host and port:
// "(host A or host B) and host H and port P", each part only when it has a
// value.  Every value is a checked address or number.
std::string capture_filter(const capture_request &r)
{
    interface_info info{};
    get_interface_info(r.nic, &info);
    char ip6[IPV6_ADDR_TEXT] = "", prefix[IPV6_PREFIX_TEXT];
    if (net_get_ipv6_ifaddr(0, r.nic, ip6, prefix) != 0 && net_get_ipv6_ifaddr(1, r.nic, ip6, prefix) != 0)
        ip6[0] = '\0';

    std::vector<std::string> parts;
    std::string own;
    for (const char *address : {static_cast<const char *>(info.address), static_cast<const char *>(ip6)}) {
        if (address[0] && address_valid(address))
            own += (own.empty() ? "host " : " or host ") + std::string(address);
    }
    if (!own.empty())
        parts.push_back(own.find(" or ") == std::string::npos ? own : "(" + own + ")");
    if (r.ip[0])
        parts.push_back("host " + std::string(r.ip));
    if (r.port[0])
        parts.push_back("port " + std::string(r.port));
    std::string filter;
    for (const std::string &p : parts)
        filter += (filter.empty() ? "" : " and ") + p;
    return filter;
}

} // namespace

void on_capture_start(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    capture_request r;
    copy_text(r.ip, json_text(json_member(body.get(), "ip")));
    copy_text(r.port, json_text(json_member(body.get(), "port")));
    copy_text(r.nic, json_text(json_member(body.get(), "nic")));
    copy_text(r.mnt_path, json_text(json_member(body.get(), "mntPath")));
    if (!request_valid(r)) {
        cgi_error(1);
        return;
    }
    unique_fd folder = open_capture_folder(r.mnt_path, true);
    capture_lock held;
    if (!folder || capture_lock_take(held) != 0) {
        cgi_error(1);
        return;
    }
    capture_name name;
    capture_name_now(name);
    const std::string filter = capture_filter(r);

    // Immediate mode hands every packet over as it comes and -U writes it
    // out at once, so that a stop right after traffic still finds it in the
    // files.
    std::vector<const char *> argv = {"tcpdump", "-i", r.nic, "-s", "0", "-C", "25", "-W", "2",
                                      "--immediate-mode", "-U", "-w", name};
    // As root the tool drops to a user of its own, who could not write into
    // the private folder: it is told to be the folder's owner instead.
    const passwd *owner = geteuid() == 0 ? getpwuid(geteuid()) : nullptr;
    if (owner) {
        argv.push_back("-Z");
        argv.push_back(owner->pw_name);
    }
    if (!filter.empty())
        argv.push_back(filter.c_str());
    argv.push_back(nullptr);

    capture_end_running(held);
    remove_capture_files(folder.get(), CAPTURE_PREFIX, false);
    if (capture_launch(held, folder.get(), name, argv.data()) != 0) {
        cgi_error(1);
        return;
    }
    json_ptr answer(json_object_new_object());
    json_add_text(answer.get(), "dirPath", r.mnt_path);
    json_add_text(answer.get(), "fileName", name);
    print_json(1, answer.get());
}

void on_capture_stop(const char *)
{
    capture_lock held;
    if (capture_lock_take(held) == 0)
        capture_end_running(held);
    cgi_output(0, "OK");
}

namespace {

struct pcap_file {
    std::string name;
    unique_fd fd;
    struct stat st;
};

// The ring files, renamed to ".pcap", and every ".pcap" file of the folder.
std::vector<pcap_file> pcap_files(int folder, std::string_view capture)
{
    for (const char *ring : {"0", "1"}) {
        const std::string file = std::string(capture) + ring;
        renameat(folder, file.c_str(), folder, (file + ".pcap").c_str());
    }
    std::vector<pcap_file> files;
    for (std::string &name : capture_folder_names(folder)) {
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".pcap") != 0)
            continue;
        pcap_file f;
        f.fd.reset(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (f.fd && fstat(f.fd.get(), &f.st) == 0 && S_ISREG(f.st.st_mode)) {
            f.name = std::move(name);
            files.push_back(std::move(f));
        }
    }
    return files;
}

} // namespace

void on_capture_download(const char *arg)
{
    if (!arg)
        return;
    const std::string_view text = arg;
    const size_t slash = text.rfind('/');
    if (slash == std::string_view::npos || !capture_name_valid(text.substr(slash + 1))) {
        cgi_error(0);
        return;
    }
    const std::string directory(slash == 0 ? "/" : text.substr(0, slash));
    unique_fd folder = open_capture_folder(directory, false);
    if (!folder) {
        cgi_error(0);
        return;
    }
    std::vector<pcap_file> files = pcap_files(folder.get(), text.substr(slash + 1));
    cgi_log("OnState", __LINE__, "", "real_name:%s/%s/%s", directory.c_str(), CAPTURE_FOLDER, CAPTURE_ARCHIVE);
    if (files.empty())
        return; // nothing to pack: no archive, no answer
    print_download_headers(CAPTURE_ARCHIVE);
    tar_output tar{response(), 0};
    for (const pcap_file &f : files) {
        if (tar_append(tar, f.name, f.fd.get(), f.st) != 0)
            break;
    }
    tar_finish(tar);
    remove_capture_files(folder.get(), ".pcap", true);
}
