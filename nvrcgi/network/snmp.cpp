// The SNMP agent's settings.  The communities and the v3 passwords are
// secrets: answers show them empty, and a change that leaves one empty
// keeps the stored value.
#include "network.h"

#include <netinet/in.h>

#include "json_write.h"
#include "output.h"
#include "paths.h"
#include "port_check.h"
#include "records/port.h"
#include "records/snmp.h"
#include "service_body.h"
#include "wire/network.h"

namespace {

// One key of the record, an integer or a text, in the record's order.
struct snmp_key {
    // JSON member name, used for the answer and for the change body alike.
    const char *key;
    int32_t snmp_record::*number;
    // An entry sets exactly one of number and text; both handlers test number first, so an entry
    // with number set is handled as an integer.
    char (snmp_record::*text)[64];
    // Secrets answer as empty text and are stored through take_secret rather than take_text.
    bool secret;
};

// The answer lists the keys in this order, before the port members.
constexpr snmp_key KEYS[] = {
    {"v1_enable", &snmp_record::v1_enable, nullptr, false},
    {"v2c_enable", &snmp_record::v2c_enable, nullptr, false},
    {"write_community", nullptr, &snmp_record::write_community, true},
    {"read_community", nullptr, &snmp_record::read_community, true},
    {"v3_enable", &snmp_record::v3_enable, nullptr, false},
    {"read_security_name", nullptr, &snmp_record::read_security_name, false},
    {"read_level_security", &snmp_record::read_level_security, nullptr, false},
    {"read_auth_algorithm", &snmp_record::read_auth_algorithm, nullptr, false},
    {"read_auth_password", nullptr, &snmp_record::read_auth_password, true},
    {"read_pri_algorithm", &snmp_record::read_pri_algorithm, nullptr, false},
    {"read_pri_password", nullptr, &snmp_record::read_pri_password, true},
    {"write_security_name", nullptr, &snmp_record::write_security_name, false},
    {"write_level_security", &snmp_record::write_level_security, nullptr, false},
    {"write_auth_algorithm", &snmp_record::write_auth_algorithm, nullptr, false},
    {"write_auth_password", nullptr, &snmp_record::write_auth_password, true},
    {"write_pri_algorithm", &snmp_record::write_pri_algorithm, nullptr, false},
    {"write_pri_password", nullptr, &snmp_record::write_pri_password, true},
};

} // namespace

// The argument is unused; the answer combines the stored SNMP record with the other services'
// ports from the port record.
void on_snmp_show(const char *)
{
    snmp_record rec;
    read_snmp(PATH_CONFIG_DB, &rec);
    port_record port;
    read_port(PATH_CONFIG_DB, &port);
    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    for (const snmp_key &k : KEYS) {
        if (k.number)
            json_add_int(a, k.key, rec.*k.number);
        else
            json_add_text(a, k.key, k.secret ? std::string_view() : field_text(rec.*k.text));
    }
    // The agent's own port is kept out of KEYS because a change must check its range and whether
    // UDP can use it.
    json_add_int(a, "port", rec.port);
    json_add_int(a, "sshPort", port.sshPort);
    json_add_int(a, "httpPort", port.httpPort);
    json_add_int(a, "rtspPort", port.rtspPort);
    json_add_int(a, "httpsPort", port.httpsPort);
    print_json(1, a);
}

// A body that does not parse, or a port outside 1 to 65535, ends the request with no output.
void on_snmp_change(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *b = body.get();
    if (!b)
        return;
    // A body without port skips the rule, and the stored port is kept.
    int32_t port = 0;
    const bool port_given = json_member(b, "port") != nullptr;
    const required_int port_rule[] = {{"port", 1, 65535, &port}};
    if (port_given && !take_required(b, port_rule))
        return;
    bool port_taken = false;
    // The lambda's result comes from write_snmp; an early return of -1 leaves the record
    // unwritten.
    store_change(PATH_CONFIG_DB, [&] {
        snmp_record rec;
        read_snmp(PATH_CONFIG_DB, &rec);
        // The agent listens on UDP; its own port reads as busy, so only a
        // new one is tested.
        if (port_given && port != rec.port && !port_is_free(port, IPPROTO_UDP)) {
            port_taken = true;
            return -1;
        }
        for (const snmp_key &k : KEYS) {
            // Integer keys absent from the body are stored as 0, so a body should carry every one
            // of them.
            if (k.number)
                rec.*k.number = json_int_or_zero(b, k.key);
            else if (k.secret)
                take_secret(b, k.key, rec.*k.text);
            else
                take_text(b, k.key, rec.*k.text);
        }
        if (port_given)
            rec.port = port;
        return write_snmp(PATH_CONFIG_DB, &rec);
    });
    // port_taken can only be set inside the lambda, so it is read after store_change returns.
    if (port_taken) {
        cgi_output(0, "POE_Port_Error");
        return;
    }
    // The daemon is told that the "snmp" section changed, and then the client gets OK.
    config_section_msg notice{};
    copy_text(notice.section, "snmp");
    daemon_notify(network_reply, MSG_CONFIG_CHANGED, notice);
    cgi_output(0, "OK");
}
