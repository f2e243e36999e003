// The daemon's short answers: a result word, a self-evaluation, the eSATA
// mode, the shares of a server.  Each printer answers, then raises the
// reply-received flag.  A reply too short for one item holds no answer: it
// gets the endpoint's failure text rather than a read past its end.
#include "storage.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "text.h"
#include "wire/storage.h"

namespace {

struct format_text {
    int32_t result;
    const char *text;
};
constexpr format_text FORMAT_TEXTS[] = {
    {0, "OK"},
    {1, "USING"},
    {-1, "ERROR FORMAT"},
    {-3, "NAS LOW CAP"},
};

// Set on the messaging thread, read by the handler after its wait.
std::atomic<bool> formatted{false};

void answer_json(json_object *answer)
{
    print_json(1, answer);
    json_object_put(answer);
    reply_received = 1;
}

} // namespace

bool disk_formatted()
{
    return formatted;
}

void clear_disk_formatted()
{
    formatted = false;
}

// Replies 8402 and 8434: how a format went.  A result the client has no
// text for prints nothing.
void print_format_result(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const int32_t result = reply_item<int32_t>(payload, 0);
    for (const format_text &f : FORMAT_TEXTS) {
        if (f.result == result)
            cgi_output(0, f.text);
    }
    if (result == 0)
        formatted = true;
    reply_received = 1;
}

// Reply 8403: 1 when the disk's self-evaluation passed.
void print_self_check(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const self_check_item item = reply_item<self_check_item>(payload, 0);
    json_object *answer = json_object_new_object();
    json_add_int(answer, "selfEvaluation", field_text(item.result).find("PASSED") != std::string_view::npos);
    answer_json(answer);
}

// Every command that answers with one word, 0 for done.
void print_status_word(int count, const void *payload, uint32_t)
{
    cgi_output(0, count >= 1 && reply_item<int32_t>(payload, 0) == 0 ? "OK" : "Error");
    reply_received = 1;
}

// Reply 8431: the eSATA port's mode.
void print_esata_mode(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const esata_mode mode = reply_item<esata_mode>(payload, 0);
    json_object *answer = json_object_new_object();
    json_add_int(answer, "mode", mode.mode);
    json_add_int(answer, "esata", mode.esata);
    answer_json(answer);
}

// Reply 8475: the mode was taken.
void print_esata_mode_set(int count, const void *, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    json_object *answer = json_object_new_object();
    json_add_text(answer, "status", "OK");
    answer_json(answer);
}

// Reply 8440: the shares a server offers, as many as the first item counts
// and the reply holds.
void print_share_list(int count, const void *payload, uint32_t)
{
    const int paths = count < 1 ? 0 : std::clamp(reply_item<int32_t>(payload, 0), 0, count);
    json_object *shares = json_object_new_array();
    for (int i = 0; i < paths; ++i) {
        const char *item = static_cast<const char *>(payload) + static_cast<size_t>(i) * sizeof(share_path_item);
        json_object *share = json_object_new_object();
        json_add_text(share, "filePath", field_text(item + offsetof(share_path_item, path), SHARE_PATH_WIDTH));
        json_object_array_add(shares, share);
    }
    json_object *answer = json_object_new_object();
    json_add_text(answer, "resultString", paths > 0 ? "OK" : "NO");
    json_object_object_add(answer, "NAS", shares);
    answer_json(answer);
}
