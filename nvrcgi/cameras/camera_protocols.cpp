// The camera protocols the recorder knows, each with its models, for the
// add-camera page.
#include <array>

#include "cameras.h"
#include "json_write.h"
#include "paths.h"
#include "records/ipc_model.h"
#include "records/ipc_protocol.h"
#include "store.h"

namespace {

// Cameras of the maker's own protocol name their model themselves, so the
// page never offers a choice of models for it.
constexpr int32_t SELF_DESCRIBING_PROTOCOL = 2;

// count starts at 0, so if the read reports none the result is an empty array; at most
// MAX_IPC_MODELS models fit.
json_object *models_json(int32_t protocol)
{
    std::array<ipc_model_record, MAX_IPC_MODELS> models;
    int count = 0;
    read_ipc_models_by_protocol(PATH_CONFIG_DB, protocol, models.data(), MAX_IPC_MODELS, &count);
    json_object *list = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        json_object *o = json_object_new_object();
        json_add_int(o, "id", models[i].id);
        json_add_text(o, "name", models[i].name);
        json_add_int(o, "alarm_type", models[i].alarm_type);
        json_add_int(o, "default_model", models[i].default_model);
        json_object_array_add(list, o);
    }
    return list;
}

// One protocol's stored fields, with its models looked up by the protocol's id and nested under
// "models".
json_object *protocol_json(const ipc_protocol_record &p)
{
    json_object *o = json_object_new_object();
    json_add_int(o, "id", p.id);
    json_add_text(o, "name", p.name);
    json_add_int(o, "protocolFunction", p.protocolFunction);
    json_add_int(o, "enable", p.enable);
    json_add_int(o, "display_model", p.display_model);
    json_object_object_add(o, "models", models_json(p.id));
    return o;
}

} // namespace

void on_camera_protocols(const char *)
{
    // At most MAX_IPC_PROTOCOLS are read, and count gives how many are valid.
    std::array<ipc_protocol_record, MAX_IPC_PROTOCOLS> protocols;
    int count = 0;
    read_ipc_protocols(PATH_CONFIG_DB, protocols.data(), MAX_IPC_PROTOCOLS, &count);
    json_ptr answer(json_object_new_object());
    json_object *list = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        ipc_protocol_record &p = protocols[i];
        // A stored display_model of 1 on the self-describing protocol is cleared both in the copy
        // printed now and in the store, so the page and later reads both see 0.
        if (p.id == SELF_DESCRIBING_PROTOCOL && p.display_model == 1) {
            p.display_model = 0;
            // The change rereads the stored record and alters only display_model, rather than
            // writing back p.
            store_change(PATH_CONFIG_DB, [] {
                ipc_protocol_record stored;
                read_ipc_protocol(PATH_CONFIG_DB, SELF_DESCRIBING_PROTOCOL, &stored);
                stored.display_model = 0;
                return write_ipc_protocol(PATH_CONFIG_DB, &stored);
            });
        }
        // Printed after the change, so p already shows display_model 0.
        json_object_array_add(list, protocol_json(p));
    }
    json_object_object_add(answer.get(), "protocols", list);
    print_json(1, answer.get());
}
