// JSON through json-c, with an owner that drops the reference.
#pragma once

#include <json-c/json.h>
#include <memory>

struct json_release {
    void operator()(json_object *o) const { json_object_put(o); }
};
using json_ptr = std::unique_ptr<json_object, json_release>;

// The parsed value, or nullptr for a missing text or one that is not JSON.
json_object *json_parse_or_null(const char *text);
