// The network messages to the core daemon and their replies, byte for
// byte.  The notices need no answer: the daemon applies the settings on its
// own time.  The questions (the clock, the network tools, the test mail)
// are answered with one 32-bit word, the result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/p2p.h"

enum network_message : int32_t {
    MSG_SLAVE_CLEAR = 3023,     // slave_clear_msg
    MSG_CONFIG_CHANGED = 1702,  // config_section_msg: "network", "pppoe", "ddns", "mail", "more"
    MSG_NETWORK_RESTART = 1712, // network_restart_msg
    MSG_CLOCK_SET = 1701,       // clock_msg, waited: reply 6701
    MSG_CLOCK_APPLIED = 1711,   // no payload: sent once 6701 came
    MSG_PING = 3005,            // ping_msg, waited: reply 8005
    MSG_TRACE = 3006,           // trace_msg, waited: reply 8006
    MSG_NETWORK_STATUS = 3309,  // no payload, waited: reply 8309
    MSG_TEST_MAIL = 3409,       // test_mail_msg, waited: reply 8409
    MSG_PUSH_ENABLE = 3617,     // push_enable_msg
    MSG_CHANNEL_ACCESS = 3618,  // channel_access_msg
    MSG_SSL_CREATE = 3316,      // ssl_create_msg, waited: reply 8316
    MSG_SSL_REFRESH = 3317,     // no payload: the daemon reloads the HTTPS server
    MSG_SSL_INSTALL = 3318,     // no payload, waited: reply 8318
    MSG_SSL_DELETED = 3320,     // no payload: the certificate files are gone
    MSG_HTTPS_SWITCH = 3322,    // https_switch_msg
    MSG_P2P_SET = 3700,         // p2p_record, waited: reply 8700; or the relay's text, not waited
    MSG_P2P_SAVED = 3701,       // p2p_record: stored with P2P off
    MSG_P2P_STATE = 3702,       // no payload, waited: reply 8702
};

// The reply types of network questions.
enum network_reply_type : uint32_t {
    REPLY_CLOCK_SET = 6701,      // int32, not read: its coming is the answer
    REPLY_PING = 8005,           // int32: 0 reached
    REPLY_TRACE = 8006,          // int32: 0 reached
    REPLY_NETWORK_STATUS = 8309, // int32: the status
    REPLY_TEST_MAIL = 8409,      // int32: 0 the server accepted the mail
    REPLY_SSL_CREATE = 8316,     // int32: 0 the certificate or request was made
    REPLY_SSL_INSTALL = 8318,    // int32: 1 the installed certificate and key pair
    REPLY_P2P_SET = 8700,        // int32: a p2p_result
    REPLY_P2P_STATE = 8702,      // p2p_state_reply
};

struct slave_clear_msg {
    int32_t slave_clear;
};
static_assert(sizeof(slave_clear_msg) == 4);

// Names the store section that changed, NUL-padded.
struct config_section_msg {
    char section[32];
};
static_assert(sizeof(config_section_msg) == 32);

// Carries nothing yet; the daemon expects the room.
struct network_restart_msg {
    char reserved[32];
};
static_assert(sizeof(network_restart_msg) == 32);

// The clock to set: the manual time in double quotes,
// "\"YYYY-MM-DD HH:MM:SS\"", or all zero when NTP (or failover) keeps the
// clock.
struct clock_msg {
    char manual_time[32];
};
static_assert(sizeof(clock_msg) == 32);

// The address or host name to reach.
struct ping_msg {
    char ip[20];
};
static_assert(sizeof(ping_msg) == 20);

// The route to an address or host name through an interface.
struct trace_msg {
    char dev[16];
    char ip[16];
};
static_assert(sizeof(trace_msg) == 32);
static_assert(offsetof(trace_msg, ip) == 16);

// Asks for a test mail with the stored account: the text "testmail".
struct test_mail_msg {
    char text[32];
};
static_assert(sizeof(test_mail_msg) == 32);

// Whether push messages are on: "0" or "1", NUL-padded.
struct push_enable_msg {
    char enable[10];
};
static_assert(sizeof(push_enable_msg) == 10);

// The per-channel access switch.
struct channel_access_msg {
    int32_t enable_access;
};
static_assert(sizeof(channel_access_msg) == 4);

// Makes a key with a self-signed certificate (install_type
// SSL_SELF_SIGNED) or with a certificate request (any other type).  Texts
// NUL-padded; validity and the times only for a certificate, zero
// otherwise.
inline constexpr int32_t SSL_SELF_SIGNED = 0;
struct ssl_create_msg {
    int32_t install_type;
    char country[3];
    char common_name[64];
    int32_t validity; // days
    char password[16];
    char province[64];
    char region[64];
    char organization[64];
    char company[64];
    char email[64];
    char reserved[448];
    char start_time[16];
    char end_time[16];
};
static_assert(sizeof(ssl_create_msg) == 892);
static_assert(offsetof(ssl_create_msg, country) == 4);
static_assert(offsetof(ssl_create_msg, common_name) == 7);
static_assert(offsetof(ssl_create_msg, validity) == 72);
static_assert(offsetof(ssl_create_msg, password) == 76);
static_assert(offsetof(ssl_create_msg, province) == 92);
static_assert(offsetof(ssl_create_msg, region) == 156);
static_assert(offsetof(ssl_create_msg, organization) == 220);
static_assert(offsetof(ssl_create_msg, company) == 284);
static_assert(offsetof(ssl_create_msg, email) == 348);
static_assert(offsetof(ssl_create_msg, start_time) == 860);
static_assert(offsetof(ssl_create_msg, end_time) == 876);

// HTTPS on (1) or off (0).
struct https_switch_msg {
    int32_t enable;
};
static_assert(sizeof(https_switch_msg) == 4);

// The results of a P2P change (reply 8700).
enum p2p_result : int32_t {
    P2P_OK = 0,
    P2P_NOT_FOUND = 2,
    P2P_NETWORK = 3,
    P2P_MAC_FORMAT = 5,
    P2P_AUTH_FAILED = 6,
    P2P_NO_UUID = 7,
};

// The stored P2P record and whether the device is online at the relay.
struct p2p_state_reply {
    p2p_record record;
    int32_t status;
};
static_assert(sizeof(p2p_state_reply) == 488);
static_assert(offsetof(p2p_state_reply, status) == 484);

// Operation-log values of the network pages (wire/oplog.h): the settings
// groups of sub type 204, and the other operations.
inline constexpr int32_t PARAM_NETWORK = 914;
inline constexpr int32_t PARAM_PPPOE = 915;
inline constexpr int32_t PARAM_DDNS = 916;
inline constexpr int32_t PARAM_EMAIL = 917;
inline constexpr int32_t PARAM_PORTS = 918;
inline constexpr int64_t OP_TIME_SET = 225;
// A change made while the client reported an address conflict is also
// logged as an exception.
inline constexpr int64_t OP_ADDRESS_CONFLICT = 406;
