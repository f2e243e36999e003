// Camera models the recorder knows, by model id, in table "ipc_model".  A
// slot whose name is empty holds no model.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int MAX_IPC_MODELS = 32;

struct ipc_model_record {
    int32_t id;            // model id
    int32_t protocol;      // camera protocol the model speaks
    char name[32];
    int32_t alarm_type;
    int32_t default_model; // 1: the model chosen when the protocol is picked
};
static_assert(sizeof(ipc_model_record) == 48);
static_assert(offsetof(ipc_model_record, id) == 0);
static_assert(offsetof(ipc_model_record, protocol) == 4);
static_assert(offsetof(ipc_model_record, name) == 8);
static_assert(offsetof(ipc_model_record, alarm_type) == 40);
static_assert(offsetof(ipc_model_record, default_model) == 44);

inline constexpr Field ipc_model_fields[] = {
    STORE_FIELD(ipc_model_record, id),
    STORE_FIELD(ipc_model_record, protocol),
    STORE_FIELD(ipc_model_record, name),
    STORE_FIELD(ipc_model_record, alarm_type),
    STORE_FIELD(ipc_model_record, default_model),
};
inline constexpr RecordLayout ipc_model_layout{sizeof(ipc_model_record), ipc_model_fields};
inline constexpr RecordKind ipc_model_kind{"ipc_model", &ipc_model_layout, "id", MAX_IPC_MODELS};

// read_ipc_model(path, model id, out), write_ipc_model(path, record),
// read_ipc_models, write_ipc_models, copy_ipc_models.
NVR_STORE_RECORD_CALLS(ipc_model, ipc_models, ipc_model_record, ipc_model_kind)

// The models of one protocol in id order, at most capacity of them; *count
// gets how many.  Slots without a name are left out.  0, or -1 when the
// store cannot be read (*count 0).
int read_ipc_models_by_protocol(std::string_view path, int32_t protocol, ipc_model_record *out, int capacity,
                                int *count);
