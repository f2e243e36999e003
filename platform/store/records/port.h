// The service ports of the recorder: the one row of table "port".
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

struct port_record {
    int32_t enableSsh;
    int32_t other0; // the daemon's
    int32_t http_port;
    int32_t rtsp_port;
    int32_t other1[67];
};
static_assert(sizeof(port_record) == 284);
static_assert(offsetof(port_record, enableSsh) == 0);
static_assert(offsetof(port_record, other0) == 4);
static_assert(offsetof(port_record, http_port) == 8);
static_assert(offsetof(port_record, rtsp_port) == 12);
static_assert(offsetof(port_record, other1) == 16);

inline constexpr Field port_fields[] = {
    STORE_FIELD(port_record, enableSsh), STORE_FIELD(port_record, other0), STORE_FIELD(port_record, http_port),
    STORE_FIELD(port_record, rtsp_port), STORE_FIELD(port_record, other1),
};
inline constexpr RecordLayout port_layout{sizeof(port_record), port_fields};
inline constexpr RecordKind port_kind{"port", &port_layout, "id", 1};
NVR_STORE_SINGLE_CALLS(port, port_record, port_kind)
