// Log search ("/1002"): one page of matching entries, with the type names
// in the client's language.
#include "admin.h"

#include <algorithm>
#include <cstring>

#include "json_write.h"
#include "log_detail.h"
#include "log_text.h"
#include "messaging.h"
#include "output.h"
#include "trans.h"

namespace {

// Kept from the request for the printer.
log_request searched;

// Packs the detail field into 32-bit words, most significant byte first, the reverse of
// put_detail_words in log_entry.cpp; bytes 01 02 03 04 give 16909060, and FF FF FF FF give -1
// through the signed cast.
json_object *detail_words(const op_log_record &entry)
{
    json_object *words = json_object_new_array();
    const auto *bytes = reinterpret_cast<const unsigned char *>(entry.detail);
    for (size_t i = 0; i < sizeof entry.detail; i += 4) {
        const uint32_t word = uint32_t{bytes[i]} << 24 | uint32_t{bytes[i + 1]} << 16 | uint32_t{bytes[i + 2]} << 8 |
                              uint32_t{bytes[i + 3]};
        json_object_array_add(words, json_object_new_int(static_cast<int32_t>(word)));
    }
    return words;
}

// The names come from the texts in force, so this runs between print_log_page's trans_init and
// trans_deinit. "no" is the position within the page, counted from 0. "detail" may be empty for a
// documented packed detail, while "detail2" always carries the raw words.
json_object *entry_json(const op_log_record &e, int position)
{
    local_time_text when;
    format_local_time(e.time, when);
    json_object *o = json_object_new_object();
    json_add_int(o, "no", position);
    json_add_int(o, "mainTypeValue", e.main_type);
    json_add_text(o, "mainType", main_type_name(e.main_type));
    json_object_object_add(o, "subTypeValue", json_object_new_int64(e.sub_type));
    json_add_text(o, "subType", log_key_name(e.sub_type));
    json_add_int(o, "pts", e.time);
    json_add_text(o, "ptc", when);
    json_add_int(o, "parameterValue", e.param_type);
    json_add_text(o, "parameter", log_key_name(e.param_type));
    json_add_int(o, "remote", e.remote);
    json_add_int(o, "chanNo", e.channel);
    json_add_int(o, "disk", log_channo_is_disk(e.main_type, e.sub_type));
    json_add_int(o, "size", e.size);
    json_add_text(o, "detail", detail_text(e));
    json_object_object_add(o, "detail2", detail_words(e));
    json_add_text(o, "ip", shown_address(field_text(e.client_addr)));
    json_add_text(o, "user", e.user_name);
    return o;
}

} // namespace

void on_log_search(const char *arg)
{
    if (read_log_request(arg, "%Y-%m-%d %H:%M:%S", sub_type_form::list, &searched) != 0 ||
        daemon_ask(admin_reply, MSG_LOG_SEARCH, searched.query) == 0)
        cgi_error(1);
}

// Reply 8495: the page's count is held to the 100 entries a page has.
void print_log_page(int count, const void *payload, uint32_t)
{
    // No page in the reply: the answer is ERROR, and the reply still counts as received.
    if (count < 1) {
        cgi_output(1, "ERROR");
        reply_received = 1;
        return;
    }
    const auto *page = static_cast<const char *>(payload);
    int32_t total, listed;
    // memcpy at the struct's offsets reads the payload without assuming it is aligned for
    // log_page.
    std::memcpy(&total, page + offsetof(log_page, total), sizeof total);
    std::memcpy(&listed, page + offsetof(log_page, count), sizeof listed);
    // This keeps the loop to the page's slots: a claimed 250 lists 100 (LOG_PAGE_ENTRIES), and a
    // negative count lists none.
    listed = std::clamp(listed, 0, LOG_PAGE_ENTRIES);

    // All name lookups happen before trans_deinit; the JSON holds copies, so it is printed after
    // the texts are released.
    trans_init(searched.language);
    json_object *entries = json_object_new_array();
    for (int i = 0; i < listed; ++i) {
        op_log_record e;
        // Entry i lies at the entries array's offset plus i whole records.
        std::memcpy(&e, page + offsetof(log_page, entries) + static_cast<size_t>(i) * sizeof e, sizeof e);
        json_object_array_add(entries, entry_json(e, i));
    }
    json_ptr answer(json_object_new_object());
    // "count" is the daemon's total across all pages and "num" the entries on this page;
    // "curPageNum" echoes the requested page.
    json_add_int(answer.get(), "count", total);
    json_add_int(answer.get(), "num", listed);
    json_add_int(answer.get(), "curPageNum", searched.page);
    json_object_object_add(answer.get(), "log", entries);
    trans_deinit();
    print_json(1, answer.get());
    reply_received = 1;
}
