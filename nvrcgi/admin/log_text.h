// What the log endpoints share: reading a search or export request, and
// the texts an entry is shown with (type names, times, addresses, CSV cells).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wire/accounts.h"

// A search or export request, checked.
struct log_request {
    char language[32]; // for the translated names of the answer
    int32_t page;      // "curPageNum"
    log_query query;
};

// How the sub types of a request are read: in order, at most 100; or, for
// an export of operations (main type 4) whose first element is not 10, as
// three group masks (group_masks set).
enum class sub_type_form { list, group_masks };

// Reads the JSON request: "language", "mainType" (1 to 64), "subTypeArr"
// (an array whose first element is above 9), "startTime" and "endTime"
// (local times in time_format), "curPageNum".  0, or -1 when a member is
// missing or breaks its rule (out is then undefined).
int read_log_request(const char *arg, const char *time_format, sub_type_form form, log_request *out);

// The translated name of a key of the texts in force; "" when none.
std::string log_key_name(int64_t key);
// The translated name of a main type (by its index); "" for a main type
// without one.
std::string main_type_name(int32_t main_type);
// The word of a main type in an export file name ("Information").
const char *main_type_file_word(int32_t main_type);

// A time as local "YYYY-MM-DD hh:mm:ss".
using local_time_text = char[20];
void format_local_time(int64_t seconds, local_time_text &out);

// A client address as shown: "::ffff:a.b.c.d" as a.b.c.d; otherwise cut at
// a '%' (the interface of a link-local address).
std::string_view shown_address(std::string_view address);

// The detail text of an entry's packed field: "" when it holds a detail of a
// documented kind; otherwise the field as text.
std::string_view detail_text(const op_log_record &entry);

// Appends a text cell and its ',' to a CSV row: quoted (quotes doubled)
// when it holds a comma, a quote, CR or LF, or when always_quoted; and with
// an apostrophe in front when a spreadsheet would take it for a formula.
void append_csv_cell(std::string &row, std::string_view text, bool always_quoted = false);
