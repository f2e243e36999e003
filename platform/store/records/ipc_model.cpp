/*
 * Reads the whole model table into a local array and copies out the named models of the asked
 * protocol, in stored order, until capacity fills.
 */
#include "ipc_model.h"

#include <array>

int read_ipc_models_by_protocol(std::string_view path, int32_t protocol, ipc_model_record *out, int capacity,
                                int *count)
{
    if (count)
        *count = 0;
    if (!out || capacity < 0)
        return -1;
    std::array<ipc_model_record, MAX_IPC_MODELS> all;
    int stored = 0;
    if (read_ipc_models(path, all.data(), MAX_IPC_MODELS, &stored))
        return -1;
    int found = 0;
    // A capacity of 0 copies nothing and still returns 0.
    for (int i = 0; i < stored && found < capacity; ++i)
        if (all[i].protocol == protocol && all[i].name[0] != '\0')
            out[found++] = all[i];
    if (count)
        *count = found;
    return 0;
}
