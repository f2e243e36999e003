// The daemon's answers to the module's questions.  Each printer answers,
// then raises the reply-received flag; a reply too short for its first
// word holds no answer and gets the endpoint's failure answer.
#include "network.h"

#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "reply.h"

namespace {

void answered()
{
    reply_received = 1;
}

} // namespace

// 6701: the daemon took the clock message.  Nothing is printed: "/7001"
// answered before it asked.
void print_clock_taken(int, const void *, uint32_t)
{
    answered();
}

// 8005, 8006: "0" when the address was reached (first word 0), else "-1".
void print_reached(int count, const void *payload, uint32_t)
{
    cgi_output(0, count >= 1 && reply_item<int32_t>(payload, 0) == 0 ? "0" : "-1");
    answered();
}

// 8309: {"status":n}.
void print_network_status(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "status", reply_item<int32_t>(payload, 0));
    print_json(1, answer.get());
    answered();
}

// 8409: "OK" when the server accepted the test mail (first word 0).
void print_test_mail(int count, const void *payload, uint32_t)
{
    cgi_output(0, count >= 1 && reply_item<int32_t>(payload, 0) == 0 ? "OK" : "ERROR");
    answered();
}
