#include "registry.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "output.h"

static webreq slots[MAX_WEBREQ_COUNT];
static uint8_t in_use[MAX_WEBREQ_COUNT];
static int32_t used_count;
// Each slot's path as a number (path_number), for removal.
static uint64_t slot_numbers[MAX_WEBREQ_COUNT];

namespace {

// A path as one number: its characters up to the NUL, one byte each, the
// first one highest.  Two paths are equal texts exactly when their numbers
// are equal, and the numbers sort as the texts do.
uint64_t path_number(const char (&path)[8])
{
    uint64_t n = 0;
    for (size_t i = 0; i < sizeof path && path[i]; i++)
        n |= uint64_t{static_cast<uint8_t>(path[i])} << (8 * (sizeof path - 1 - i));
    return n;
}

} // namespace

int webreq_register(const webreq *table, int count)
{
    if (!table || count < 1)
        return -1;
    if (used_count + count >= MAX_WEBREQ_COUNT) {
        cgi_log("dispatchreq", 56, "", "[pim debug] WEBREQ exceeded maximum value(MAX_WEBREQ_COUNT)");
        return -1;
    }
    int next = 0;
    for (int i = 0; i < count; i++) {
        while (in_use[next])
            next++;
        slots[next] = table[i];
        slot_numbers[next] = path_number(table[i].path);
        in_use[next] = 1;
        used_count++;
    }
    return 0;
}

int webreq_unregister(const webreq *table, int count)
{
    if (!table || count < 1)
        return -1;
    // Every slot against every path of the table; at exit that is every
    // binding against its module's table, which as text comparisons cost a
    // request more than its own handler.  Each slot's number is looked up
    // among the table's, sorted, instead; a module's paths mostly lie
    // together ("/2000" to "/2099"), so the others' fall outside its range.
    std::vector<uint64_t> paths(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
        paths[static_cast<size_t>(i)] = path_number(table[i].path);
    std::sort(paths.begin(), paths.end());
    const uint64_t lowest = paths.front(), highest = paths.back();
    for (int s = 0; s < MAX_WEBREQ_COUNT; s++) {
        const uint64_t n = slot_numbers[s];
        if (in_use[s] && n >= lowest && n <= highest && std::binary_search(paths.begin(), paths.end(), n)) {
            std::memset(&slots[s], 0, sizeof slots[s]);
            slot_numbers[s] = 0;
            in_use[s] = 0;
            used_count--;
        }
    }
    return 0;
}

// The first binding of path in slot order, or nullptr.
static const webreq *find_binding(const char *path)
{
    if (!path)
        return nullptr;
    for (int s = 0; s < MAX_WEBREQ_COUNT; s++)
        if (in_use[s] && std::strcmp(slots[s].path, path) == 0)
            return &slots[s];
    return nullptr;
}

void webreq_dispatch(const char *path, const char *arg)
{
    if (const webreq *w = find_binding(path))
        w->handler(arg);
}

access_class webreq_access(const char *path)
{
    // The language texts of the login page, and the readiness poll after a
    // restart, which ended every session.  Only for as long as no module
    // binds them: then their binding says ACCESS_PUBLIC itself.
    static constexpr std::string_view PUBLIC_BEFORE_BINDING[] = {"/json", "/1005"};
    if (const webreq *w = find_binding(path))
        return w->access == ACCESS_UNSET ? ACCESS_ADMINISTER : w->access;
    for (std::string_view p : PUBLIC_BEFORE_BINDING)
        if (path && p == path)
            return ACCESS_PUBLIC;
    return ACCESS_ADMINISTER;
}

const webreq *webreq_slot(int i)
{
    return i >= 0 && i < MAX_WEBREQ_COUNT && in_use[i] ? &slots[i] : nullptr;
}
