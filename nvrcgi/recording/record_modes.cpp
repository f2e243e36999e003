// Record modes of all channels: the list, and saving it.
#include "recording.h"

#include <algorithm>

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "oplog.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "records/record.h"
#include "store.h"
#include "wire/recording.h"

namespace {

enum { PARAM_RECORD_MODES = 905, MAX_RECORD_MODE = 2 };

} // namespace

void on_record_modes_read(const char *)
{
    record_settings records[MAX_CHANNELS];
    int count = 0;
    read_records(PATH_CONFIG_DB, records, MAX_CHANNELS, &count);
    int shown = std::clamp(get_param_int(PATH_CONFIG_DB, "max_cameras", 32), 0, count);
    json_ptr answer(json_object_new_object());
    json_object *list = json_object_new_array();
    for (int i = 0; i < shown; ++i) {
        json_object *item = json_object_new_object();
        json_object_object_add(item, "id", json_object_new_int(records[i].id));
        json_object_object_add(item, "mode", json_object_new_int(records[i].mode));
        json_object_array_add(list, item);
    }
    json_object_object_add(answer.get(), "records", list);
    print_json(1, answer.get());
}

// Element k of the list sets the mode of channel k: its position decides,
// its own id only has to be a channel.  One bad element refuses the whole
// list, and so does a list longer than the channels the store holds.
void on_record_modes_write(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    json_object *list = json_member(body.get(), "records");
    const size_t elements = json_count(list);
    bool refused = false;
    store_change(PATH_CONFIG_DB, [&] {
        record_settings records[MAX_CHANNELS];
        int count = 0;
        read_records(PATH_CONFIG_DB, records, MAX_CHANNELS, &count);
        for (size_t k = 0; k < elements; ++k) {
            json_object *element = json_at(list, k);
            int32_t id = 0, mode = 0;
            if (k >= static_cast<size_t>(count) || !json_member_int(element, "id", &id) || id < 0 ||
                id >= MAX_CHANNELS || !json_member_int(element, "mode", &mode) || mode < 0 ||
                mode > MAX_RECORD_MODE) {
                refused = true;
                return -1;
            }
            records[k].id = static_cast<int32_t>(k);
            records[k].mode = mode;
        }
        uint64_t changed = elements >= 64 ? ~uint64_t{0} : (uint64_t{1} << elements) - 1;
        return write_records(PATH_CONFIG_DB, records, static_cast<int>(elements), changed);
    });
    if (refused) {
        cgi_output(0, "ERROR");
        return;
    }
    op_log_simple(recording_reply, OP_SETTINGS_CHANGED, PARAM_RECORD_MODES, 0);
    cgi_output(0, "OK");
    for (size_t k = 0; k < elements; ++k) {
        channel_id_msg channel{static_cast<int32_t>(k)};
        daemon_notify(recording_reply, MSG_RECORD_MODE_CHANGED, channel);
    }
}
