// The exported environment calls.  The library keeps one loaded copy for the
// whole process, as its callers expect: load once, then get and set.
#include "bootenv.h"
#include "env_batch.h"
#include "env_flash.h"
#include "env_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <sys/file.h>
#include <vector>

namespace {

// Empty until a load succeeds; every hs_ getter and setter checks it first and fails (NULL, or -1
// with EINVAL) while it is empty.
std::unique_ptr<env_image> g_env; // the loaded copy, or none
// Set by env_load together with g_env and handed back to env_store on every write, so a store
// knows which copy the loaded data came from.
int g_env_copy = 0;               // which copy it came from

// Names that once set are never changed from Linux.
constexpr std::string_view PROTECTED_NAMES[] = {"ethaddr", "serial#"};

// Precondition: g_env is set; each caller checks it or has just loaded it successfully.
std::span<char> loaded_data()
{
    return std::span<char>(g_env->data, ENV_DATA_SIZE);
}

void report_unterminated()
{
    std::fputs("## Error: environment not terminated\n", stderr);
}

int load_environment()
{
    // Dropping the old copy first means the previous environment never survives a reload attempt.
    g_env.reset();
    return env_load(g_env, g_env_copy);
}

bool is_protected(std::string_view name)
{
    for (std::string_view p : PROTECTED_NAMES) {
        if (p == name)
            return true;
    }
    return false;
}

// Deletes name from data (refusing protected names when asked) and appends
// name=words when there are words.  0, or -1 after the message.
int edit_variable(std::span<char> data, const char *name, std::span<const std::string_view> words, bool protect)
{
    // A name that is not found skips the protection check and the removal; with words the variable
    // is then added fresh, and with no words deleting a missing name still returns 0.
    size_t start = 0;
    std::string_view value;
    env_status found = env_find(data, name, start, value);
    if (found == env_status::ok) {
        // Only fw_setenv asks for protection; hs_setenv and hs_setenv_all pass false and may
        // overwrite "ethaddr" or "serial#".
        if (protect && is_protected(name)) {
            std::fprintf(stderr, "Can't overwrite \"%s\"\n", name);
            errno = EROFS;
            return -1;
        }
        found = env_remove(data, start);
    }
    if (found == env_status::ok || found == env_status::missing)
        found = words.empty() ? env_status::ok : env_append(data, name, words);
    if (found == env_status::unterminated) {
        report_unterminated();
        errno = EINVAL;
        return -1;
    }
    // By now the old entry is already removed from data, so an append that does not fit leaves the
    // variable deleted in this buffer, as the message says.
    if (found == env_status::overflow) {
        std::fprintf(stderr, "Error: environment overflow, \"%s\" deleted\n", name);
        errno = ENOSPC;
        return -1;
    }
    return 0;
}

int store_loaded()
{
    // The in-memory edit is kept even when the write to flash fails.
    if (env_store(*g_env, g_env_copy) < 0) {
        std::fputs("Error: can't write fw_env to flash\n", stderr);
        return -1;
    }
    return 0;
}

// Edits the loaded copy and writes both copies.  The caller holds the
// exclusive lock.
int set_variable(const char *name, std::span<const std::string_view> words, bool protect)
{
    // A failed edit returns before the store, so flash keeps its old contents even if the loaded
    // copy was already altered.
    if (edit_variable(loaded_data(), name, words, protect) < 0)
        return -1;
    return store_loaded();
}

} // namespace

int env_init(void)
{
    env_lock lock;
    // The shared lock keeps a writer, which takes LOCK_EX, from changing the copies in the middle
    // of the load.
    if (env_lock_devices(lock, LOCK_SH) < 0)
        return -1;
    return load_environment();
}

int env_deinit(void)
{
    g_env.reset();
    return 0;
}

int kx_env_init(void)
{
    return env_init();
}

int kx_env_deinit(void)
{
    return env_deinit();
}

char *hs_getenv(const char *name)
{
    if (!g_env || !name)
        return nullptr;
    size_t start = 0;
    std::string_view value;
    env_status found = env_find(loaded_data(), name, start, value);
    if (found == env_status::unterminated)
        report_unterminated();
    // value points into the loaded copy, which the caller may read in place.
    return found == env_status::ok ? const_cast<char *>(value.data()) : nullptr;
}

char *kx_getenv(const char *name)
{
    return hs_getenv(name);
}

char *fw_getenv(const char *name)
{
    // Reloads on every call, so a pointer returned by an earlier get no longer points into the
    // loaded copy.
    return env_init() == 0 ? hs_getenv(name) : nullptr;
}

int hs_printenv(void)
{
    if (!g_env)
        return -1;
    size_t pos = 0;
    std::string_view text;
    int step;
    // Prints entries while env_next_text yields 1; a negative result means the data ran out before
    // its terminator.
    while ((step = env_next_text(loaded_data(), pos, text)) == 1)
        std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
    if (step < 0) {
        report_unterminated();
        return -1;
    }
    return 0;
}

int fw_printenv(int argc, char *argv[])
{
    if (env_init() < 0)
        return -1;
    if (argc <= 1)
        return hs_printenv();
    int first = 1;
    // "-n bootcmd" prints the bare value; "-n a b" (argc 4) is refused before anything prints.
    bool value_only = std::strcmp(argv[1], "-n") == 0;
    if (value_only) {
        if (argc != 3) {
            std::fputs("## Error: `-n' option requires exactly one argument\n", stderr);
            return -1;
        }
        first = 2;
    }
    int rc = 0;
    for (int i = first; i < argc; i++) {
        size_t start = 0;
        std::string_view value;
        env_status found = env_find(loaded_data(), argv[i], start, value);
        if (found == env_status::unterminated) {
            report_unterminated();
            return -1;
        }
        // A missing name does not stop the loop: "fw_printenv a x b" with x undefined prints a and
        // b, then returns -1.
        if (found == env_status::missing) {
            std::fprintf(stderr, "## Error: \"%s\" not defined\n", argv[i]);
            rc = -1;
        } else if (value_only) {
            std::printf("%.*s\n", static_cast<int>(value.size()), value.data());
        } else {
            std::printf("%s=%.*s\n", argv[i], static_cast<int>(value.size()), value.data());
        }
    }
    return rc;
}

int hs_setenv(const char *name, const char *value)
{
    if (!g_env || !name) {
        errno = EINVAL;
        return -1;
    }
    env_lock lock;
    if (env_lock_devices(lock, LOCK_EX) < 0)
        return -1;
    // A NULL value becomes one empty word, so words is never empty and this stores "name=" instead
    // of deleting.
    const std::string_view words[] = {value ? value : ""};
    return set_variable(name, words, false);
}

int fw_setenv(int argc, char *argv[])
{
    if (argc < 2) {
        errno = EINVAL;
        return -1;
    }
    env_lock lock;
    // Reloading under the exclusive lock makes the edit apply to what flash holds now, not to a
    // copy loaded earlier.
    if (env_lock_devices(lock, LOCK_EX) < 0 || load_environment() < 0)
        return -1;
    // With argc 2 the list is empty, so edit_variable only deletes the variable.
    std::vector<std::string_view> words(argv + 2, argv + argc);
    return set_variable(argv[1], words, true);
}

int hs_setenv_all(std::span<const env_setting> settings)
{
    if (!g_env) {
        errno = EINVAL;
        return -1;
    }
    env_lock lock;
    if (env_lock_devices(lock, LOCK_EX) < 0)
        return -1;
    // The edits go to a scratch copy first, so that a setting that does not
    // fit leaves the loaded environment as it was.
    std::unique_ptr<env_image> scratch(new (std::nothrow) env_image(*g_env));
    if (!scratch) {
        errno = ENOMEM;
        return -1;
    }
    std::span<char> data(scratch->data, ENV_DATA_SIZE);
    // Any failure here returns with g_env untouched, because only the scratch copy was edited.
    for (const env_setting &s : settings) {
        if (!s.name) {
            errno = EINVAL;
            return -1;
        }
        const std::string_view words[] = {s.value ? s.value : ""};
        if (edit_variable(data, s.name, words, false) < 0)
            return -1;
    }
    // The scratch copy replaces the loaded one only after every setting fit; if the store then
    // fails, the new copy stays loaded.
    g_env = std::move(scratch);
    return store_loaded();
}
