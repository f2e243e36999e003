// PTZ linkage of events: which PTZ camera moves to which preset, patrol or
// pattern when an event of a channel fires.  "type" in the requests is the
// event family (the linkage kind).
#include "events.h"

#include <vector>

#include "json_write.h"
#include "json_read.h"
#include "json_util.h"
#include "motion.h"
#include "output.h"
#include "paths.h"
#include "records/ptz_linkage.h"

namespace {

// The linkage kind and event channel of a request, when both are known.
struct linkage_target {
    int32_t kind;
    int32_t channel;
};

// Parses arg; false (nothing printed) when it is not JSON, false after
// "CGI ERROR" when the family or the event channel is not one of ours.
bool read_target(const char *arg, json_ptr *body, linkage_target *t)
{
    body->reset(json_parse_or_null(arg));
    if (!*body)
        return false;
    t->kind = json_int_or_zero(body->get(), "type");
    t->channel = json_int_or_zero(body->get(), "chn_id");
    if (ptz_linkage_records(t->kind) && channel_valid(t->channel))
        return true;
    cgi_error(0);
    return false;
}

// The entry a page sends: only the number its action uses is kept.  false
// after "CGI ERROR" when the PTZ channel is not a channel in use (1 to 64).
bool read_entry(json_object *body, int32_t channel, ptz_linkage *e)
{
    *e = {};
    e->chn_id = channel;
    e->acto_ptz_channel = json_int_or_zero(body, "acto_ptz_channel");
    e->acto_ptz_type = json_int_or_zero(body, "acto_ptz_type");
    switch (e->acto_ptz_type) {
    case PTZ_ACTION_PRESET:
        e->acto_ptz_preset = json_int_or_zero(body, "acto_ptz_preset");
        break;
    case PTZ_ACTION_PATROL:
        e->acto_ptz_patrol = json_int_or_zero(body, "acto_ptz_patrol");
        break;
    case PTZ_ACTION_PATTERN:
        e->acto_ptz_pattern = json_int_or_zero(body, "acto_ptz_pattern");
        break;
    default:
        break;
    }
    if (e->acto_ptz_channel >= 1 && e->acto_ptz_channel <= MAX_CHANNELS)
        return true;
    cgi_error(0);
    return false;
}

} // namespace

void on_ptz_linkage_write(const char *arg)
{
    json_ptr body;
    linkage_target t;
    ptz_linkage e;
    if (!read_target(arg, &body, &t) || !read_entry(body.get(), t.channel, &e))
        return;
    write_ptz_params(PATH_CONFIG_DB, t.kind, &e);
    cgi_output(0, "OK");
}

void on_ptz_linkage_update(const char *arg)
{
    json_ptr body;
    linkage_target t;
    ptz_linkage e;
    if (!read_target(arg, &body, &t) || !read_entry(body.get(), t.channel, &e))
        return;
    update_ptz_params(PATH_CONFIG_DB, t.kind, &e, json_int_or_zero(body.get(), "old_chn_id"));
    cgi_output(0, "OK");
}

// Entries in stored order; the pattern number is not shown.
void on_ptz_linkage_list(const char *arg)
{
    json_ptr body;
    linkage_target t;
    if (!read_target(arg, &body, &t))
        return;
    ptz_linkage entries[PTZ_LINKAGE_ENTRIES];
    int count = 0;
    read_ptz_params(PATH_CONFIG_DB, t.kind, t.channel, entries, &count);
    json_ptr answer(json_object_new_object());
    json_object *list = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        json_object *item = json_object_new_object();
        json_add_int(item, "acto_ptz_channel", entries[i].acto_ptz_channel);
        json_add_int(item, "acto_ptz_type", entries[i].acto_ptz_type);
        json_add_int(item, "acto_ptz_preset", entries[i].acto_ptz_preset);
        json_add_int(item, "acto_ptz_patrol", entries[i].acto_ptz_patrol);
        json_object_array_add(list, item);
    }
    json_object_object_add(answer.get(), "ptzInfo", list);
    print_json(1, answer.get());
}

void on_ptz_linkage_delete(const char *arg)
{
    json_ptr body;
    linkage_target t;
    if (!read_target(arg, &body, &t))
        return;
    const int32_t ptz_channel = json_int_or_zero(body.get(), "acto_ptz_channel");
    if (ptz_channel < 0) {
        cgi_error(0);
        return;
    }
    delete_ptz_params(PATH_CONFIG_DB, t.kind, t.channel, {&ptz_channel, 1});
    cgi_output(0, "OK");
}

// Every PTZ channel of the list leaves the event channel's list, in one change.
void on_ptz_linkage_delete_list(const char *arg)
{
    json_ptr body;
    linkage_target t;
    if (!read_target(arg, &body, &t))
        return;
    json_object *listed = json_member(body.get(), "ptzChannel");
    std::vector<int32_t> ptz_channels;
    for (size_t i = 0; i < json_count(listed); ++i)
        ptz_channels.push_back(json_object_get_int(json_at(listed, i)));
    delete_ptz_params(PATH_CONFIG_DB, t.kind, t.channel, ptz_channels);
    cgi_output(0, "OK");
}
