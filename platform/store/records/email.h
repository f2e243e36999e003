// The SMTP account the recorder mails alarms with: the one row of table
// "email".  The host name the mails carry lives in the port record
// (records/port.h).  The password is a secret that no answer ever shows.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int EMAIL_RECEIVERS = 3;

// How the mail goes to the server (`enableTls`).
inline constexpr int32_t EMAIL_PLAIN = 0;
inline constexpr int32_t EMAIL_TLS_LAST = 2; // 1 and 2: the two TLS modes

struct email_receiver {
    char receiverAddr[128];
    char receiverName[64];
};
static_assert(sizeof(email_receiver) == 192);
static_assert(offsetof(email_receiver, receiverName) == 128);

struct email_record {
    char userName[64];
    char password[64]; // secret
    char smtpServer[64];
    int32_t smtpPort;
    char senderAddr[128];
    char senderName[64];
    int32_t enableTls; // EMAIL_PLAIN, or a TLS mode up to EMAIL_TLS_LAST
    int32_t enableAttach;
    int32_t captureInterval;
    email_receiver receivers[EMAIL_RECEIVERS]; // an empty address is no receiver
};
static_assert(sizeof(email_record) == 976);
static_assert(offsetof(email_record, userName) == 0);
static_assert(offsetof(email_record, password) == 64);
static_assert(offsetof(email_record, smtpServer) == 128);
static_assert(offsetof(email_record, smtpPort) == 192);
static_assert(offsetof(email_record, senderAddr) == 196);
static_assert(offsetof(email_record, senderName) == 324);
static_assert(offsetof(email_record, enableTls) == 388);
static_assert(offsetof(email_record, enableAttach) == 392);
static_assert(offsetof(email_record, captureInterval) == 396);
static_assert(offsetof(email_record, receivers) == 400);

inline constexpr Field email_receiver_fields[] = {
    STORE_FIELD(email_receiver, receiverAddr),
    STORE_FIELD(email_receiver, receiverName),
};
inline constexpr RecordLayout email_receiver_layout{sizeof(email_receiver), email_receiver_fields};

inline constexpr Field email_fields[] = {
    STORE_FIELD(email_record, userName),
    STORE_FIELD(email_record, password),
    STORE_FIELD(email_record, smtpServer),
    STORE_FIELD(email_record, smtpPort),
    STORE_FIELD(email_record, senderAddr),
    STORE_FIELD(email_record, senderName),
    STORE_FIELD(email_record, enableTls),
    STORE_FIELD(email_record, enableAttach),
    STORE_FIELD(email_record, captureInterval),
    STORE_FIELD(email_record, receivers, 0, &email_receiver_layout),
};
inline constexpr RecordLayout email_layout{sizeof(email_record), email_fields};
inline constexpr RecordKind email_kind{"email", &email_layout, "id", 1};
NVR_STORE_SINGLE_CALLS(email, email_record, email_kind)
