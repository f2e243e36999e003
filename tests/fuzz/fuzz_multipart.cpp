// Fuzz target: the multipart parser.  Input: the boundary, a newline, then
// the request body (no newline: all of it is body, with no boundary).
//
// Besides memory errors it checks what every parse must give: no stored
// value holds the boundary line (the scan stops at the first one), file
// parts have mode 0600 and hold exactly their length, no temporary file is
// left but those the entries name, and none after the release.
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "form.h"
#include "fuzz_support.h"
#include "multipart.h"
#include "paths.h"
#include "request_env.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_make_root();
    return 0;
}

static std::string file_contents(const char *device)
{
    std::string text;
    FILE *f = std::fopen(device_path(device).c_str(), "rb");
    fuzz_check(f != nullptr, "a stored temporary file exists");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

static void check_entries(std::string_view delimiter)
{
    std::set<std::string> named;
    for (const form_entry *e = g_form_entries; e; e = e->next) {
        fuzz_check(e->value_length >= 0, "length not negative");
        std::string_view body;
        std::string stored;
        if (e->temp_path[0]) {
            struct stat st;
            fuzz_check(stat(device_path(e->temp_path).c_str(), &st) == 0, "temporary file exists");
            fuzz_check((st.st_mode & 07777) == 0600, "temporary file has mode 0600");
            fuzz_check(e->value[0] == '\0', "a file part has an empty value");
            stored = file_contents(e->temp_path);
            body = stored;
            named.insert(std::strrchr(e->temp_path, '/') + 1);
        } else {
            body = {e->value, static_cast<size_t>(e->value_length)};
            fuzz_check(e->value[e->value_length] == '\0', "value ends with a NUL");
        }
        fuzz_check(body.size() == static_cast<size_t>(e->value_length), "length is the body's size");
        fuzz_check(body.find(delimiter) == std::string_view::npos, "no value holds the boundary line");
    }
    fuzz_check(fuzz_tmp_files() == named, "only the entries' temporary files exist");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view input(reinterpret_cast<const char *>(data), size);
    size_t newline = input.find('\n');
    std::string boundary = newline == std::string_view::npos ? "" : std::string(input.substr(0, newline));
    std::string_view body = newline == std::string_view::npos ? input : input.substr(newline + 1);
    boundary = boundary.substr(0, boundary.find('\0'));

    FILE *in = fuzz_input(reinterpret_cast<const uint8_t *>(body.data()), body.size());
    g_request.in = in;
    g_request.boundary = boundary.c_str();
    g_request.content_length = static_cast<int32_t>(body.size());
    int rc = parse_multipart_body();
    fuzz_check(rc == PARSE_OK || rc == PARSE_NO_MEMORY || rc == PARSE_IO, "known result");
    check_entries("\r\n--" + boundary);
    release_form_entries();
    fuzz_check(fuzz_tmp_files().empty(), "no temporary file after the release");
    std::fclose(in);
    return 0;
}
