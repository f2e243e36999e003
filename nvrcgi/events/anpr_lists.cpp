// The plate lists, edited in their own database (PATH_ANPR_DB): deleting
// plates, storing [type, plate] entries, and editing [old plate, type, new
// plate] entries.  Plates arrive percent-encoded.  A request carries at most
// 10000 entries; the list ends at `cnt`, at the end of the array, or at the
// first entry of the wrong shape, whichever comes first.
#include "events.h"

#include <string>
#include <vector>

#include "json_read.h"
#include "json_write.h"
#include "output.h"
#include "paths.h"
#include "records/anpr_list.h"
#include "smart.h"
#include "text.h"
#include "url_decode.h"

namespace {

constexpr int32_t MAX_PLATE_ENTRIES = 10000;

// Element i of entry when entry is an array of exactly count texts.
const char *text_at(json_object *entry, size_t count, size_t i)
{
    if (json_count(entry) != count || !json_object_is_type(entry, json_type_array))
        return nullptr;
    json_object *value = json_at(entry, i);
    return json_object_is_type(value, json_type_string) ? json_object_get_string(value) : nullptr;
}

// A plate as the store keeps it: decoded, then cut to its field.
void decoded_plate(char (&plate)[64], const char *encoded)
{
    std::string text(encoded);
    get_url_decode(text.data());
    copy_text(plate, text.c_str());
}

// The entries of body's `plate` array read by entry_of, each a text or an
// array of `texts` texts; false for a `cnt` outside 1 to 10000 or a `plate`
// that is not an array.
template <class Entry>
bool read_entries(json_object *body, std::vector<Entry> *entries, bool (*entry_of)(json_object *, Entry *))
{
    const int32_t cnt = json_int_or_zero(body, "cnt");
    json_object *plates = json_member(body, "plate");
    if (cnt < 1 || cnt > MAX_PLATE_ENTRIES || !json_object_is_type(plates, json_type_array))
        return false;
    const size_t wanted = std::min(static_cast<size_t>(cnt), json_count(plates));
    entries->reserve(wanted);
    for (size_t i = 0; i < wanted; ++i) {
        Entry entry{};
        if (!entry_of(json_at(plates, i), &entry))
            break;
        entries->push_back(entry);
    }
    return true;
}

bool plate_only(json_object *value, anpr_list_entry *entry)
{
    if (!json_object_is_type(value, json_type_string))
        return false;
    decoded_plate(entry->plate, json_object_get_string(value));
    return true;
}

bool type_and_plate(json_object *value, anpr_list_entry *entry)
{
    const char *type = text_at(value, 2, 0);
    const char *plate = text_at(value, 2, 1);
    if (!type || !plate)
        return false;
    copy_text(entry->type, type);
    decoded_plate(entry->plate, plate);
    return true;
}

bool edit_of(json_object *value, anpr_list_edit *edit)
{
    const char *old_plate = text_at(value, 3, 0);
    const char *type = text_at(value, 3, 1);
    const char *new_plate = text_at(value, 3, 2);
    if (!old_plate || !type || !new_plate)
        return false;
    decoded_plate(edit->old_plate, old_plate);
    copy_text(edit->entry.type, type);
    decoded_plate(edit->entry.plate, new_plate);
    return true;
}

} // namespace

void on_plate_delete(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body) {
        cgi_error(1);
        return;
    }
    std::vector<anpr_list_entry> entries;
    if (!read_entries(body.get(), &entries, plate_only) || entries.empty()) {
        cgi_error(0);
        return;
    }
    delete_anpr_lists(PATH_ANPR_DB, entries);
    cgi_output(0, "OK");
}

void on_plate_replace(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    std::vector<anpr_list_entry> entries;
    if (!body || !read_entries(body.get(), &entries, type_and_plate) || entries.empty() ||
        write_anpr_list_replace_batch(PATH_ANPR_DB, entries)) {
        cgi_error(1);
        return;
    }
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "count", static_cast<int32_t>(entries.size()));
    print_json(1, answer.get());
}

// Every edit removes the old plate's entry, then stores the new plate with
// its type (a plate still listed takes the new type); the edits of one
// request are one transaction.
void on_plate_edit(const char *arg)
{
    if (!arg || !*arg) {
        cgi_error(1);
        return;
    }
    json_ptr body(json_parse_or_null(arg));
    std::vector<anpr_list_edit> edits;
    if (!body || !read_entries(body.get(), &edits, edit_of)) {
        cgi_error(0);
        return;
    }
    if (!edits.empty())
        edit_anpr_lists(PATH_ANPR_DB, edits);
    cgi_output(0, "OK");
}
