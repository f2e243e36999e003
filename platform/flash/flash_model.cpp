// A flash chip modelled in a regular file, with its geometry and bad blocks
// in "<file>.geom" and injected faults in "<file>.faults" (docs/flash.md).
//
// Both side files are read again by every operation, so a change made by a
// test, by another handle or by another process is seen at once, and the
// power-cut countdown carries across handles and opens.
#include "flash_device.h"
#include "flash_model.h"
#include "paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A "fail <name>" line selects the op whose position in OP_NAMES matches the name, so this enum
// and OP_NAMES must list the ops in the same order.
enum model_op { OP_INFO, OP_READ, OP_WRITE, OP_ERASE, OP_LOCK, OP_UNLOCK, OP_ISBAD, OP_MARKBAD, OP_COUNT };
constexpr std::string_view OP_NAMES[OP_COUNT] = {"info", "read", "write", "erase", "lock", "unlock", "isbad", "markbad"};

struct model_geometry {
    flash_info info{};
    std::vector<uint32_t> bad; // offsets inside bad blocks
};

// One "fail <op> [offset]" line. any_block is set when no offset was given, and then the rule
// matches every call of that op. Otherwise it matches only calls whose range touches the erase
// block that holds offset.
struct fail_rule {
    int op;
    bool any_block;
    uint32_t offset;
};

// countdown_line is the index in lines of the power_cut_after line, or -1 when there is none;
// store_countdown rewrites only that line and copies the rest.
struct model_faults {
    std::vector<std::string> lines; // as read, for rewriting the countdown
    int countdown_line = -1;
    unsigned long power_cut_after = 0;
    std::vector<fail_rule> fails;
    std::vector<uint32_t> lost; // blocks whose writes vanish
};

// What the checks at the start of an operation decided.
enum class gate { go, fail, cut };

// Every handle opened before the last power cut is dead.
unsigned g_power_epoch = 0;

// Words the geometry file may use for the type; any other type is read as a number and written in
// decimal by type_word.
constexpr struct {
    std::string_view word;
    uint8_t type;
} TYPE_WORDS[] = {{"nor", FLASH_NOR}, {"nand", FLASH_NAND}};

// Reads the whole file into out and returns false only when it cannot be opened; "e" in the mode
// makes the stream close-on-exec.
bool read_text(const std::string &path, std::string &out)
{
    FILE *f = std::fopen(path.c_str(), "re");
    if (!f)
        return false;
    char buf[4096];
    size_t n;
    out.clear();
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return true;
}

// Replaces the file's contents in place.  Not truncating it to zero first
// spares file systems that flush a file emptied and written again on its
// close (ext4 does): the fault file is rewritten at every operation.
bool replace_text(const std::string &path, std::string_view text)
{
    // There is no O_TRUNC, so old bytes past the new length stay until the ftruncate below cuts
    // the file to text.size().
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
              ftruncate(fd, static_cast<off_t>(text.size())) == 0;
    return close(fd) == 0 && ok;
}

// mode is passed to fopen as is; mark_bad uses "ae" to append a line.
bool write_text(const std::string &path, std::string_view text, const char *mode)
{
    FILE *f = std::fopen(path.c_str(), mode);
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// Blank lines in the middle are kept as empty strings, and a final newline adds no empty line, so
// indices match the file's lines: "a\n\nb\n" gives {"a", "", "b"}.
std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

// Splits a line into at most three blank-separated words; '#' starts a comment.
int line_words(const std::string &line, std::string_view (&words)[3])
{
    std::string_view rest(line);
    rest = rest.substr(0, rest.find('#'));
    int n = 0;
    // A fourth word and any after it are left in rest and dropped, so "fail read 0x10 x" reads as
    // three words.
    while (n < 3) {
        size_t start = rest.find_first_not_of(" \t\r");
        if (start == std::string_view::npos)
            break;
        rest = rest.substr(start);
        // On the last word find_first_of gives npos, which the min clamps to the end of rest.
        size_t end = std::min(rest.find_first_of(" \t\r"), rest.size());
        words[n++] = rest.substr(0, end);
        rest = rest.substr(end);
    }
    return n;
}

// Base 0 takes decimal, "0x" hex or leading-zero octal, and the whole word must be used: "0x20000"
// gives 131072, while "12k" and "" fail.
bool parse_number(std::string_view word, unsigned long &out)
{
    std::string text(word);
    char *end = nullptr;
    errno = 0;
    out = std::strtoul(text.c_str(), &end, 0);
    return !text.empty() && *end == '\0' && errno == 0;
}

bool parse_type(std::string_view word, uint8_t &type)
{
    for (const auto &t : TYPE_WORDS) {
        if (t.word == word) {
            type = t.type;
            return true;
        }
    }
    unsigned long n;
    // A numeric type must fit in the uint8_t field.
    if (!parse_number(word, n) || n > 255)
        return false;
    type = static_cast<uint8_t>(n);
    return true;
}

bool load_geometry(const flash_device &dev, model_geometry &geo)
{
    std::string text;
    if (!read_text(dev.path + ".geom", text))
        return false;
    // page_size defaults to 1 when the file has no page_size line, so the page divisibility check
    // below passes for any erase size.
    geo = {};
    geo.info.page_size = 1;
    for (const std::string &line : split_lines(text)) {
        std::string_view w[3];
        unsigned long n = 0;
        int count = line_words(line, w);
        if (count == 0)
            continue;
        // Every non-blank line must be exactly a key and a value; anything else makes the whole
        // file invalid.
        if (count != 2)
            return false;
        if (w[0] == "type") {
            if (!parse_type(w[1], geo.info.type))
                return false;
            continue;
        }
        // unsigned long can be wider than 32 bits, so larger values are refused before the
        // narrowing casts.
        if (!parse_number(w[1], n) || n > UINT32_MAX)
            return false;
        if (w[0] == "erase_size")
            geo.info.erase_size = static_cast<uint32_t>(n);
        else if (w[0] == "page_size")
            geo.info.page_size = static_cast<uint32_t>(n);
        else if (w[0] == "oob_size")
            geo.info.oob_size = static_cast<uint32_t>(n);
        else if (w[0] == "bad")
            geo.bad.push_back(static_cast<uint32_t>(n));
        else
            return false;
    }
    struct stat st;
    // The model file must fit in 32 bits and hold whole erase blocks, and a block must hold whole
    // pages: with erase_size 0x20000 and page_size 2048 a block is 64 pages.
    if (fstat(dev.fd, &st) < 0 || geo.info.erase_size == 0 || geo.info.page_size == 0 ||
        st.st_size > static_cast<off_t>(UINT32_MAX) || st.st_size % geo.info.erase_size != 0 ||
        geo.info.erase_size % geo.info.page_size != 0)
        return false;
    geo.info.size = static_cast<uint32_t>(st.st_size);
    return true;
}

bool load_faults(const flash_device &dev, model_faults &faults)
{
    std::string text;
    faults = {};
    // A missing fault file means no faults. An unknown or malformed line fails the whole load,
    // which model_begin turns into EIO for the operation.
    if (!read_text(dev.path + ".faults", text))
        return true; // no faults injected
    faults.lines = split_lines(text);
    for (size_t i = 0; i < faults.lines.size(); i++) {
        std::string_view w[3];
        unsigned long n = 0;
        int count = line_words(faults.lines[i], w);
        if (count == 0)
            continue;
        // With several power_cut_after lines the last one wins, and only that line is rewritten.
        if (w[0] == "power_cut_after" && count == 2 && parse_number(w[1], n)) {
            faults.countdown_line = static_cast<int>(i);
            faults.power_cut_after = n;
        } else if (w[0] == "lose" && count == 2 && parse_number(w[1], n)) {
            faults.lost.push_back(static_cast<uint32_t>(n));
        } else if (w[0] == "fail" && count >= 2) {
            auto op = std::find(std::begin(OP_NAMES), std::end(OP_NAMES), w[1]);
            if (op == std::end(OP_NAMES) || (count == 3 && !parse_number(w[2], n)))
                return false;
            // For a two-word fail line n stays 0, but any_block makes the offset unused.
            faults.fails.push_back({static_cast<int>(op - std::begin(OP_NAMES)), count == 2, static_cast<uint32_t>(n)});
        } else {
            return false;
        }
    }
    return true;
}

// Rewrites the fault file with the countdown line replaced (or dropped when
// replacement is empty).
bool store_countdown(const flash_device &dev, model_faults &faults, const std::string &replacement)
{
    std::string text;
    for (size_t i = 0; i < faults.lines.size(); i++) {
        // Lines that come out empty are dropped, both blank lines of the old file and the
        // countdown line when replacement is empty.
        const std::string &line = static_cast<int>(i) == faults.countdown_line ? replacement : faults.lines[i];
        if (!line.empty())
            text += line + "\n";
    }
    return replace_text(dev.path + ".faults", text);
}

// erase_size is never zero here, because load_geometry refuses a zero erase size before any caller
// gets a geometry.
uint32_t block_of(const model_geometry &geo, uint32_t offset)
{
    return offset / geo.info.erase_size;
}

// Whether [offset, offset + length) touches the erase block that holds mark.
bool range_touches(const model_geometry &geo, uint32_t offset, uint32_t length, uint32_t mark)
{
    uint32_t first = block_of(geo, offset);
    // The last byte of the range is offset + length - 1, and a zero length counts as the single
    // byte at offset. With erase_size 0x1000, offset 0xFF0 and length 0x20 touch blocks 0 and 1.
    uint32_t last = block_of(geo, offset + (length ? length - 1 : 0));
    return block_of(geo, mark) >= first && block_of(geo, mark) <= last;
}

bool range_has_any(const model_geometry &geo, uint32_t offset, uint32_t length, const std::vector<uint32_t> &marks)
{
    return std::any_of(marks.begin(), marks.end(), [&](uint32_t m) { return range_touches(geo, offset, length, m); });
}

bool range_inside(const model_geometry &geo, uint32_t offset, size_t length)
{
    // Compares length with the room left after offset instead of adding them, so no sum can wrap.
    // With size 0x10000 and offset 0xF000, a length of 0x1000 fits and 0x1001 does not.
    return offset <= geo.info.size && length <= geo.info.size - offset;
}

// Gives the -1 and errno result that the model ops return.
int fail_with(int err)
{
    errno = err;
    return -1;
}

// The checks every operation starts with: a dead handle, the power-cut
// countdown (each operation counts, the one that reaches zero is cut), an
// injected failure, and the geometry.
gate model_begin(flash_device &dev, model_op op, uint32_t offset, uint32_t length, model_geometry &geo,
                 model_faults &faults)
{
    // A handle from an older epoch, or a fault or geometry file that does not load, fails before
    // the countdown is touched, so such calls do not count.
    if (dev.power_epoch != g_power_epoch || !load_faults(dev, faults) || !load_geometry(dev, geo)) {
        errno = EIO;
        return gate::fail;
    }
    // Each counted call lowers the number by one, and the call that finds 0 is cut. The line is
    // then removed and the epoch raised, so this handle and every handle opened before it fail
    // from then on. With "power_cut_after 2", calls one and two run and call three is cut.
    if (faults.countdown_line >= 0) {
        if (faults.power_cut_after == 0) {
            store_countdown(dev, faults, "");
            g_power_epoch++;
            return gate::cut;
        }
        store_countdown(dev, faults, "power_cut_after " + std::to_string(faults.power_cut_after - 1));
    }
    // Fail rules are checked after the countdown, so a call that an injected failure stops still
    // counts. OP_INFO has no range, so only a rule without an offset matches it.
    for (const fail_rule &rule : faults.fails) {
        if (rule.op == op && (rule.any_block || (op != OP_INFO && range_touches(geo, offset, length, rule.offset)))) {
            errno = EIO;
            return gate::fail;
        }
    }
    return gate::go;
}

// Only NAND models refuse bad blocks and misaligned writes; NOR accepts any alignment and reports
// no block as bad.
bool is_nand(const model_geometry &geo)
{
    return geo.info.type == FLASH_NAND;
}

// Programs data at offset: bits can only go from 1 to 0.  Bytes that fall in
// a block whose writes are lost stay as they were.
bool program(flash_device &dev, const model_geometry &geo, const model_faults &faults, uint32_t offset,
             std::span<const uint8_t> data)
{
    // Reads the current cells and ANDs the new data into them, so 0xFF leaves a byte as it was and
    // programming can only clear bits: a cell of 0xF0 written with 0x3C becomes 0x30.
    std::vector<uint8_t> cells(data.size());
    if (pread(dev.fd, cells.data(), cells.size(), offset) != static_cast<ssize_t>(cells.size()))
        return false;
    for (size_t i = 0; i < cells.size(); i++) {
        // Checked byte by byte, so a write that crosses into a lost block still programs the bytes
        // outside it.
        if (!range_has_any(geo, offset + static_cast<uint32_t>(i), 1, faults.lost))
            cells[i] &= data[i];
    }
    return pwrite(dev.fd, cells.data(), cells.size(), offset) == static_cast<ssize_t>(cells.size());
}

bool fill_erased(flash_device &dev, uint32_t offset, uint32_t length)
{
    // The erased state is all bits set.
    std::vector<uint8_t> ones(length, 0xFF);
    return pwrite(dev.fd, ones.data(), ones.size(), offset) == static_cast<ssize_t>(ones.size());
}

int model_get_info(flash_device &dev, flash_info &out)
{
    model_geometry geo;
    model_faults faults;
    // Any gate other than go, a power cut included, reports EIO.
    if (model_begin(dev, OP_INFO, 0, 0, geo, faults) != gate::go)
        return fail_with(EIO);
    out = geo.info;
    return 0;
}

ssize_t model_read(flash_device &dev, uint32_t offset, std::span<uint8_t> out)
{
    model_geometry geo;
    model_faults faults;
    if (model_begin(dev, OP_READ, offset, static_cast<uint32_t>(out.size()), geo, faults) != gate::go)
        return fail_with(EIO);
    // Reads past the end are short: at or past the end they return 0, otherwise the count is
    // clipped to the bytes left. Bad blocks are not checked on reads.
    if (offset >= geo.info.size)
        return 0;
    size_t n = std::min<size_t>(out.size(), geo.info.size - offset);
    return pread(dev.fd, out.data(), n, offset);
}

ssize_t model_write(flash_device &dev, uint32_t offset, std::span<const uint8_t> data)
{
    model_geometry geo;
    model_faults faults;
    gate g = model_begin(dev, OP_WRITE, offset, static_cast<uint32_t>(data.size()), geo, faults);
    // On a failed gate errno is already set by model_begin. A cut gate still goes through the
    // checks below, so a bad argument reports EINVAL or EIO although the epoch has already been
    // raised.
    if (g == gate::fail)
        return -1;
    if (!range_inside(geo, offset, data.size()))
        return fail_with(EINVAL);
    // NAND is programmed in whole pages, so both the offset and the length must be page multiples.
    if (is_nand(geo) && (offset % geo.info.page_size || data.size() % geo.info.page_size))
        return fail_with(EINVAL);
    if (is_nand(geo) && range_has_any(geo, offset, static_cast<uint32_t>(data.size()), geo.bad))
        return fail_with(EIO);
    if (g == gate::cut) {
        // The power went while the pages were being programmed.
        program(dev, geo, faults, offset, data.first(data.size() / 2));
        return fail_with(EIO);
    }
    if (!program(dev, geo, faults, offset, data))
        return fail_with(EIO);
    return static_cast<ssize_t>(data.size());
}

int model_erase(flash_device &dev, uint32_t offset, uint32_t length)
{
    model_geometry geo;
    model_faults faults;
    gate g = model_begin(dev, OP_ERASE, offset, length, geo, faults);
    if (g == gate::fail)
        return -1;
    // An erase must cover one or more whole blocks inside the chip.
    if (length == 0 || offset % geo.info.erase_size || length % geo.info.erase_size || !range_inside(geo, offset, length))
        return fail_with(EINVAL);
    if (is_nand(geo) && range_has_any(geo, offset, length, geo.bad))
        return fail_with(EIO);
    if (g == gate::cut) {
        // The power went half way through erasing the first block.
        fill_erased(dev, offset, geo.info.erase_size / 2);
        return fail_with(EIO);
    }
    return fill_erased(dev, offset, length) ? 0 : fail_with(EIO);
}

// The model has no write protection: lock and unlock only count as operations.
int model_lock_range(flash_device &dev, model_op op, uint32_t offset, uint32_t length)
{
    model_geometry geo;
    model_faults faults;
    return model_begin(dev, op, offset, length, geo, faults) == gate::go ? 0 : fail_with(EIO);
}

int model_lock(flash_device &dev, uint32_t offset, uint32_t length)
{
    return model_lock_range(dev, OP_LOCK, offset, length);
}

int model_unlock(flash_device &dev, uint32_t offset, uint32_t length)
{
    return model_lock_range(dev, OP_UNLOCK, offset, length);
}

int model_block_is_bad(flash_device &dev, uint32_t offset)
{
    model_geometry geo;
    model_faults faults;
    // The length of 1 lets a fail rule with an offset match the block that holds this offset.
    if (model_begin(dev, OP_ISBAD, offset, 1, geo, faults) != gate::go)
        return fail_with(EIO);
    if (offset >= geo.info.size)
        return fail_with(EINVAL);
    return is_nand(geo) && range_has_any(geo, offset, 1, geo.bad) ? 1 : 0;
}

int model_mark_bad(flash_device &dev, uint32_t offset)
{
    model_geometry geo;
    model_faults faults;
    if (model_begin(dev, OP_MARKBAD, offset, 1, geo, faults) != gate::go)
        return fail_with(EIO);
    if (!is_nand(geo))
        return fail_with(EOPNOTSUPP);
    if (offset >= geo.info.size)
        return fail_with(EINVAL);
    char line[32];
    // The offset is rounded down to its block start: with erase_size 0x20000, offset 0x21234
    // appends "bad 0x20000". The next load_geometry, from any handle, sees it.
    std::snprintf(line, sizeof line, "bad 0x%x\n", offset - offset % geo.info.erase_size);
    return write_text(dev.path + ".geom", line, "ae") ? 0 : fail_with(EIO);
}

std::string type_word(uint8_t type)
{
    // The reverse of parse_type, so a created geometry file parses back to the same type.
    for (const auto &t : TYPE_WORDS) {
        if (t.type == type)
            return std::string(t.word);
    }
    return std::to_string(type);
}

} // namespace

// The entries must follow the field order of flash_ops.
const flash_ops flash_model_ops = {
    model_get_info, model_read, model_write, model_erase, model_lock, model_unlock, model_block_is_bad, model_mark_bad,
};

int flash_model_attach(flash_device &dev)
{
    model_geometry geo;
    // Binds the handle to the current power epoch, so a handle opened after a cut works. The
    // geometry is loaded here only to check it.
    dev.power_epoch = g_power_epoch;
    return load_geometry(dev, geo) ? 0 : fail_with(EINVAL);
}

int flash_model_create(const std::string &path, const flash_info &geometry)
{
    // The size must be whole erase blocks, which load_geometry later requires of the model file.
    if (geometry.erase_size == 0 || geometry.size % geometry.erase_size != 0)
        return fail_with(EINVAL);
    char text[160];
    std::snprintf(text, sizeof text, "type %s\nerase_size 0x%x\npage_size %u\noob_size %u\n",
                  type_word(geometry.type).c_str(), geometry.erase_size, geometry.page_size, geometry.oob_size);
    std::string erased(geometry.size, '\xFF');
    // Removing the old fault file lets a new model start with no injected faults and no countdown.
    unlink((path + ".faults").c_str());
    if (!replace_text(path, erased) || !replace_text(path + ".geom", text))
        return fail_with(EIO);
    return 0;
}

int flash_model_add_partition(unsigned index, std::string_view name, const flash_info &geometry)
{
    std::string node = "/dev/mtd" + std::to_string(index);
    if (flash_model_create(device_path(node), geometry) < 0)
        return -1;
    std::string table = device_path("/proc/mtd");
    std::string text;
    // When no table exists yet, it starts with a kernel-style header line.
    if (!read_text(table, text))
        text = "dev:    size   erasesize  name\n";
    char line[128];
    // Size and erase size are written as 8 hex digits and the name in quotes. An index already
    // listed gets a second line rather than a replaced one.
    std::snprintf(line, sizeof line, "mtd%u: %08x %08x \"%.*s\"\n", index, geometry.size, geometry.erase_size,
                  static_cast<int>(name.size()), name.data());
    text += line;
    // The result is not checked, since an existing folder makes mkdir fail.
    mkdir(device_path("/proc").c_str(), 0755);
    return replace_text(table, text) ? 0 : fail_with(EIO);
}
