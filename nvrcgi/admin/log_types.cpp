// The catalogue of log types ("/1015"): every main type and, per main type,
// its sub types, with their names in the requested language.
#include "admin.h"

#include <algorithm>
#include <iterator>

#include "json_write.h"
#include "log_text.h"
#include "params.h"
#include "paths.h"
#include "trans.h"

namespace {

// The answer's "mainType" and "subType" arrays follow this order, so the sub type list at position
// i belongs to main type i.
constexpr int32_t MAIN_TYPES[] = {1, 2, 4, 8, 32, 64};

// The sub types of a main type beyond 10, as ranges...
struct sub_type_range {
    int32_t main_type;
    int64_t first;
    int64_t last;
};
// The ranges include both ends; operations (4) have two, so their list runs 101 to 143 and then
// 200 to 225.
constexpr sub_type_range SUB_TYPE_RANGES[] = {
    {2, 11, 37}, {4, 101, 143}, {4, 200, 225}, {8, 500, 519}, {32, 400, 411}, {64, 600, 603},
};

// ...without these.  People counting and heat maps (events 15 and 16) are
// offered by one device make only.
struct left_out {
    int32_t main_type;
    int64_t sub_type;
    bool unless_oem_90;
};
constexpr left_out LEFT_OUT[] = {
    {2, 15, true}, {2, 16, true}, {8, 507, false}, {8, 508, false}, {8, 509, false}, {8, 510, false}, {32, 408, false},
};
constexpr int OEM_COUNTING = 90;

bool listed(int32_t main_type, int64_t sub_type, bool oem_counting)
{
    return std::none_of(std::begin(LEFT_OUT), std::end(LEFT_OUT), [&](const left_out &l) {
        // An entry hides its sub type unless it is marked unless_oem_90 and the device's oem_type
        // is 90: event 15 shows only on such devices, and information 507 never shows.
        return l.main_type == main_type && l.sub_type == sub_type && !(l.unless_oem_90 && oem_counting);
    });
}

json_object *named_key(int64_t key, const std::string &name)
{
    json_object *o = json_object_new_object();
    json_object_object_add(o, "key", json_object_new_int64(key));
    json_add_text(o, "name", name);
    return o;
}

json_object *sub_types_json(int32_t main_type, bool oem_counting)
{
    json_object *list = json_object_new_array();
    // Each list starts with LOG_SUB_TYPE_ALL; main type 1 has no range, so that is its only entry.
    json_object_array_add(list, named_key(LOG_SUB_TYPE_ALL, log_key_name(LOG_SUB_TYPE_ALL)));
    for (const sub_type_range &r : SUB_TYPE_RANGES) {
        if (r.main_type != main_type)
            continue;
        for (int64_t s = r.first; s <= r.last; ++s) {
            if (listed(main_type, s, oem_counting))
                json_object_array_add(list, named_key(s, log_key_name(s)));
        }
    }
    return list;
}

} // namespace

void on_log_types(const char *arg)
{
    // arg is passed as the language to trans_init; oem_type is read first, since the device make
    // decides which events are listed.
    const bool oem_counting = get_param_int(PATH_CONFIG_DB, "oem_type", 0) == OEM_COUNTING;
    trans_init(arg);
    json_object *main_types = json_object_new_array();
    json_object *sub_types = json_object_new_array();
    for (int32_t m : MAIN_TYPES) {
        json_object_array_add(main_types, named_key(m, main_type_name(m)));
        json_object_array_add(sub_types, sub_types_json(m, oem_counting));
    }
    trans_deinit();
    json_ptr answer(json_object_new_object());
    json_object_object_add(answer.get(), "mainType", main_types);
    json_object_object_add(answer.get(), "subType", sub_types);
    print_json(1, answer.get());
}
