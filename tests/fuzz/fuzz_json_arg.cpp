// Fuzz target: a handler's argument through json_parse_or_null, read the way
// handlers read it.  The input is the argument text (up to its first NUL, as
// handlers get it).  Every value is read with every typed getter and texts
// are copied into fixed fields; what parsed must serialise to JSON that
// parses again to the same serialisation.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "json_util.h"
#include "text.h"

// Reads a value as handlers do: typed getters whatever its type, texts
// copied into a fixed-width field.
static void read_like_a_handler(json_object *v)
{
    char field[64];
    (void)json_object_get_int(v);
    (void)json_object_get_int64(v);
    (void)json_object_get_double(v);
    (void)json_object_get_boolean(v);
    copy_text(field, json_object_get_string(v) ? json_object_get_string(v) : "");
    switch (json_object_get_type(v)) {
    case json_type_object: {
        json_object *id;
        if (json_object_object_get_ex(v, "id", &id))
            (void)json_object_get_int(id);
        json_object_object_foreach(v, key, member)
        {
            copy_text(field, key);
            read_like_a_handler(member);
        }
        break;
    }
    case json_type_array:
        for (size_t i = 0; i < json_object_array_length(v); i++)
            read_like_a_handler(json_object_array_get_idx(v, i));
        break;
    default:
        break;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string arg(reinterpret_cast<const char *>(data), size);
    json_ptr parsed(json_parse_or_null(arg.c_str()));
    if (!parsed)
        return 0;
    read_like_a_handler(parsed.get());
    std::string once = json_object_to_json_string_ext(parsed.get(), JSON_C_TO_STRING_PLAIN);
    json_ptr again(json_parse_or_null(once.c_str()));
    fuzz_check(again != nullptr, "a serialisation parses again");
    fuzz_check(once == json_object_to_json_string_ext(again.get(), JSON_C_TO_STRING_PLAIN),
               "a serialisation is stable");
    return 0;
}
