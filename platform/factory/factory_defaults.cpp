#include "factory_defaults.h"

#include <fstream>
#include <string>

#include "paths.h"
#include "text.h"

int factory_default(std::string_view key, char *buf, size_t size)
{
    copy_text(buf, size, "");
    std::ifstream file(device_path(PATH_FACTORY_DEFAULTS));
    if (!file || key.empty())
        return -1;
    std::string line;
    while (std::getline(file, line)) {
        std::string_view text(line);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        size_t eq = text.find('=');
        if (text.empty() || text.front() == '#' || eq == std::string_view::npos || text.substr(0, eq) != key)
            continue;
        copy_text(buf, size, text.substr(eq + 1));
        return 0;
    }
    return -1;
}
