#include "registry.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "output.h"

static webreq slots[MAX_WEBREQ_COUNT];
static uint8_t in_use[MAX_WEBREQ_COUNT];
static int32_t used_count;

// Where tables went when they were registered, when their bindings took
// consecutive slots: each module registers its table at start and removes
// it at exit, and the removal then clears those slots (after checking they
// still hold the table's paths) instead of searching every slot.  That is
// the whole removal only while no path is bound twice (removal takes every
// binding of each path), which is checked once, at the first removal after
// a registration.
struct placement {
    const webreq *table;
    int count;
    int first;
};
static placement placements[32];
static int placement_count;
static int paths_distinct = -1; // 1 or 0 when known, -1 after a registration

namespace {

// A path as one number: its characters up to the NUL, one byte each, the
// first one highest.  Two paths are equal texts exactly when their numbers
// are equal, and the numbers sort as the texts do.  Every bound path is
// numbered at each exit, so the eight bytes are taken at once and what
// follows the NUL is masked off.
uint64_t path_number(const char (&path)[8])
{
    uint64_t n;
    static_assert(sizeof n == sizeof path);
    std::memcpy(&n, path, sizeof n);
    if constexpr (std::endian::native == std::endian::little)
        n = __builtin_bswap64(n);
    // The high bit of each byte that is zero, and of no other (adding 0x7F to
    // seven bits carries into the eighth only, never into the next byte).
    constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t zero = ~(((n & LOW7) + LOW7) | n | LOW7);
    if (zero == 0)
        return n;
    const int length = std::countl_zero(zero) / 8;
    return length == 0 ? 0 : n & ~(~uint64_t{0} >> (8 * length));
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
    // Read before any slot is written, so that the request path's order puts
    // the count on a page already written: a fresh page read first maps the
    // zero page, and its first write then faults a second time.
    const bool placeable = placement_count < static_cast<int>(std::size(placements));
    // The fit was checked above, so a free slot is there.  Each module's
    // table is registered after the others: found at once, not slot by slot.
    const int first = static_cast<int>(static_cast<const uint8_t *>(std::memchr(in_use, 0, MAX_WEBREQ_COUNT)) - in_use);
    bool consecutive = true;
    for (int i = 0, next = first; i < count; i++, next++) {
        while (in_use[next])
            next++;
        consecutive = consecutive && next == first + i;
        std::memcpy(&slots[next], &table[i], sizeof slots[next]);
        in_use[next] = 1;
    }
    used_count += count;
    if (consecutive && placeable)
        placements[placement_count++] = {table, count, first};
    paths_distinct = -1;
    return 0;
}

static void clear_slot(int s)
{
    std::memset(&slots[s], 0, sizeof slots[s]);
    in_use[s] = 0;
    used_count--;
}

// Whether no path is bound twice: each slot's number goes into a small
// open-addressed set (sorting the numbers cost more than the removal saves).
static bool bound_paths_distinct()
{
    if (paths_distinct >= 0)
        return paths_distinct == 1;
    constexpr size_t SET_SIZE = 1024; // above twice MAX_WEBREQ_COUNT: short probes
    static_assert(SET_SIZE >= 2 * MAX_WEBREQ_COUNT && (SET_SIZE & (SET_SIZE - 1)) == 0);
    uint64_t set[SET_SIZE] = {}; // 0: an empty place (the empty path is counted apart)
    bool empty_path = false;
    paths_distinct = 1;
    for (int s = 0; s < MAX_WEBREQ_COUNT && paths_distinct; s++) {
        if (!in_use[s])
            continue;
        const uint64_t n = path_number(slots[s].path);
        if (n == 0) {
            paths_distinct = !empty_path;
            empty_path = true;
            continue;
        }
        size_t at = static_cast<size_t>((n * 0x9E3779B97F4A7C15u) >> 54) & (SET_SIZE - 1);
        while (set[at] != 0 && set[at] != n)
            at = (at + 1) & (SET_SIZE - 1);
        paths_distinct = set[at] != n;
        set[at] = n;
    }
    return paths_distinct == 1;
}

// Removes table from where its registration put it: 1 when its slots still
// held its paths there, no other slot holds one of them, and they are
// cleared; 0 when that is not known.
static int remove_placed(const webreq *table, int count)
{
    for (int p = 0; p < placement_count; p++) {
        const placement where = placements[p];
        if (where.table != table || where.count != count)
            continue;
        placements[p] = placements[--placement_count];
        if (!bound_paths_distinct())
            return 0;
        // The very bytes its registration copied there; a slot that holds
        // anything else sends the removal the long way.
        for (int i = 0; i < count; i++) {
            const int s = where.first + i;
            if (!in_use[s] || std::memcmp(slots[s].path, table[i].path, sizeof slots[s].path) != 0)
                return 0;
        }
        const size_t first = static_cast<size_t>(where.first), n = static_cast<size_t>(count);
        std::memset(&slots[first], 0, n * sizeof slots[0]);
        std::memset(&in_use[first], 0, n * sizeof in_use[0]);
        used_count -= count;
        return 1;
    }
    return 0;
}

int webreq_unregister(const webreq *table, int count)
{
    if (!table || count < 1)
        return -1;
    if (remove_placed(table, count))
        return 0;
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
        if (!in_use[s])
            continue;
        const uint64_t n = path_number(slots[s].path);
        if (n >= lowest && n <= highest && std::binary_search(paths.begin(), paths.end(), n))
            clear_slot(s);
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
