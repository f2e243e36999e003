// Recorder mode: the network and services area.  The clock and the network
// tools are answered at once; the test mail is really sent.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// 1701: reply 6701, one word 0: the clock message was taken.
void answer_clock_set(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3005, 3006: reply 8005 or 8006, 0 when the request names a well-formed
// IPv4 or IPv6 address (the simulated network reaches every one), else -1.
void answer_reach(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3309: reply 8309, status 0.
void answer_network_status(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3409: sends a test mail with the stored e-mail account (records/email.h)
// to its SMTP server, from the sender to every receiver with an address,
// greeting with the mail host name (the port record's when enabled, else
// the network record's).  Reply 8409: 0 once the server accepted the data,
// -1 otherwise; the TLS modes are not spoken and answer -1.
void answer_test_mail(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// 3700 with a whole P2P record: stores it (records/p2p.h) and answers 8700
// with 0.  3700 with the relay's text after a registration: stores the
// text as the device's identity at the relay; no reply.
void answer_p2p_set(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3702: reply 8702, the stored P2P record and status 1 when P2P is on
// with an identity at the relay, else 0.
void answer_p2p_state(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> network_recorder_answers;
