// Arrays and nested records in one column, as JSON text: readable in the
// sqlite3 shell, and open to its json_extract().  Reading is lenient: an
// element that is missing or of another type stays zero, so a hand-edited
// column never makes a record unreadable.
#include "internal.h"
#include "text.h"

#include <algorithm>
#include <cstring>
#include <json-c/json.h>

namespace {

struct JsonPut {
    void operator()(json_object *object) const { json_object_put(object); }
};
using JsonOwner = std::unique_ptr<json_object, JsonPut>;

json_object *whole_to_json(const Field &field, const unsigned char *record);
void whole_from_json(const Field &field, unsigned char *record, json_object *json);

json_object *element_to_json(const Field &field, const unsigned char *at)
{
    switch (field.type) {
    case FieldType::I32: {
        int32_t v;
        std::memcpy(&v, at, sizeof v);
        return json_object_new_int(v);
    }
    case FieldType::U32: {
        uint32_t v;
        std::memcpy(&v, at, sizeof v);
        return json_object_new_int64(v);
    }
    case FieldType::F64: {
        double v;
        std::memcpy(&v, at, sizeof v);
        return json_object_new_double(v);
    }
    case FieldType::TEXT: {
        const char *text = reinterpret_cast<const char *>(at);
        return json_object_new_string_len(text, static_cast<int>(strnlen(text, field.width - 1)));
    }
    case FieldType::RECORD: {
        json_object *object = json_object_new_object();
        for (const Field &member : field.element->fields)
            json_object_object_add(object, member.name, whole_to_json(member, at));
        return object;
    }
    }
    return nullptr;
}

void element_from_json(const Field &field, unsigned char *at, json_object *json)
{
    switch (field.type) {
    case FieldType::I32:
    case FieldType::U32:
        if (json_object_is_type(json, json_type_int)) {
            // Both widths keep the low 32 bits, as the integer columns do.
            uint32_t v = static_cast<uint32_t>(json_object_get_int64(json));
            std::memcpy(at, &v, sizeof v);
        }
        break;
    case FieldType::F64:
        if (json_object_is_type(json, json_type_double) || json_object_is_type(json, json_type_int)) {
            double v = json_object_get_double(json);
            std::memcpy(at, &v, sizeof v);
        }
        break;
    case FieldType::TEXT:
        if (json_object_is_type(json, json_type_string))
            copy_text(reinterpret_cast<char *>(at), field.width,
                      std::string_view(json_object_get_string(json), json_object_get_string_len(json)));
        break;
    case FieldType::RECORD:
        if (json_object_is_type(json, json_type_object))
            for (const Field &member : field.element->fields) {
                json_object *value;
                if (json_object_object_get_ex(json, member.name, &value))
                    whole_from_json(member, at, value);
            }
        break;
    }
}

// A single value as itself, an array as a JSON array.
json_object *whole_to_json(const Field &field, const unsigned char *record)
{
    const unsigned char *at = record + field.offset;
    if (field.count == 1)
        return element_to_json(field, at);
    json_object *array = json_object_new_array();
    for (size_t i = 0; i < field.count; ++i)
        json_object_array_add(array, element_to_json(field, at + i * field.width));
    return array;
}

void whole_from_json(const Field &field, unsigned char *record, json_object *json)
{
    unsigned char *at = record + field.offset;
    if (field.count == 1) {
        element_from_json(field, at, json);
        return;
    }
    if (!json_object_is_type(json, json_type_array))
        return;
    size_t n = std::min(field.count, json_object_array_length(json));
    for (size_t i = 0; i < n; ++i)
        element_from_json(field, at + i * field.width, json_object_array_get_idx(json, i));
}

} // namespace

bool field_is_json(const Field &field)
{
    return field.count > 1 || field.type == FieldType::RECORD;
}

std::string field_to_json(const Field &field, const unsigned char *record)
{
    JsonOwner json(whole_to_json(field, record));
    return json_object_to_json_string_ext(json.get(), JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE);
}

void field_from_json(const Field &field, unsigned char *record, const char *text)
{
    JsonOwner json(json_tokener_parse(text));
    if (json)
        whole_from_json(field, record, json.get());
}
