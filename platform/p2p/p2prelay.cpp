// p2prelay: a P2P relay for tests and the demo, on 127.0.0.1.
//
//   p2prelay --port-file FILE [--refuse | --silent | --answer TEXT] [--log FILE]
//
// Listens on a free loopback port and writes its number to FILE.  For each
// recorder that connects: the key exchange, then the exchange header and
// the 568-byte registration; a header with wrong words or a registration
// of another size ends the connection.  Each registration is appended to
// the log as one line of tab-separated fields (mac, device name, serial
// number, company, e-mail).  Then, by mode: accepted (result 0) with TEXT
// as the body (default "relay-uuid-<mac without colons>"), refused (result
// 2, no body), or silence until the recorder gives up.  Runs until SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

#include "p2p_client.h"
#include "text.h"

namespace {

volatile std::sig_atomic_t stopping = 0;

enum class mode { accept, refuse, silent };

struct options {
    std::string port_file, log, answer;
    mode reply = mode::accept;
};

bool parse(int argc, char **argv, options *o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--port-file" && has_value)
            o->port_file = argv[++i];
        else if (a == "--log" && has_value)
            o->log = argv[++i];
        else if (a == "--answer" && has_value)
            o->answer = argv[++i];
        else if (a == "--refuse")
            o->reply = mode::refuse;
        else if (a == "--silent")
            o->reply = mode::silent;
        else
            return false;
    }
    return !o->port_file.empty();
}

void log_registration(const options &o, const p2p_registration &r)
{
    if (o.log.empty())
        return;
    FILE *log = std::fopen(o.log.c_str(), "a");
    if (!log)
        return;
    std::fprintf(log, "%.*s\t%.*s\t%.*s\t%.*s\t%.*s\n", static_cast<int>(field_text(r.mac).size()), r.mac,
                 static_cast<int>(field_text(r.device_name).size()), r.device_name,
                 static_cast<int>(field_text(r.sn).size()), r.sn, static_cast<int>(field_text(r.company).size()),
                 r.company, static_cast<int>(field_text(r.email).size()), r.email);
    std::fclose(log);
}

bool header_valid(const p2p_exchange_header &h)
{
    return h.version == P2P_HEADER_VERSION && h.zero == 0 && h.length == rsa_cal_ensize(sizeof(p2p_registration)) &&
           h.trailer == P2P_HEADER_TRAILER;
}

void serve(const options &o, p2p_conn *conn)
{
    unsigned char work[2048];
    p2p_exchange_header asked{};
    p2p_registration registration{};
    if (p2p_relay_switch(conn) || p2p_recv(conn, &asked, rsa_cal_ensize(sizeof asked), work, sizeof work) !=
                                      static_cast<int>(sizeof asked) ||
        !header_valid(asked) ||
        p2p_recv(conn, &registration, asked.length, work, sizeof work) != static_cast<int>(sizeof registration))
        return;
    log_registration(o, registration);
    if (o.reply == mode::silent) {
        pollfd p{conn->fd, POLLIN, 0};
        while (!stopping && poll(&p, 1, 100) == 0) {
        }
        return;
    }
    std::string body = o.answer;
    if (body.empty()) {
        body = "relay-uuid-";
        for (char c : field_text(registration.mac))
            if (c != ':')
                body += c;
    }
    p2p_exchange_header answer{};
    answer.version = P2P_HEADER_VERSION;
    answer.trailer = P2P_HEADER_TRAILER;
    answer.result = o.reply == mode::refuse ? P2P_REFUSED : P2P_ACCEPTED;
    answer.length = o.reply == mode::refuse ? 0 : rsa_cal_ensize(static_cast<int>(body.size()));
    if (p2p_send(conn, &answer, sizeof answer, work, sizeof work) == 0 && answer.length > 0)
        p2p_send(conn, body.data(), static_cast<int>(body.size()), work, sizeof work);
}

} // namespace

int main(int argc, char **argv)
{
    options o;
    if (!parse(argc, argv, &o)) {
        std::fprintf(stderr, "usage: p2prelay --port-file FILE [--refuse | --silent | --answer TEXT] [--log FILE]\n");
        return 2;
    }
    struct sigaction stop{};
    stop.sa_handler = [](int) { stopping = 1; };
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0 || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        std::perror("p2prelay");
        return 1;
    }
    const std::string port = std::to_string(ntohs(address.sin_port)) + "\n";
    const std::string partial = o.port_file + ".part";
    FILE *file = std::fopen(partial.c_str(), "w");
    if (!file || std::fputs(port.c_str(), file) < 0 || std::fclose(file) != 0 ||
        std::rename(partial.c_str(), o.port_file.c_str()) != 0) {
        std::perror("p2prelay: port file");
        return 1;
    }
    while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 100) != 1)
            continue;
        p2p_conn conn;
        conn.fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (conn.fd < 0)
            continue;
        serve(o, &conn);
        socket_destroy(&conn);
    }
    close(listener);
    return 0;
}
