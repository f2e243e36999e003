// White-light parameter lists: the table is chosen by name among the fixed
// family tables, never taken into SQL as given.
#include "white_led.h"

#include <cstring>

const RecordKind *white_led_kind(std::string_view table)
{
    for (const RecordKind &kind : white_led_param_kinds)
        if (table == kind.table)
            return &kind;
    return nullptr;
}

int read_whiteled_params(std::string_view path, int channel, white_led_params *out, std::string_view table,
                         int *count)
{
    if (count)
        *count = 0;
    if (!out)
        return -1;
    const RecordKind *kind = white_led_kind(table);
    if (!kind) {
        std::memset(out, 0, sizeof *out);
        return -1;
    }
    if (store_read(path, *kind, channel, out))
        return -1;
    int in_use = 0;
    for (int i = 0; i < WHITE_LED_ENTRIES; ++i) {
        const white_led_entry &e = out->entries[i];
        if (e.chnid || e.mode || e.time)
            in_use = i + 1;
    }
    if (count)
        *count = in_use;
    return 0;
}

int write_whiteled_params_all(std::string_view path, const white_led_params *params, std::string_view table)
{
    const RecordKind *kind = white_led_kind(table);
    if (!params || !kind)
        return -1;
    return store_write(path, *kind, params->entries[0].channel, params);
}
