/*
 * Parses request text into a json-c tree, treating a null text as no value.
 */
#include "json_util.h"

json_object *json_parse_or_null(const char *text)
{
    return text ? json_tokener_parse(text) : nullptr;
}
