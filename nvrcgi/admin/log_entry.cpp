// Log entries from the browser ("/1021") and the retention periods of the
// log and the snapshots ("/1016", "/1017").
#include "admin.h"

#include <algorithm>
#include <string>

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/disk_maintain.h"
#include "text.h"
#include "wire/accounts.h"

namespace {

// The 128 words of "detail2" into the detail field, most significant byte
// first; words beyond the field are ignored.
void put_detail_words(op_log_record &rec, json_object *words)
{
    const size_t count = std::min(json_count(words), sizeof rec.detail / 4);
    for (size_t i = 0; i < count; ++i) {
        const auto word = static_cast<uint32_t>(json_object_get_int(json_at(words, i)));
        for (int b = 0; b < 4; ++b)
            rec.detail[4 * i + static_cast<size_t>(b)] = static_cast<char>(word >> (24 - 8 * b));
    }
}

// -1, 0, 1, or an even number of 2 to 12.
bool retention_valid(int32_t v)
{
    return v == -1 || v == 0 || v == 1 || (v >= 2 && v <= 12 && v % 2 == 0);
}

} // namespace

// The entry is the browser's but for who made it: the user and address are
// the request's own, never what the body claims.
void on_log_entry(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body) {
        cgi_error(0);
        return;
    }
    op_log_record rec;
    op_log_init(&rec);
    json_object *b = body.get();
    rec.main_type = json_int_or_zero(b, "mainTypeValue");
    json_object *sub_type = json_member(b, "subTypeValue");
    rec.sub_type = sub_type ? json_object_get_int64(sub_type) : 0;
    rec.time = json_int_or_zero(b, "pts");
    rec.param_type = json_int_or_zero(b, "parameterValue");
    rec.remote = json_int_or_zero(b, "remote");
    rec.channel = json_int_or_zero(b, "chanNo");
    rec.size = json_int_or_zero(b, "size");
    put_detail_words(rec, json_member(b, "detail2"));
    if (daemon_ask(admin_reply, MSG_LOG_ENTRY, rec) == 0)
        cgi_error(0);
}

// Reply 8488: the daemon's text, no longer than its payload.
void print_log_entry_answer(int, const void *payload, uint32_t length)
{
    const std::string text(field_text(static_cast<const char *>(payload), length));
    cgi_output(0, text.empty() ? "N/A" : text.c_str());
    reply_received = 1;
}

void on_retention_show(const char *)
{
    disk_maintain_info info;
    read_disk_maintain_info(PATH_CONFIG_DB, &info);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "logRetention", info.logRetention);
    json_add_int(answer.get(), "photoRetention", info.photoRetention);
    print_json(1, answer.get());
}

void on_retention_change(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    disk_maintain_info info{};
    if (!json_member_int(body.get(), "logRetention", &info.logRetention) ||
        !json_member_int(body.get(), "photoRetention", &info.photoRetention) || !retention_valid(info.logRetention) ||
        !retention_valid(info.photoRetention))
        return;
    write_disk_maintain_info(PATH_CONFIG_DB, &info);
    daemon_notify(admin_reply, MSG_RETENTION_CHANGED, nullptr, 0);
    cgi_output(0, "OK");
}
