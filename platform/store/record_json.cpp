// Arrays and nested records in one column, as JSON text: readable in the
// sqlite3 shell, and open to its json_extract().  Only what is not zero is
// written: a nested record's members that are zero and an array's trailing
// zero elements are left out (a weekly schedule keeps only the spans that are
// set).  Reading is lenient: the record starts zeroed and an element that is
// missing or of another type stays zero, so the full form that older builds
// wrote, or a hand-edited column, reads as well.
#include "internal.h"
#include "text.h"

#include <algorithm>
#include <cstring>
#include <json-c/json.h>
#include <vector>

namespace {

struct JsonPut {
    void operator()(json_object *object) const { json_object_put(object); }
};
using JsonOwner = std::unique_ptr<json_object, JsonPut>;

json_object *whole_to_json(const Field &field, const unsigned char *record);
void whole_from_json(const Field &field, unsigned char *record, json_object *json);

// One element as JSON, or nullptr when it is zero (0, an empty text, a
// record whose members are all zero): zeros are left out of the text.
json_object *element_to_json(const Field &field, const unsigned char *at)
{
    switch (field.type) {
    case FieldType::I32: {
        int32_t v;
        std::memcpy(&v, at, sizeof v);
        return v ? json_object_new_int(v) : nullptr;
    }
    case FieldType::U32: {
        uint32_t v;
        std::memcpy(&v, at, sizeof v);
        return v ? json_object_new_int64(v) : nullptr;
    }
    case FieldType::F64: {
        double v;
        std::memcpy(&v, at, sizeof v);
        uint64_t bits;
        std::memcpy(&bits, at, sizeof bits);
        return bits ? json_object_new_double(v) : nullptr;
    }
    case FieldType::TEXT: {
        const char *text = reinterpret_cast<const char *>(at);
        size_t length = strnlen(text, field.width - 1);
        return length ? json_object_new_string_len(text, static_cast<int>(length)) : nullptr;
    }
    case FieldType::RECORD: {
        json_object *object = nullptr;
        for (const Field &member : field.element->fields)
            if (json_object *value = whole_to_json(member, at)) {
                if (!object)
                    object = json_object_new_object();
                json_object_object_add(object, member.name, value);
            }
        return object;
    }
    }
    return nullptr;
}

// The zero element, where one stands between elements that are not zero.
json_object *zero_element(const Field &field)
{
    switch (field.type) {
    case FieldType::I32:
    case FieldType::U32:
        return json_object_new_int(0);
    case FieldType::F64:
        return json_object_new_double(0);
    case FieldType::TEXT:
        return json_object_new_string("");
    case FieldType::RECORD:
        break;
    }
    return json_object_new_object();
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

// A single value as itself, an array as a JSON array without its trailing
// zero elements; nullptr when the whole value is zero.
json_object *whole_to_json(const Field &field, const unsigned char *record)
{
    const unsigned char *at = record + field.offset;
    if (field.count == 1)
        return element_to_json(field, at);
    std::vector<JsonOwner> elements(field.count);
    size_t used = 0;
    for (size_t i = 0; i < field.count; ++i)
        if ((elements[i] = JsonOwner(element_to_json(field, at + i * field.width))))
            used = i + 1;
    if (used == 0)
        return nullptr;
    json_object *array = json_object_new_array();
    for (size_t i = 0; i < used; ++i)
        json_object_array_add(array, elements[i] ? elements[i].release() : zero_element(field));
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
    if (!json)
        return field.count > 1 ? "[]" : "{}";
    return json_object_to_json_string_ext(json.get(), JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE);
}

void field_from_json(const Field &field, unsigned char *record, const char *text)
{
    JsonOwner json(json_tokener_parse(text));
    if (json)
        whole_from_json(field, record, json.get());
}
