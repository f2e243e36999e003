// The web interface's language texts: the list of languages, which every
// page loads, and the texts of one page section.
#include "admin.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>

#include "files.h"
#include "json_util.h"
#include "output.h"
#include "paths.h"
#include "request_env.h"
#include "unique_fd.h"

namespace {

enum {
    LANG_ROOM = 64,
    PAGE_ROOM = 128,
    LINE_ROOM = 1024,
    ANSWER_MAX = 307199,
};

// Whether text is one JSON object or array, and not a body the frame may
// have cut at its limits.
bool is_language_list(const char *text)
{
    size_t length = std::strlen(text);
    size_t lines = 0;
    for (const char *p = text; (p = std::strchr(p, '\n')); ++p)
        ++lines;
    if (length >= static_cast<size_t>(BODY_ROOM - 1) || lines >= static_cast<size_t>(BODY_MAX_LINES))
        return false;
    json_ptr parsed(json_parse_or_null(text));
    json_type type = parsed ? json_object_get_type(parsed.get()) : json_type_null;
    return type == json_type_object || type == json_type_array;
}

// The value of name= in a query of name=value pairs joined by '&', cut to
// room - 1 characters; "" when the query has no such pair.
std::string query_value(const char *query, const char *name, size_t room)
{
    const size_t n = std::strlen(name);
    for (const char *pair = query; pair; pair = std::strchr(pair, '&'), pair = pair ? pair + 1 : nullptr) {
        if (std::strncmp(pair, name, n) == 0 && pair[n] == '=') {
            const char *value = pair + n + 1;
            size_t length = std::strcspn(value, "&");
            return std::string(value, std::min(length, room - 1));
        }
    }
    return "";
}

} // namespace

// Writers take turns through the lock that all CGI runs share; readers see
// the old or the new list, which replaces the old by rename.
void on_language_list(const char *arg)
{
    if (!arg || !is_language_list(arg))
        return;
    unique_fd lock(open(device_path(PATH_CGI_LOCK).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock || flock(lock.get(), LOCK_EX) != 0)
        return;
    const std::string list = device_path(std::string(PATH_LANGUAGE_DIR) + "/languages.json");
    if (write_file_atomic(list, std::string(arg) + "\n", 0644) != 0)
        return;
    cgi_output(0, "OK");
}

void on_language_texts(const char *arg)
{
    const char *query = arg ? arg : "";
    std::string lang = query_value(query, "lang", LANG_ROOM);
    std::string page = query_value(query, "page", PAGE_ROOM);
    std::string sub = query_value(query, "sub", PAGE_ROOM);
    if (lang.find('/') != std::string::npos)
        lang.clear();
    if (page.empty()) {
        cgi_output(0, "ERROR PAGE.");
        return;
    }
    const std::string section = sub.empty() ? page + ".json" : page + "=" + sub + ".json";
    const std::string start = "{//" + section, end = "}//" + section;
    FILE *file = lang.empty() ? nullptr
                              : std::fopen(device_path(std::string(PATH_LANGUAGE_DIR) + "/" + lang + ".json").c_str(), "r");
    if (!file) {
        cgi_output(0, "ERROR LANG.");
        return;
    }
    std::string answer;
    bool inside = false;
    char line[LINE_ROOM];
    while (std::fgets(line, sizeof line, file)) {
        if (!inside) {
            if (std::strstr(line, start.c_str())) {
                answer = "{\n";
                inside = true;
            }
            continue;
        }
        if (std::strstr(line, end.c_str())) {
            answer += "\n}";
            break;
        }
        answer += line;
    }
    std::fclose(file);
    answer.resize(std::min(answer.size(), static_cast<size_t>(ANSWER_MAX)));
    cgi_output(1, answer.c_str());
}
