// "/vb.htm": named factory commands for production and OEM customisation.
// The device identity is read and written only through the platform tool
// `kxchip_update`, run by name without a shell.
#include "admin.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "command.h"
#include "messaging.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "wire/admin.h"

namespace {

enum {
    MAX_ARGUMENT = 64,  // no name or value character may lie beyond it
    PAIR_SCAN = 255,    // the '=' that count pairs are looked for this far
    VALUE_ROOM = 64,
    TOOL_OUTPUT_ROOM = 1024,
    VERSION_ROOM = 256,
};
constexpr size_t IDENTITY_LEN = 32;
constexpr char READ_MARK[] = "Read old:";

// The first answer of a request carries the header; later ones follow it.
bool header_sent = false;

void answer(const char *text)
{
    cgi_output(header_sent ? 2 : 0, text);
    header_sent = true;
}

// The identity as the tool reads it: "" when it cannot.
std::string read_identity()
{
    char out[TOOL_OUTPUT_ROOM];
    const char *argv[] = {"kxchip_update", "-r", "32", nullptr};
    if (run_argv_output(argv, out, sizeof out) != 0)
        return "";
    const char *mark = std::strstr(out, READ_MARK);
    if (!mark)
        return "";
    std::string_view rest(mark + sizeof READ_MARK - 1);
    return std::string(rest.substr(0, std::min(rest.find_first_of("\r\n"), IDENTITY_LEN)));
}

bool valid_identity(std::string_view identity)
{
    if (identity.size() != IDENTITY_LEN)
        return false;
    for (char c : identity)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Stores the identity: exactly 32 letters and digits, as one argument.
bool write_identity(const std::string &identity)
{
    const char *argv[] = {"kxchip_update", identity.c_str(), nullptr};
    return valid_identity(identity) && run_argv(argv) == 0;
}

// An identity field: the selector that names it, where it lies and how many
// characters a value may give after the selector.
struct identity_field {
    char selector;
    size_t chip_at, chip_width;   // "chipupdate": the characters after the selector
    size_t model_at, model_width; // "modelupdate": selector included, padded with '0'
};
constexpr identity_field IDENTITY_FIELDS[] = {
    {'N', 3, 6, 2, 7},
    {'H', 9, 2, 9, 3},
    {'E', 12, 7, 12, 8},
    {'S', 20, 11, 20, 12},
};

const identity_field *field_of(char selector)
{
    for (const identity_field &f : IDENTITY_FIELDS)
        if (f.selector == selector)
            return &f;
    return nullptr;
}

// The current identity, or 32 characters that no valid identity holds, so
// that a field written over an unreadable identity is refused.
std::string identity_to_change()
{
    std::string identity = read_identity();
    return identity.size() == IDENTITY_LEN ? identity : std::string(IDENTITY_LEN, '\0');
}

void chip_update(const std::string &given)
{
    std::string value = given;
    std::string identity = identity_to_change();
    if (value.size() >= 21 && value.size() < IDENTITY_LEN)
        value.append(IDENTITY_LEN - value.size(), '0');
    const identity_field *f = value.empty() ? nullptr : field_of(value[0]);
    bool ok = !value.empty() && value.size() <= IDENTITY_LEN;
    if (ok && value.compare(0, 3, "KXN") == 0)
        identity = value;
    else if (ok && f && value.size() >= 1 + f->chip_width)
        identity.replace(f->chip_at, f->chip_width, value, 1, f->chip_width);
    else
        ok = false;
    answer(ok && write_identity(identity) ? "OK chipupdate" : "NG chipupdate");
}

void model_update(const std::string &given)
{
    std::string value = given;
    std::string identity = identity_to_change();
    const identity_field *f = value.empty() ? nullptr : field_of(value[0]);
    bool ok = f && value.size() <= f->model_width;
    if (ok) {
        value.append(f->model_width - value.size(), '0');
        identity.replace(f->model_at, f->model_width, value);
    }
    answer(ok && write_identity(identity) ? "OK modelupdate" : "NG modelupdate");
}

void read_chip_info(const std::string &value)
{
    if (value != "chipinfo") {
        answer("Param ERROR");
        return;
    }
    std::string identity = read_identity();
    answer(identity.empty() ? "ERROR" : ("OK chipinfo=" + identity + "\r\n").c_str());
}

void set_language(const std::string &value)
{
    int32_t language = static_cast<int32_t>(std::atoi(value.c_str()));
    daemon_notify(admin_reply, MSG_SET_LANGUAGE, language);
    answer("OK");
}

// A parameter that the pages do not otherwise set: made when missing.
void store_flag(const char *key, const std::string &value)
{
    if (check_param_key(PATH_CONFIG_DB, key) == 1)
        add_param_value(PATH_CONFIG_DB, key, value);
    else
        set_param_value(PATH_CONFIG_DB, key, value);
    answer("OK");
}

void soft_version()
{
    char version[VERSION_ROOM];
    get_param_value(PATH_CONFIG_DB, "software_version", version, sizeof version, "7x.7.0.9");
    answer(version);
}

void oem_clean()
{
    oem_restore_defaults();
    answer("OK");
}

struct factory_command {
    const char *name;
    void (*run)(const std::string &value);
};

constexpr factory_command COMMANDS[] = {
    {"setlang", set_language},
    {"setdefault", [](const std::string &) {}},
    {"decode", [](const std::string &v) { store_flag("decode", v); }},
    {"hotplug", [](const std::string &v) { store_flag("hdmihotplug", v); }},
    {"oemclean", [](const std::string &) { oem_clean(); }},
    {"paratest", read_chip_info},
    {"chipupdate", chip_update},
    {"modelupdate", model_update},
    {"softversion", [](const std::string &) { soft_version(); }},
};

// Arguments that are a command on their own, run with the value "1".
constexpr const char *BARE_WORDS[] = {"oemclean", "orvel", "debug", "softversion"};

const factory_command *find_command(std::string_view name)
{
    for (const factory_command &c : COMMANDS)
        if (name == c.name)
            return &c;
    return nullptr;
}

// Runs one pair; false when its name is no command ("ERROR" printed).
bool run_pair(std::string_view name, std::string_view value)
{
    const factory_command *command = find_command(name);
    if (!command) {
        answer("ERROR");
        return false;
    }
    command->run(std::string(value.substr(0, VALUE_ROOM - 1)));
    return true;
}

} // namespace

void on_factory_command(const char *arg)
{
    std::string_view text = arg ? arg : "";
    if (text.empty()) {
        answer("ERROR");
        return;
    }
    for (const char *word : BARE_WORDS)
        if (text == word) {
            run_pair(word, "1");
            return;
        }
    std::string_view scanned = text.substr(0, PAIR_SCAN);
    size_t pairs = static_cast<size_t>(std::count(scanned.begin(), scanned.end(), '='));
    if (pairs == 0 || text.size() > MAX_ARGUMENT) {
        answer("PARAM ERROR");
        return;
    }
    // A name runs to the next '=', its value to the next '&'.
    size_t at = 0;
    for (size_t i = 0; i < pairs; ++i) {
        size_t eq = text.find('=', at);
        if (eq == std::string_view::npos)
            break;
        size_t amp = std::min(text.find('&', eq + 1), text.size());
        if (!run_pair(text.substr(at, eq - at), text.substr(eq + 1, amp - eq - 1)))
            return;
        at = amp + 1;
        if (at > text.size())
            break;
    }
}
