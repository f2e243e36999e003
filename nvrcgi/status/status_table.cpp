/*
 * Binds the status module's page paths to handlers with an access level, and binds the daemon's
 * status replies to printers. Most pages send the daemon one question with no payload and pass
 * status_reply as the callback. status_reply then hands each reply to reply_dispatch with the
 * binding table.
 */
#include "status.h"

#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "wire/status.h"

namespace {

// The pages the daemon answers: one question without payload each; the
// reply callback prints the answer.
template <int32_t Question>
void on_daemon_page(const char *)
{
    // A zero from daemon_ask means no answer came, so the page answers with failure kind 1.
    if (daemon_ask(status_reply, Question, nullptr, 0) == 0)
        cgi_error(1);
}

// "/8004" is bound but answers nothing at all.
void on_nothing(const char *) {}

const webreq table[] = {
    {"/8000", on_daemon_page<MSG_NETIF_LIST>, ACCESS_VIEW},
    {"/8001", on_daemon_page<MSG_NETIF_TRAFFIC>, ACCESS_VIEW},
    {"/8002", on_daemon_page<MSG_CAMERA_STATES>, ACCESS_VIEW},
    {"/8003", on_daemon_page<MSG_ALARM_STATES>, ACCESS_VIEW},
    {"/8004", on_nothing, ACCESS_VIEW},
    {"/8005", on_capture_start, ACCESS_ADMINISTER},
    {"/8006", on_capture_stop, ACCESS_ADMINISTER},
    {"/8007", on_capture_download, ACCESS_ADMINISTER},
    {"/8008", on_daemon_page<MSG_STORAGE_TOTALS>, ACCESS_VIEW},
    {"/8009", on_daemon_page<MSG_SMART_SUPPORT>, ACCESS_VIEW},
    {"/8010", on_disk_groups, ACCESS_VIEW},
};

// Each binding records the size of one item of its reply, next to the printer that reads those
// items.
const reply_binding replies[] = {
    {REPLY_SMART_SUPPORT, sizeof(smart_support_item), print_smart_support},
    {REPLY_CAMERA_STATES, sizeof(camera_state_item), print_camera_states},
    {REPLY_NETIF_LIST, sizeof(netif_item), print_netif_list},
    {REPLY_NETIF_TRAFFIC, sizeof(netif_traffic_item), print_netif_traffic},
    {REPLY_ALARM_STATES, sizeof(alarm_state_item), print_alarm_states},
    {REPLY_STORAGE_TOTALS, sizeof(storage_totals_item), print_storage_totals},
};

} // namespace

const std::span<const webreq> status_webreqs = table;

void status_reply(void *, const kx_msg_header *header, const void *payload)
{
    // The first callback argument is ignored; only the header and payload reach the dispatch.
    reply_dispatch(replies, header, payload);
}
