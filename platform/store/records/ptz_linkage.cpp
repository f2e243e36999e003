// PTZ linkage lists: every change reads, changes and stores back whole
// lists as one change of the store (store_change), so two requests that
// change the same list at once never lose each other's entry.
#include "ptz_linkage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A place holds an entry only when acto_ptz_channel is above 0. A zeroed entry (e = {}) is
// therefore a free place.
bool in_use(const ptz_linkage &e)
{
    return e.acto_ptz_channel > 0;
}

bool channel_valid(int channel)
{
    return channel >= 0 && channel < MAX_CHANNELS;
}

// The list of channel holding the entries in use among records.
ptz_linkage_list list_for(int channel, std::span<const ptz_linkage> records)
{
    // Value-initialised, so every place not filled below is zero and free. Only entries in use are
    // packed in from the front, and any past PTZ_LINKAGE_ENTRIES are dropped. For example, records
    // with PTZ channels 0, 3 and 5 give entries[0] for 3, entries[1] for 5, and the rest free.
    ptz_linkage_list list{};
    size_t n = 0;
    for (const ptz_linkage &e : records) {
        if (!in_use(e) || n == PTZ_LINKAGE_ENTRIES)
            continue;
        list.entries[n] = e;
        // chn_id and reserved are overwritten whatever the caller's records held, so every entry
        // names the list it sits in.
        list.entries[n].chn_id = channel;
        list.entries[n].reserved = 0;
        ++n;
    }
    return list;
}

// Reads channel's list, lets change(list) change it and stores it back, as
// one change of the store.
template <class Change>
int change_list(std::string_view path, int32_t kind, int channel, Change &&change)
{
    // An unknown kind or a channel outside 0 to MAX_CHANNELS - 1 fails before the store is
    // touched.
    const RecordKind *records = ptz_linkage_records(kind);
    if (!records || !channel_valid(channel))
        return -1;
    return store_change(path, [&] {
        ptz_linkage_list list;
        // A failed read or a nonzero result from change returns -1 before store_write, so the list
        // is not written back.
        if (store_read(path, *records, channel, &list) || change(list))
            return -1;
        return store_write(path, *records, channel, &list);
    });
}

// record over the entry of its PTZ channel, else into the first free place.
int put_entry(ptz_linkage_list &list, const ptz_linkage &record)
{
    // First look for the entry of the same PTZ channel, so writing it again replaces it rather
    // than adding a second one. Otherwise the record takes the first free place. A full list gives
    // -1.
    auto same = std::find_if(std::begin(list.entries), std::end(list.entries), [&](const ptz_linkage &e) {
        return in_use(e) && e.acto_ptz_channel == record.acto_ptz_channel;
    });
    if (same == std::end(list.entries))
        same = std::find_if(std::begin(list.entries), std::end(list.entries),
                            [](const ptz_linkage &e) { return !in_use(e); });
    if (same == std::end(list.entries))
        return -1;
    *same = record;
    same->reserved = 0;
    return 0;
}

// Zeroes the matching entries where they stand. Nothing is moved up, so free places can sit
// between entries in use. An empty span removes nothing.
void remove_entries(ptz_linkage_list &list, std::span<const int32_t> ptz_channels)
{
    for (ptz_linkage &e : list.entries)
        if (in_use(e) && std::find(ptz_channels.begin(), ptz_channels.end(), e.acto_ptz_channel) != ptz_channels.end())
            e = {};
}

} // namespace

const RecordKind *ptz_linkage_records(int32_t kind)
{
    // The first table whose kind matches is used; an unknown kind gives nullptr.
    for (const ptz_linkage_table &t : ptz_linkage_tables)
        if (t.kind == kind)
            return &t.records;
    return nullptr;
}

int read_ptz_params(std::string_view path, int32_t kind, int channel, ptz_linkage *out, int *count)
{
    // count and out are cleared before any other check, so every failure leaves count at 0 and out
    // all zero. out needs room for PTZ_LINKAGE_ENTRIES entries.
    if (count)
        *count = 0;
    if (!out)
        return -1;
    std::memset(out, 0, sizeof(ptz_linkage) * PTZ_LINKAGE_ENTRIES);
    const RecordKind *records = ptz_linkage_records(kind);
    ptz_linkage_list list;
    if (!records || !channel_valid(channel) || store_read(path, *records, channel, &list))
        return -1;
    int n = 0;
    // Entries in use are copied packed, skipping free places. A list whose first place is free and
    // whose next two are used gives out[0] and out[1], with count 2.
    for (const ptz_linkage &e : list.entries)
        if (in_use(e))
            out[n++] = e;
    if (count)
        *count = n;
    return 0;
}

int write_ptz_params(std::string_view path, int32_t kind, const ptz_linkage *record)
{
    // The list changed is that of record->chn_id. A record whose acto_ptz_channel is 0 or below is
    // refused.
    if (!record || !in_use(*record))
        return -1;
    return change_list(path, kind, record->chn_id, [&](ptz_linkage_list &list) { return put_entry(list, *record); });
}

int write_ptz_params_all(std::string_view path, int32_t kind, int channel, std::span<const ptz_linkage> records)
{
    const RecordKind *table = ptz_linkage_records(kind);
    if (!table || !channel_valid(channel))
        return -1;
    // Nothing is read first, so the channel's previous entries are replaced whatever they were.
    // Empty records store an empty list.
    const ptz_linkage_list list = list_for(channel, records);
    return store_write(path, *table, channel, &list);
}

int update_ptz_params(std::string_view path, int32_t kind, const ptz_linkage *record, int old_channel)
{
    if (!record || !in_use(*record))
        return -1;
    const int32_t ptz_channel = record->acto_ptz_channel;
    // Removal from old_channel's list and the put into record->chn_id's list run inside one
    // store_change. When both channels are the same, the entry is removed and then goes into the
    // first free place, which can be an earlier place than before.
    return store_change(path, [&] {
        // An old channel outside 0 to 63 has no list to leave.
        if (channel_valid(old_channel) && change_list(path, kind, old_channel, [&](ptz_linkage_list &list) {
                remove_entries(list, {&ptz_channel, 1});
                return 0;
            }))
            return -1;
        return change_list(path, kind, record->chn_id,
                           [&](ptz_linkage_list &list) { return put_entry(list, *record); });
    });
}

int delete_ptz_params(std::string_view path, int32_t kind, int channel, std::span<const int32_t> ptz_channels)
{
    // An unknown kind or an out-of-range channel gives -1 through change_list.
    return change_list(path, kind, channel, [&](ptz_linkage_list &list) {
        remove_entries(list, ptz_channels);
        return 0;
    });
}

int copy_ptz_params_all(std::string_view path, int32_t kind, std::span<const ptz_linkage> records, uint64_t mask)
{
    const RecordKind *table = ptz_linkage_records(kind);
    if (!table)
        return -1;
    // Each channel gets its own list built from the same records, with chn_id set to that channel.
    // store_write_masked receives all MAX_CHANNELS lists together with mask.
    std::vector<ptz_linkage_list> lists(MAX_CHANNELS);
    for (int c = 0; c < MAX_CHANNELS; ++c)
        lists[static_cast<size_t>(c)] = list_for(c, records);
    return store_write_masked(path, *table, lists.data(), MAX_CHANNELS, mask);
}
