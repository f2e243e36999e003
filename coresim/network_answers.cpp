/*
 * Answers the recorder-mode network messages: setting the clock, ping and trace, network status,
 * the test mail and the P2P settings. Each answer appends at most one reply built with
 * record_reply, and the table at the end maps message ids to the answers. The test mail reads the
 * stored e-mail record from the config database, builds an smtp_mail and sends it with smtp_send.
 * The P2P answers read and write the P2P record inside store_change.
 */
#include "network_answers.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "paths.h"
#include "records/email.h"
#include "records/network.h"
#include "records/p2p.h"
#include "records/port.h"
#include "smtp_client.h"
#include "text.h"
#include "wire/network.h"

namespace {

bool well_formed_address(std::string_view text)
{
    const std::string address(text);
    in6_addr bytes;
    return inet_pton(AF_INET, address.c_str(), &bytes) == 1 || inet_pton(AF_INET6, address.c_str(), &bytes) == 1;
}

// The name the recorder's mails carry.
std::string mail_host_name()
{
    // The port record's host name is used only when it is enabled and not empty; otherwise the
    // network record's name is used, and "NVR" when that is empty too.
    port_record port;
    read_port(PATH_CONFIG_DB, &port);
    if (port.enableHostName && port.hostName[0])
        return std::string(field_text(port.hostName));
    network_record network;
    read_network(PATH_CONFIG_DB, &network);
    return network.hostName[0] ? std::string(field_text(network.hostName)) : "NVR";
}

smtp_mail stored_test_mail()
{
    email_record rec;
    read_email(PATH_CONFIG_DB, &rec);
    smtp_mail mail;
    mail.server = field_text(rec.smtpServer);
    mail.port = rec.smtpPort;
    mail.user = field_text(rec.userName);
    mail.password = field_text(rec.password);
    mail.helo_name = mail_host_name();
    mail.from = {std::string(field_text(rec.senderAddr)), std::string(field_text(rec.senderName))};
    // Receivers with an empty address are skipped, so a record with no addresses gives a mail with
    // no recipients.
    for (const email_receiver &r : rec.receivers) {
        if (r.receiverAddr[0])
            mail.to.push_back({std::string(field_text(r.receiverAddr)), std::string(field_text(r.receiverName))});
    }
    mail.subject = "Test mail from " + mail.helo_name;
    mail.body = "This is a test mail from the recorder " + mail.helo_name +
                ".\nIts e-mail settings work: alarm mails will reach this address.\n";
    return mail;
}

} // namespace

void answer_clock_set(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    replies->push_back(record_reply(id, int32_t{0}));
}

void answer_reach(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    // The id picks the request layout: MSG_PING reads a ping_msg, and any other id (MSG_TRACE in
    // the table) reads a trace_msg.
    std::string_view address = id == MSG_PING ? field_text(request_record<ping_msg>(request).ip)
                                              : field_text(request_record<trace_msg>(request).ip);
    replies->push_back(record_reply(id, int32_t{well_formed_address(address) ? 0 : -1}));
}

void answer_network_status(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    replies->push_back(record_reply(id, int32_t{0}));
}

void answer_test_mail(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    email_record rec;
    read_email(PATH_CONFIG_DB, &rec);
    // The record is read again only to check the TLS mode. Because && short-circuits, nothing is
    // sent unless the mode is EMAIL_PLAIN.
    const bool sent = rec.enableTls == EMAIL_PLAIN && smtp_send(stored_test_mail()) == 0;
    replies->push_back(record_reply(id, int32_t{sent ? 0 : -1}));
}

void answer_p2p_set(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    // Only a payload of exactly one record's size counts as a whole record; any other length is
    // taken as the relay's text.
    const bool whole_record = request.size() == sizeof(p2p_record);
    store_change(PATH_CONFIG_DB, [&] {
        // On the text path the zero-filled record is overwritten by the stored one, and only its
        // uuid is replaced.
        p2p_record rec = request_record<p2p_record>(request);
        if (!whole_record) {
            // The raw bytes become a string whose length is passed on, so the text needs no
            // terminator of its own.
            const std::string text(request.begin(), request.end());
            read_p2p_info(PATH_CONFIG_DB, &rec);
            copy_text(rec.uuid, field_text(text.c_str(), text.size()));
        }
        return write_p2p_info(PATH_CONFIG_DB, &rec);
    });
    if (whole_record)
        replies->push_back(record_reply(id, int32_t{P2P_OK}));
}

void answer_p2p_state(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    p2p_state_reply state{};
    read_p2p_info(PATH_CONFIG_DB, &state.record);
    // Status 1 needs both a non-zero enable flag and a non-empty uuid; either one missing gives 0.
    state.status = state.record.enable && state.record.uuid[0] ? 1 : 0;
    replies->push_back(record_reply(id, state));
}

// Ping and trace share one answer, which tells them apart by id.
static const recorder_answer answers[] = {
    {MSG_CLOCK_SET, answer_clock_set},
    {MSG_PING, answer_reach},
    {MSG_TRACE, answer_reach},
    {MSG_NETWORK_STATUS, answer_network_status},
    {MSG_TEST_MAIL, answer_test_mail},
    {MSG_P2P_SET, answer_p2p_set},
    {MSG_P2P_STATE, answer_p2p_state},
};
const std::span<const recorder_answer> network_recorder_answers = answers;
