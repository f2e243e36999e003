// Parameters: table "param", one row per key, the value as text.  A key
// with a factory value (defaults.cpp) has a row only while its value differs
// from it; reading never writes.
#include "params.h"

#include "internal.h"
#include "text.h"

#include <charconv>

namespace {

// FAILED stands for a store error: read_param's callers turn it into -1, and set_param_value
// refuses the change on it.
enum class Lookup { FOUND, MISSING, FAILED };

// The stored value of key, without its factory value.
Lookup stored_param(Store *store, std::string_view key, std::string *value)
{
    // A null store is a database not made yet, so no key has a row there.
    if (!store)
        return Lookup::MISSING;
    // The table is made by the first change that needs it, so a missing table means no row rather
    // than an error.
    int exists = table_exists(*store, "param");
    if (exists <= 0)
        return exists == 0 ? Lookup::MISSING : Lookup::FAILED;
    Statement select = prepare(*store, "SELECT \"value\" FROM \"param\" WHERE \"key\" = ?1");
    if (!select || bind_text(select.get(), 1, key) != SQLITE_OK)
        return Lookup::FAILED;
    int rc = sqlite3_step(select.get());
    if (rc == SQLITE_ROW) {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(select.get(), 0));
        // A NULL column reads as an empty value, and the byte count keeps any zero bytes inside
        // the text.
        value->assign(text ? text : "", text ? static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)) : 0);
        return Lookup::FOUND;
    }
    return rc == SQLITE_DONE ? Lookup::MISSING : Lookup::FAILED;
}

// The value of key: stored, else its factory value.
Lookup read_param(std::string_view path, std::string_view key, std::string *value)
{
    Lookup result = Lookup::FAILED;
    bool saved = false;
    // The read image answers without SQLite when it can, and saved false there means the same as
    // no row.
    if (image_read_param(path, key, value, &saved) == ImageAnswer::ANSWERED)
        result = saved ? Lookup::FOUND : Lookup::MISSING;
    else
        with_store_read(path, [&](Store *store) {
            result = stored_param(store, key, value);
            return result == Lookup::FAILED ? -1 : 0;
        });
    // Only a missing row falls back to the factory value, so a FAILED read stays FAILED even for a
    // key that has one.
    if (result == Lookup::MISSING)
        if (const char *factory = factory_param(path, key)) {
            value->assign(factory);
            result = Lookup::FOUND;
        }
    return result;
}

int run_bound(Store &store, const char *sql, std::string_view key, const std::string_view *value)
{
    Statement statement = prepare(store, sql);
    // Index 2 is bound only when value is given, so the single-parameter DELETE passes nullptr.
    if (!statement || bind_text(statement.get(), 1, key) != SQLITE_OK ||
        (value && bind_text(statement.get(), 2, *value) != SQLITE_OK))
        return -1;
    return step_done(store, statement.get());
}

} // namespace

int get_param_int(std::string_view path, std::string_view key, int def)
{
    std::string text;
    if (read_param(path, key, &text) != Lookup::FOUND)
        return def;
    int value;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only text that is wholly a decimal int counts: "12" gives 12, while "12x" or an out-of-range
    // "99999999999" gives def.
    return error == std::errc() && end == text.data() + text.size() ? value : def;
}

int get_param_value(std::string_view path, std::string_view key, char *buf, size_t size, const char *def)
{
    if (!buf || size == 0)
        return -1;
    std::string text;
    // Returns 0 when a stored or factory value was found, and -1 when def was copied instead, a
    // failed read included.
    if (read_param(path, key, &text) == Lookup::FOUND) {
        copy_text(buf, size, text);
        return 0;
    }
    copy_text(buf, size, def ? def : "");
    return -1;
}

int set_param_int(std::string_view path, std::string_view key, int value)
{
    // Kept as decimal text, like every value, so the column reads the same in the shell.
    std::string text = std::to_string(value);
    return set_param_value(path, key, text);
}

int set_param_value(std::string_view path, std::string_view key, std::string_view value)
{
    return with_store(path, [&](Store &store) {
        Transaction transaction(store);
        if (!transaction.begun())
            return -1;
        std::string stored;
        Lookup found = stored_param(&store, key, &stored);
        if (found == Lookup::FAILED)
            return -1;
        const char *factory = factory_param(path, key);
        int rc = 0;
        // Setting a key back to its factory value deletes its row, which keeps the rule that rows
        // exist only for differing values; a key with no factory value keeps its row whatever it
        // holds.
        if (factory && value == factory) {
            if (found == Lookup::FOUND)
                rc = run_bound(store, "DELETE FROM \"param\" WHERE \"key\" = ?1", key, nullptr);
        } else if (found == Lookup::MISSING || stored != value) {
            // The || skips the insert when the table cannot be made, and rc becomes 1.
            rc = ensure_param_table(store) ||
                 run_bound(store, "INSERT OR REPLACE INTO \"param\" (\"key\", \"value\") VALUES (?1, ?2)", key,
                           &value);
        }
        // Every failure returns before commit, so the Transaction destructor rolls the change
        // back.
        return rc ? -1 : transaction.commit();
    });
}

int check_param_key(std::string_view path, std::string_view key)
{
    std::string ignored;
    // Returns 0 for a key with a stored or factory value, 1 for a key with neither, and -1 when
    // the store failed.
    switch (read_param(path, key, &ignored)) {
    case Lookup::FOUND:
        return 0;
    case Lookup::MISSING:
        return 1;
    case Lookup::FAILED:
        break;
    }
    return -1;
}

int add_param_value(std::string_view path, std::string_view key, std::string_view value)
{
    return set_param_value(path, key, value);
}
