// The dynamic DNS registration: the one row of table "ddns".  The core
// daemon keeps the recorder's name registered with it.  The password and
// the update hash (the account's update key) are secrets that no answer
// ever shows.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

struct ddns_record {
    int32_t enable;
    char domain[64];
    char userName[32];
    char password[32]; // secret
    char hostName[128];
    char freeDNSHash[128]; // secret: the update key of the account
    int32_t updateFreq;
    int32_t httpPort; // the ports the registration announces
    int32_t rtspPort;
    char ddnsurl[128];
};
static_assert(sizeof(ddns_record) == 528);
static_assert(offsetof(ddns_record, enable) == 0);
static_assert(offsetof(ddns_record, domain) == 4);
static_assert(offsetof(ddns_record, userName) == 68);
static_assert(offsetof(ddns_record, password) == 100);
static_assert(offsetof(ddns_record, hostName) == 132);
static_assert(offsetof(ddns_record, freeDNSHash) == 260);
static_assert(offsetof(ddns_record, updateFreq) == 388);
static_assert(offsetof(ddns_record, httpPort) == 392);
static_assert(offsetof(ddns_record, rtspPort) == 396);
static_assert(offsetof(ddns_record, ddnsurl) == 400);

inline constexpr Field ddns_fields[] = {
    STORE_FIELD(ddns_record, enable),     STORE_FIELD(ddns_record, domain),
    STORE_FIELD(ddns_record, userName),   STORE_FIELD(ddns_record, password),
    STORE_FIELD(ddns_record, hostName),   STORE_FIELD(ddns_record, freeDNSHash),
    STORE_FIELD(ddns_record, updateFreq), STORE_FIELD(ddns_record, httpPort),
    STORE_FIELD(ddns_record, rtspPort),   STORE_FIELD(ddns_record, ddnsurl),
};
inline constexpr RecordLayout ddns_layout{sizeof(ddns_record), ddns_fields};
inline constexpr RecordKind ddns_kind{"ddns", &ddns_layout, "id", 1};
NVR_STORE_SINGLE_CALLS(ddns, ddns_record, ddns_kind)
