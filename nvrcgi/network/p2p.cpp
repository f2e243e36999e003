// P2P: the state the daemon reports, the owner's company and e-mail, and
// the registration with the relay, made here over the P2P client
// (platform/p2p).  The relay's host and port are parameters of the store.
#include "network.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "json_write.h"
#include "netif.h"
#include "output.h"
#include "p2p_client.h"
#include "params.h"
#include "paths.h"
#include "reply.h"
#include "service_body.h"
#include "wire/network.h"

namespace {

// What "/7062" answers.
enum registration_status { REGISTERED = 0, REFUSED = 2, UNREACHABLE = 3, NO_KEY = 4 };

// Scratch space for every p2p_send and p2p_recv, and also the size of the buffer that receives an
// accepted answer's body.
constexpr int WORK_BYTES = 2048;
// At most this many bytes of the relay's answer body are passed on to the daemon.
constexpr size_t RELAY_TEXT_BYTES = 128;

// The key file of one exchange, in the program's private folder; removed
// when the exchange no longer needs it, whatever happened.
class key_file {
public:
    // The process id in the name keeps requests running at the same time from sharing one key
    // file.
    key_file() : path_(device_path(std::string(PATH_PRIVATE_DIR) + "/p2p-" + std::to_string(getpid()) + ".key")) {}
    // The file is unlinked whether or not make succeeded.
    ~key_file() { unlink(path_.c_str()); }
    // Copying is deleted so that only one object ever unlinks the path.
    key_file(const key_file &) = delete;
    key_file &operator=(const key_file &) = delete;
    const char *make()
    {
        // Returns null when the folder or the key cannot be made; otherwise the path stays valid
        // only as long as this object lives.
        return make_parent_folders(path_) == 0 && p2p_create_keyfile(path_.c_str()) == 0 ? path_.c_str() : nullptr;
    }

private:
    std::string path_;
};

class relay_connection {
public:
    // The connection is destroyed on every return path of register_with_relay.
    ~relay_connection() { socket_destroy(&conn); }
    p2p_conn conn;
};

p2p_registration registration_of(json_object *body)
{
    // The request is zero-filled so that any byte not written below goes out as zero. Only the
    // first LAN MAC is used.
    p2p_registration r{};
    char eth0[18], eth1[18];
    get_lan_macs(eth0, eth1);
    copy_text(r.mac, eth0);
    take_text(body, "deviceName", r.device_name);
    take_text(body, "sn", r.sn);
    p2p_record stored;
    read_p2p_info(PATH_CONFIG_DB, &stored);
    copy_text(r.company, field_text(stored.company));
    copy_text(r.email, field_text(stored.email));
    copy_text(r.uuid, field_text(stored.uuid));
    copy_text(r.uuid_key, field_text(stored.uuid_key));
    return r;
}

int register_with_relay(const p2p_registration &request)
{
    char host[256];
    get_param_value(PATH_CONFIG_DB, "p2p_server_host", host, sizeof host, "");
    // With no stored parameters, the host is empty and the port is 9999.
    const int port = get_param_int(PATH_CONFIG_DB, "p2p_server_port", 9999);
    relay_connection relay;
    if (socket_create(&relay.conn) || socket_connect(&relay.conn, host, port))
        return UNREACHABLE;
    {
        key_file key;
        const char *path = key.make();
        if (!path || p2p_cli_switch_keyfile(&relay.conn, path))
            return NO_KEY;
    }
    unsigned char work[WORK_BYTES];
    p2p_exchange_header header{};
    header.version = P2P_HEADER_VERSION;
    header.length = rsa_cal_ensize(sizeof request);
    header.trailer = P2P_HEADER_TRAILER;
    if (p2p_send(&relay.conn, &header, sizeof header, work, sizeof work) ||
        p2p_send(&relay.conn, &request, sizeof request, work, sizeof work))
        return UNREACHABLE;
    p2p_exchange_header answer{};
    // The receive is asked for the encrypted size of the header but must return exactly the plain
    // size; any other count reads as unreachable.
    if (p2p_recv(&relay.conn, &answer, rsa_cal_ensize(sizeof answer), work, sizeof work) != sizeof answer)
        return UNREACHABLE;
    if (answer.result == P2P_REFUSED)
        return REFUSED;
    // Any result other than refused or accepted counts as registered, and no body is read.
    if (answer.result != P2P_ACCEPTED)
        return REGISTERED; // nothing to hand on
    unsigned char body[WORK_BYTES];
    const int opened = p2p_recv(&relay.conn, body, answer.length, work, sizeof work);
    if (opened < 0)
        return UNREACHABLE;
    // The relay's text: its first bytes, up to the first NUL.
    const size_t room = std::min(static_cast<size_t>(opened), RELAY_TEXT_BYTES);
    const void *nul = std::memchr(body, '\0', room);
    const size_t length = nul ? static_cast<size_t>(static_cast<const unsigned char *>(nul) - body) : room;
    daemon_notify(network_reply, MSG_P2P_SET, body, static_cast<int32_t>(length));
    return REGISTERED;
}

} // namespace

void on_p2p_show(const char *)
{
    // When daemon_ask returns zero, the answer is the error; otherwise print_p2p_state answers
    // once the reply arrives.
    if (daemon_ask(network_reply, MSG_P2P_STATE, nullptr, 0) == 0)
        cgi_error(1);
}

void on_p2p_change(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *b = body.get();
    int32_t enable = 0;
    const required_int rules[] = {{"enableP2P", 0, 1, &enable}};
    // enableP2P must be 0 or 1, and company and email must both be present; if not, nothing is
    // printed.
    if (!take_required(b, rules) || !has_members(b, {"company", "email"}))
        return;
    p2p_record rec;
    // Enabling goes through the daemon, and the answer comes from print_p2p_result. Disabling
    // writes the store here and answers "OK" at once.
    if (enable) {
        read_p2p_info(PATH_CONFIG_DB, &rec);
        rec.enable = 1;
        take_text(b, "company", rec.company);
        take_text(b, "email", rec.email);
        if (daemon_ask(network_reply, MSG_P2P_SET, rec) == 0)
            cgi_error(0);
        return;
    }
    store_change(PATH_CONFIG_DB, [&] {
        // The read sits inside the store change, so the read-modify-write happens as one change.
        // Because rec is captured by reference, the notice that follows carries the record as
        // written.
        read_p2p_info(PATH_CONFIG_DB, &rec);
        rec.enable = 0;
        take_text(b, "company", rec.company);
        take_text(b, "email", rec.email);
        return write_p2p_info(PATH_CONFIG_DB, &rec);
    });
    daemon_notify(network_reply, MSG_P2P_SAVED, rec);
    cgi_output(0, "OK");
}

void on_p2p_register(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    // A body that does not parse gets no answer at all.
    if (!body)
        return;
    const int status = register_with_relay(registration_of(body.get()));
    // Every registration status has one digit, which fits here with its NUL.
    char answer[4];
    std::snprintf(answer, sizeof answer, "%d", status);
    cgi_output(0, answer);
}

// 8702: the stored record and the relay status.
void print_p2p_state(int count, const void *payload, uint32_t)
{
    // When the reply has no item, the failure answer is printed and the flag is left unraised.
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const p2p_state_reply state = reply_item<p2p_state_reply>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    json_add_int(a, "enable", state.record.enable);
    json_add_text(a, "company", state.record.company);
    json_add_text(a, "email", state.record.email);
    json_add_int(a, "p2pstatus", state.status);
    print_json(1, a);
    reply_received = 1;
}

// 8700: the result of a change as its text.
void print_p2p_result(int count, const void *payload, uint32_t)
{
    static const struct {
        int32_t result;
        const char *text;
    } texts[] = {
        {P2P_OK, "ERR_OK"},
        {P2P_NOT_FOUND, "ERR_NOTFOUND"},
        {P2P_NETWORK, "ERR_NETWORK"},
        {P2P_MAC_FORMAT, "ERR_MAC_FORMAT"},
        {P2P_AUTH_FAILED, "ERR_AUTH_FAILED"},
        {P2P_NO_UUID, "ERR_NO_UUID"},
    };
    if (count < 1) {
        reply_unreadable(0);
        return;
    }
    const int32_t result = reply_item<int32_t>(payload, 0);
    // Any result not in the table prints "ERR_UNKNOWN".
    const char *text = "ERR_UNKNOWN";
    for (const auto &t : texts)
        if (t.result == result)
            text = t.text;
    cgi_output(0, text);
    reply_received = 1;
}
