// White-light parameter lists: the table is chosen by name among the fixed
// family tables, never taken into SQL as given.
#include "white_led.h"

#include <cstring>
#include <vector>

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

int copy_whiteled_params(std::string_view path, const white_led_params *source, std::string_view table, uint64_t mask)
{
    const RecordKind *kind = white_led_kind(table);
    if (!source || !kind)
        return -1;
    // One list per channel, written in one transaction: the first entry and
    // the entries in use name the list's own channel.
    std::vector<white_led_params> lists(MAX_CHANNELS, *source);
    for (int c = 0; c < MAX_CHANNELS; ++c)
        for (int i = 0; i < WHITE_LED_ENTRIES; ++i) {
            white_led_entry &e = lists[static_cast<size_t>(c)].entries[i];
            if (i == 0 || e.chnid || e.mode || e.time)
                e.channel = c;
        }
    return store_write_masked(path, *kind, lists.data(), MAX_CHANNELS, mask);
}
