// The recorder's service ports: the one row of table "port".  The core
// daemon starts its servers (SSH, web, HTTPS, RTSP) on them.  hostName and
// enableHostName belong to the e-mail settings: the name the recorder's
// mails carry.
//
// Before a service moves to another port, port_is_free()
// (nvrcgi/network/port_check.h) tells whether the new one may be taken.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

struct port_record {
    int32_t enableSsh;
    int32_t sshPort;
    int32_t httpPort;
    int32_t rtspPort;
    int32_t servicePort;
    char hostName[256];
    int32_t enableHostName;
    int32_t httpsPort;
};
static_assert(sizeof(port_record) == 284);
static_assert(offsetof(port_record, enableSsh) == 0);
static_assert(offsetof(port_record, sshPort) == 4);
static_assert(offsetof(port_record, httpPort) == 8);
static_assert(offsetof(port_record, rtspPort) == 12);
static_assert(offsetof(port_record, servicePort) == 16);
static_assert(offsetof(port_record, hostName) == 20);
static_assert(offsetof(port_record, enableHostName) == 276);
static_assert(offsetof(port_record, httpsPort) == 280);

inline constexpr Field port_fields[] = {
    STORE_FIELD(port_record, enableSsh),   STORE_FIELD(port_record, sshPort),
    STORE_FIELD(port_record, httpPort),    STORE_FIELD(port_record, rtspPort),
    STORE_FIELD(port_record, servicePort), STORE_FIELD(port_record, hostName),
    STORE_FIELD(port_record, enableHostName), STORE_FIELD(port_record, httpsPort),
};
inline constexpr RecordLayout port_layout{sizeof(port_record), port_fields};
inline constexpr RecordKind port_kind{"port", &port_layout, "id", 1};
NVR_STORE_SINGLE_CALLS(port, port_record, port_kind)
