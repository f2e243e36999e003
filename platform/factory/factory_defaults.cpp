#include "factory_defaults.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "paths.h"
#include "text.h"

namespace {

struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};

} // namespace

// Plain stdio rather than a stream: a file stream would link the C++ locale
// machinery into every program that reads a factory setting.
int factory_default(std::string_view key, char *buf, size_t size)
{
    copy_text(buf, size, "");
    if (key.empty())
        return -1;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(device_path(PATH_FACTORY_DEFAULTS).c_str(), "re"));
    if (!file)
        return -1;
    char *line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    int found = -1;
    while (found != 0 && (length = getline(&line, &capacity, file.get())) >= 0) {
        std::string_view text(line, static_cast<size_t>(length));
        if (!text.empty() && text.back() == '\n')
            text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        size_t eq = text.find('=');
        if (text.empty() || text.front() == '#' || eq == std::string_view::npos || text.substr(0, eq) != key)
            continue;
        copy_text(buf, size, text.substr(eq + 1));
        found = 0;
    }
    std::free(line);
    return found;
}
