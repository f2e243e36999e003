// Fuzz target: a handler's argument through json_parse_or_null, read the way
// handlers read it.  The input is the argument text (up to its first NUL, as
// handlers get it).  Every value is read with every typed getter, and every
// text and key is copied into a fixed-width field, which must then hold the
// start of the text, cut at the field's width less one.
//
// json-c's own serialisation is not checked: it writes a number back as it
// was written ("00" stays "00", which parses again as 0), which is json-c's
// business, not ours.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "json_util.h"
#include "text.h"

static void copy_into_field(const char *text)
{
    char field[64];
    std::string_view source = text ? text : "";
    size_t copied = copy_text(field, source);
    fuzz_check(copied <= sizeof field - 1 && field[copied] == '\0', "a copied text fits its field");
    fuzz_check(source.substr(0, copied) == field, "a copied text is the start of its source");
}

// Reads a value as handlers do: typed getters whatever its type, texts
// copied into fixed-width fields.
static void read_like_a_handler(json_object *v)
{
    (void)json_object_get_int(v);
    (void)json_object_get_int64(v);
    (void)json_object_get_double(v);
    (void)json_object_get_boolean(v);
    copy_into_field(json_object_get_string(v));
    switch (json_object_get_type(v)) {
    case json_type_object: {
        json_object *id;
        if (json_object_object_get_ex(v, "id", &id))
            (void)json_object_get_int(id);
        json_object_object_foreach(v, key, member)
        {
            copy_into_field(key);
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
    return 0;
}
