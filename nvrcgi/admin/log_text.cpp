/*
 * Turns a browser's log search or export request into a checked log_query, and renders stored
 * entries as text: translated type names, local times, shown addresses and CSV cells.
 * read_log_request validates the JSON body and fills the sub types either as a plain list or, for
 * operation exports, from three group masks. One table maps each main type to a translation index
 * and a file-name word. The name lookups read the texts set by trans_init, so the shown callers
 * call them between trans_init and trans_deinit.
 */
#include "log_text.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "json_read.h"
#include "json_util.h"
#include "log_detail.h"
#include "text.h"
#include "trans.h"

namespace {

// Main types and their index: the key of the name, and the file word.
struct main_type_entry {
    int32_t main_type;
    int index;
    const char *file_word;
};
// Main types are single bits 1, 2, 4, 8, 32 and 64; the index is the translation key, so main type
// 8 is looked up under key 4 and exports as "Information".
constexpr main_type_entry MAIN_TYPES[] = {
    {1, 1, "All"}, {2, 2, "Event"}, {4, 3, "Operation"}, {8, 4, "Information"}, {32, 5, "Exception"}, {64, 6, "Debug"},
};

const main_type_entry *main_type_entry_of(int32_t main_type)
{
    for (const main_type_entry &m : MAIN_TYPES) {
        if (m.main_type == main_type)
            return &m;
    }
    return nullptr;
}

// A local time as seconds since 1970; -1 when the text is not a whole time
// in that format or lies beyond the 32-bit field.  Daylight saving time is
// the C library's to decide (TZ honoured).
int parse_local_time(const char *text, const char *format, int32_t *out)
{
    std::tm tm{};
    const char *end = strptime(text, format, &tm);
    // strptime must consume the whole text: anything left after the time, even a space, makes the
    // request fail.
    if (!end || *end)
        return -1;
    // -1 leaves it to mktime to decide whether daylight saving time applies at that local time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) || t < std::numeric_limits<int32_t>::min() ||
        t > std::numeric_limits<int32_t>::max())
        return -1;
    *out = static_cast<int32_t>(t);
    return 0;
}

bool has_member(json_object *body, const char *key)
{
    return json_member(body, key) != nullptr;
}

void add_sub_type(log_query &q, int64_t sub_type)
{
    // Sub types beyond LOG_QUERY_SUB_TYPES are dropped without an error.
    if (q.sub_type_count < LOG_QUERY_SUB_TYPES)
        q.sub_types[q.sub_type_count++] = sub_type;
}

// Group g (0 to 2) of an operations export: element g minus 10 is a mask of
// 30 sub types from the group's base.  A missing element, or one below 10,
// adds none.
void add_group_masks(log_query &q, json_object *elements)
{
    // Example: element 0 is 15, so the mask is 5, bits 0 and 2, which add sub types 101 and 103;
    // element 1 at 11 gives mask 1 and adds 131.
    constexpr int64_t BASES[] = {101, 131, 200};
    constexpr int GROUP_BITS = 30;
    for (size_t g = 0; g < std::size(BASES); ++g) {
        json_object *element = json_at(elements, g);
        const int64_t value = element ? json_object_get_int64(element) : 0;
        if (value < 10)
            continue;
        const int64_t mask = value - 10;
        // Each group adds at most 30 sub types, and add_sub_type still caps the total.
        for (int b = 0; b < GROUP_BITS; ++b) {
            if (mask >> b & 1)
                add_sub_type(q, BASES[g] + b);
        }
    }
}

} // namespace

int read_log_request(const char *arg, const char *time_format, sub_type_form form, log_request *out)
{
    json_ptr body(json_parse_or_null(arg));
    // An array or scalar body is refused here, before any member is looked up.
    if (!body || !json_object_is_type(body.get(), json_type_object))
        return -1;
    for (const char *key : {"language", "mainType", "subTypeArr", "startTime", "endTime", "curPageNum"}) {
        if (!has_member(body.get(), key))
            return -1;
    }
    json_object *elements = json_member(body.get(), "subTypeArr");
    json_object *first = json_at(elements, 0);
    *out = {};
    log_query &q = out->query;
    q.main_type = json_int_or_zero(body.get(), "mainType");
    // Main type is checked only as a range, so values such as 3 pass; the first element must exist
    // and be above 9.
    if (q.main_type < 1 || q.main_type > 64 || !first || json_object_get_int64(first) <= 9 ||
        parse_local_time(json_text(json_member(body.get(), "startTime")), time_format, &q.start_time) != 0 ||
        parse_local_time(json_text(json_member(body.get(), "endTime")), time_format, &q.end_time) != 0)
        return -1;
    copy_text(out->language, json_text(json_member(body.get(), "language")));
    out->page = json_int_or_zero(body.get(), "curPageNum");
    q.page = out->page;
    // Group masks apply only to the export form, main type 4, and a first element other than
    // LOG_SUB_TYPE_ALL; every other case takes the elements as a list.
    if (form == sub_type_form::group_masks && q.main_type == 4 && json_object_get_int64(first) != LOG_SUB_TYPE_ALL) {
        add_group_masks(q, elements);
    } else {
        // The list keeps the elements in order, the first included.
        for (size_t i = 0; i < json_count(elements) && i < LOG_QUERY_SUB_TYPES; ++i)
            add_sub_type(q, json_object_get_int64(json_at(elements, i)));
    }
    return 0;
}

std::string log_key_name(int64_t key)
{
    char name[128];
    trans_get_value(key, name, sizeof name);
    return name;
}

std::string main_type_name(int32_t main_type)
{
    const main_type_entry *m = main_type_entry_of(main_type);
    // The key is the table's index, not the main type value itself.
    return m ? log_key_name(m->index) : std::string();
}

const char *main_type_file_word(int32_t main_type)
{
    const main_type_entry *m = main_type_entry_of(main_type);
    // Unknown main types name their export file "All".
    return m ? m->file_word : "All";
}

void format_local_time(int64_t seconds, local_time_text &out)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // On a failed conversion the text is left empty; the 20 chars fit "YYYY-MM-DD hh:mm:ss" and
    // its terminator exactly.
    if (!localtime_r(&t, &tm) || std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &tm) == 0)
        out[0] = '\0';
}

std::string_view shown_address(std::string_view address)
{
    constexpr std::string_view MAPPED = "::ffff:";
    if (address.substr(0, MAPPED.size()) == MAPPED && address.find('.') != std::string_view::npos)
        return address.substr(MAPPED.size());
    return address.substr(0, address.find('%'));
}

std::string_view detail_text(const op_log_record &entry)
{
    int32_t kind;
    size_t size;
    // The field is shown as raw text unless it unpacks to a kind and size that
    // log_detail_documented accepts.
    if (kxfs_log_unpack_detail(entry.detail, &kind, nullptr, 0, &size) == 0 && log_detail_documented(kind, size))
        return {};
    return field_text(entry.detail);
}

void append_csv_cell(std::string &row, std::string_view text, bool always_quoted)
{
    const bool quoted = always_quoted || text.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted)
        row += '"';
    // A leading '=', '+', '-', '@', tab or CR gets an apostrophe inside any quotes: "=1+1" is
    // written as '=1+1, and "-5" as '-5.
    if (!text.empty() && std::strchr("=+-@\t\r", text.front()))
        row += '\'';
    for (char c : text) {
        // Each quote is doubled, so a"b is written as "a""b", (with its quotes, since a quote
        // forces them).
        if (c == '"')
            row += '"';
        row += c;
    }
    if (quoted)
        row += '"';
    row += ',';
}
