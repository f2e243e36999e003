// The PPPoE dial-up account: the one row of table "pppoe".  The core daemon
// dials with it; the password is a secret that no answer ever shows.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

struct pppoe_record {
    int32_t enable;
    int32_t autoConnect;
    char userName[64];
    char password[64]; // secret
};
static_assert(sizeof(pppoe_record) == 136);
static_assert(offsetof(pppoe_record, enable) == 0);
static_assert(offsetof(pppoe_record, autoConnect) == 4);
static_assert(offsetof(pppoe_record, userName) == 8);
static_assert(offsetof(pppoe_record, password) == 72);

inline constexpr Field pppoe_fields[] = {
    STORE_FIELD(pppoe_record, enable),
    STORE_FIELD(pppoe_record, autoConnect),
    STORE_FIELD(pppoe_record, userName),
    STORE_FIELD(pppoe_record, password),
};
inline constexpr RecordLayout pppoe_layout{sizeof(pppoe_record), pppoe_fields};
inline constexpr RecordKind pppoe_kind{"pppoe", &pppoe_layout, "id", 1};
NVR_STORE_SINGLE_CALLS(pppoe, pppoe_record, pppoe_kind)
