// Camera protocols the recorder knows, by protocol id, in table
// "ipc_protocol": one record per protocol that the camera endpoints accept
// (0 to 6).  The models of a protocol are in records/ipc_model.h.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int MAX_IPC_PROTOCOLS = 7;

struct ipc_protocol_record {
    int32_t id;               // the camProtocol value
    char name[24];
    int32_t protocolFunction; // the daemon's; shown as a number
    int32_t enable;
    int32_t display_model;    // 1: the client offers the protocol's models
};
static_assert(sizeof(ipc_protocol_record) == 40);
static_assert(offsetof(ipc_protocol_record, id) == 0);
static_assert(offsetof(ipc_protocol_record, name) == 4);
static_assert(offsetof(ipc_protocol_record, protocolFunction) == 28);
static_assert(offsetof(ipc_protocol_record, enable) == 32);
static_assert(offsetof(ipc_protocol_record, display_model) == 36);

inline constexpr Field ipc_protocol_fields[] = {
    STORE_FIELD(ipc_protocol_record, id),
    STORE_FIELD(ipc_protocol_record, name),
    STORE_FIELD(ipc_protocol_record, protocolFunction),
    STORE_FIELD(ipc_protocol_record, enable),
    STORE_FIELD(ipc_protocol_record, display_model),
};
inline constexpr RecordLayout ipc_protocol_layout{sizeof(ipc_protocol_record), ipc_protocol_fields};
inline constexpr RecordKind ipc_protocol_kind{"ipc_protocol", &ipc_protocol_layout, "id", MAX_IPC_PROTOCOLS};

// read_ipc_protocol(path, id, out), write_ipc_protocol(path, record),
// read_ipc_protocols, write_ipc_protocols, copy_ipc_protocols.
NVR_STORE_RECORD_CALLS(ipc_protocol, ipc_protocols, ipc_protocol_record, ipc_protocol_kind)
