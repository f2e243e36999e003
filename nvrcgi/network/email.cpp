// The SMTP account the recorder mails alarms with, the host name its mails
// carry, and a test mail.  Answers never carry the stored password; a
// change without one keeps it.
#include "network.h"

#include "json_write.h"
#include "output.h"
#include "paths.h"
#include "records/email.h"
#include "records/port.h"
#include "service_body.h"
#include "wire/network.h"

namespace {

// The texts that end up in the headers of a mail.
bool header_safe(const email_record &rec, const port_record &port)
{
    // A line break in any of these texts could start a new header line in the mails, so the whole
    // change is refused instead.
    if (has_line_break(rec.senderAddr) || has_line_break(rec.senderName) || has_line_break(port.hostName))
        return false;
    // Each slot of rec.receivers is checked, not only the slots the body filled.
    for (const email_receiver &r : rec.receivers) {
        if (has_line_break(r.receiverAddr) || has_line_break(r.receiverName))
            return false;
    }
    return true;
}

} // namespace

void on_email_show(const char *)
{
    email_record rec;
    read_email(PATH_CONFIG_DB, &rec);
    port_record port;
    read_port(PATH_CONFIG_DB, &port);
    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    json_add_text(a, "userName", rec.userName);
    json_add_text(a, "password", "");
    json_add_text(a, "smtpServer", rec.smtpServer);
    json_add_int(a, "smtpPort", rec.smtpPort);
    json_add_text(a, "senderAddr", rec.senderAddr);
    json_add_text(a, "senderName", rec.senderName);
    json_add_int(a, "enableTls", rec.enableTls);
    json_add_int(a, "enableAttach", rec.enableAttach);
    json_add_int(a, "captureInterval", rec.captureInterval);
    // The host name members live in the port record, not the mail record, and on_email_change
    // writes them back there.
    json_add_int(a, "enableHostName", port.enableHostName);
    json_add_text(a, "hostName", port.hostName);
    // The array has one entry per slot of rec.receivers, empty slots included, in stored order;
    // once added to the answer, it is owned and freed with the answer.
    json_object *receivers = json_object_new_array();
    for (const email_receiver &r : rec.receivers) {
        json_object *item = json_object_new_object();
        json_add_text(item, "receiverAddr", r.receiverAddr);
        json_add_text(item, "receiverName", r.receiverName);
        json_object_array_add(receivers, item);
    }
    json_object_object_add(a, "receivers", receivers);
    print_json(1, a);
}

void on_email_change(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *b = body.get();
    bool well_formed = false;
    store_change(PATH_CONFIG_DB, [&] {
        email_record stored;
        read_email(PATH_CONFIG_DB, &stored);
        // Rebuilt from the body; only the password carries over when the
        // body leaves it empty.
        email_record rec{};
        // smtpPort and captureInterval must be non-negative, enableTls must lie between
        // EMAIL_PLAIN and EMAIL_TLS_LAST, and enableAttach must be 0 or 1; any value out of range
        // refuses the whole change, and fields left unset stay zero or empty from rec{}.
        const required_int rules[] = {
            {"smtpPort", 0, INT32_MAX, &rec.smtpPort},
            {"enableTls", EMAIL_PLAIN, EMAIL_TLS_LAST, &rec.enableTls},
            {"enableAttach", 0, 1, &rec.enableAttach},
            {"captureInterval", 0, INT32_MAX, &rec.captureInterval},
        };
        if (!take_required(b, rules))
            return -1;
        take_text(b, "userName", rec.userName);
        // Order matters here: the stored password goes in first, and take_secret may then
        // overwrite it.
        copy_text(rec.password, stored.password);
        take_secret(b, "password", rec.password);
        take_text(b, "smtpServer", rec.smtpServer);
        take_text(b, "senderAddr", rec.senderAddr);
        take_text(b, "senderName", rec.senderName);
        json_object *receivers = json_member(b, "receivers");
        // Runs over all EMAIL_RECEIVERS slots, whatever the length of the body's array.
        for (size_t i = 0; i < EMAIL_RECEIVERS; ++i) {
            take_text(json_at(receivers, i), "receiverAddr", rec.receivers[i].receiverAddr);
            take_text(json_at(receivers, i), "receiverName", rec.receivers[i].receiverName);
        }
        port_record port;
        // The port record is read fresh and only its two host name members are assigned, so its
        // other settings are written back as they were stored.
        read_port(PATH_CONFIG_DB, &port);
        port.enableHostName = json_int_or_zero(b, "enableHostName");
        take_text(b, "hostName", port.hostName);
        // Checked after both records are built and before well_formed is set, so a line break ends
        // the request with no answer and nothing written.
        if (!header_safe(rec, port))
            return -1;
        well_formed = true;
        // The || stops at the first failing write, so the port record is not written when writing
        // the mail record fails.
        return write_email(PATH_CONFIG_DB, &rec) || write_port(PATH_CONFIG_DB, &port) ? -1 : 0;
    });
    if (!well_formed)
        return;
    notify_section("mail", PARAM_EMAIL);
    cgi_output(0, "OK");
}

void on_test_mail(const char *)
{
    // The request carries only the text "testmail"; when daemon_ask returns zero, the error is
    // printed, and otherwise this handler prints nothing itself.
    test_mail_msg ask{};
    copy_text(ask.text, "testmail");
    if (daemon_ask(network_reply, MSG_TEST_MAIL, ask) == 0)
        cgi_error(0);
}
