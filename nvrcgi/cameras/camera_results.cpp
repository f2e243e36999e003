// Replies that carry only the camera's result word, printed alike for
// every request that gets one.
#include "cameras.h"

#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "reply.h"

// 0 when the camera took the settings: "OK" (flag 2); else "ERROR" (flag 1).
void print_ok_or_error(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(0);
        return;
    }
    const bool taken = reply_item<int32_t>(payload, 0) == 0;
    cgi_output(0, taken ? "OK" : "ERROR");
    reply_received = taken ? 2 : 1;
}

// {"res": the word}, whatever it says.
void print_result_word(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "res", reply_item<int32_t>(payload, 0));
    print_json(1, answer.get());
    reply_received = 1;
}
