// The daemon's pages that it answers whole: storage totals, network
// interfaces and their traffic, smart event support.  The daemon's numbers
// and codes pass through unchanged.
#include "status.h"

#include <algorithm>
#include <array>

#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "records/channels.h"
#include "reply.h"
#include "wire/status.h"

// A count of zero or less counts as no whole record: the failure answer is sent and true tells the
// printer to return at once.
bool status_answered_empty(int count)
{
    if (count >= 1)
        return false;
    reply_unreadable(1);
    return true;
}

// The answer is released right after printing, so the caller must not touch it again.
// reply_received is raised only on this path.
void status_answer(json_object *answer)
{
    print_json(1, answer);
    json_object_put(answer);
    reply_received = 1;
}

int status_max_cameras()
{
    // The value is clamped so it can index the label array: a stored 100 becomes MAX_CHANNELS and
    // a negative value becomes 0.
    return std::clamp(get_param_int(PATH_CONFIG_DB, "max_cameras", 32), 0, MAX_CHANNELS);
}

// Reply 8306: the first record.
void print_storage_totals(int count, const void *payload, uint32_t)
{
    if (status_answered_empty(count))
        return;
    // Only record 0 is read; any further records are ignored.
    const storage_totals_item totals = reply_item<storage_totals_item>(payload, 0);
    json_object *answer = json_object_new_object();
    json_add_int(answer, "total", totals.total);
    json_add_int(answer, "free", totals.free);
    json_add_int(answer, "used", totals.used);
    status_answer(answer);
}

namespace {

// Each field goes out under its JSON key with no conversion, the texts as the daemon sent them.
json_object *netif_json(const netif_item &n)
{
    json_object *o = json_object_new_object();
    json_add_text(o, "ifname", n.ifname);
    json_add_int(o, "id", n.id);
    json_add_int(o, "state", n.state);
    json_add_int(o, "speedMode", n.speedMode);
    json_add_int(o, "duplex", n.duplex);
    json_add_int(o, "enable", n.enable);
    json_add_int(o, "dhcpEnable", n.dhcpEnable);
    json_add_text(o, "ipAddr", n.ipAddr);
    json_add_text(o, "MAC", n.MAC);
    json_add_text(o, "primaryDNS", n.primaryDNS);
    json_add_text(o, "secondDNS", n.secondDNS);
    json_add_text(o, "gateway", n.gateway);
    json_add_text(o, "netmask", n.netmask);
    json_add_int(o, "mtu", n.mtu);
    json_add_int(o, "ip6mode", n.ip6mode);
    json_add_text(o, "ip6address", n.ip6address);
    json_add_int(o, "ip6prefix", n.ip6prefix);
    json_add_text(o, "ip6gateway", n.ip6gateway);
    return o;
}

json_object *traffic_json(const netif_traffic_item &t)
{
    json_object *o = json_object_new_object();
    json_add_int(o, "id", t.id);
    json_add_text(o, "ifname", t.ifname);
    json_add_int(o, "RxSpeed", t.rx_speed);
    json_add_int(o, "TxSpeed", t.tx_speed);
    return o;
}

// {"netif": [...]}, one object per record.
template <typename Item, json_object *(*ToJson)(const Item &)>
void print_netif_records(int count, const void *payload, uint32_t)
{
    if (status_answered_empty(count))
        return;
    json_object *items = json_object_new_array();
    // The payload is trusted to hold count records; reply_item fetches record i.
    for (int i = 0; i < count; ++i)
        json_object_array_add(items, ToJson(reply_item<Item>(payload, i)));
    json_object *answer = json_object_new_object();
    json_object_object_add(answer, "netif", items);
    status_answer(answer);
}

} // namespace

// Reply 8301.
void print_netif_list(int count, const void *payload, uint32_t length)
{
    // The list and traffic replies share one printer and differ only in record type and converter.
    print_netif_records<netif_item, netif_json>(count, payload, length);
}

// Reply 8302.
void print_netif_traffic(int count, const void *payload, uint32_t length)
{
    print_netif_records<netif_traffic_item, traffic_json>(count, payload, length);
}

// Reply 8263: one character per channel 0 to 63 in each text, '0' for a
// channel the reply does not reach.
void print_smart_support(int count, const void *payload, uint32_t)
{
    if (status_answered_empty(count))
        return;
    std::array<char, SMART_SUPPORT_CHANNELS> support, type;
    support.fill('0');
    type.fill('0');
    // Records beyond SMART_SUPPORT_CHANNELS are ignored. With fewer records, the rest stay '0':
    // three records with types 2, 0, 1 give a type text of "201" followed by zeros.
    for (int c = 0; c < std::min(count, SMART_SUPPORT_CHANNELS); ++c) {
        const smart_support_item item = reply_item<smart_support_item>(payload, c);
        if (item.support == 1)
            support[c] = '1';
        // Type values other than 1 or 2 leave '0'.
        if (item.type == 1 || item.type == 2)
            type[c] = static_cast<char>('0' + item.type);
    }
    json_object *answer = json_object_new_object();
    // The arrays carry no NUL, so each text is given its exact length.
    json_add_text(answer, "support", std::string_view(support.data(), support.size()));
    json_add_text(answer, "type", std::string_view(type.data(), type.size()));
    status_answer(answer);
}
