// The P2P registration: the one row of table "p2p".  The same 484 bytes go
// to the core daemon (messages 3700 and 3701) and come back in its state
// reply.  The owner's company and e-mail are ours to set; the two texts at
// the end are the daemon's (the identity the relay gave the device), which
// nvrcgi only carries along.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

struct p2p_record {
    int32_t enable;
    char reserved[32]; // zero: room the daemon's layout keeps
    char company[128];
    char email[128];
    char uuid[128];    // the daemon's: the device's identity at the relay
    char uuid_key[64]; // the daemon's: what goes with that identity
};
static_assert(sizeof(p2p_record) == 484);
static_assert(offsetof(p2p_record, enable) == 0);
static_assert(offsetof(p2p_record, company) == 36);
static_assert(offsetof(p2p_record, email) == 164);
static_assert(offsetof(p2p_record, uuid) == 292);
static_assert(offsetof(p2p_record, uuid_key) == 420);

inline constexpr Field p2p_fields[] = {
    STORE_FIELD(p2p_record, enable), STORE_FIELD(p2p_record, company), STORE_FIELD(p2p_record, email),
    STORE_FIELD(p2p_record, uuid),   STORE_FIELD(p2p_record, uuid_key),
};
inline constexpr RecordLayout p2p_layout{sizeof(p2p_record), p2p_fields};
inline constexpr RecordKind p2p_kind{"p2p", &p2p_layout, "id", 1};
NVR_STORE_SINGLE_CALLS(p2p_info, p2p_record, p2p_kind)
