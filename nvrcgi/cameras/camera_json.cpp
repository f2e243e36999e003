/*
 * Prints a JSON value as the answer, plain, with slashes left unescaped.
 */
#include "camera_json.h"

#include "output.h"

void print_json(json_object *value)
{
    cgi_output(1, json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE));
}
