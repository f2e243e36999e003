// Parameters: table "param", one row per key, the value as text.
#include "params.h"

#include "internal.h"
#include "text.h"

#include <charconv>

namespace {

enum class Lookup { FOUND, MISSING, FAILED };

Lookup read_param(std::string_view path, std::string_view key, std::string *value)
{
    Lookup result = Lookup::FAILED;
    with_store(path, [&](Store &store) {
        Statement select = prepare(store, "SELECT \"value\" FROM \"param\" WHERE \"key\" = ?1");
        if (!select || bind_text(select.get(), 1, key) != SQLITE_OK)
            return -1;
        int rc = sqlite3_step(select.get());
        if (rc == SQLITE_ROW) {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(select.get(), 0));
            value->assign(text ? text : "", text ? static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)) : 0);
            result = Lookup::FOUND;
        } else if (rc == SQLITE_DONE) {
            result = Lookup::MISSING;
        }
        return 0;
    });
    return result;
}

} // namespace

int create_params(Store &store, std::span<const ParamDefault> params)
{
    if (run_sql(store, "CREATE TABLE IF NOT EXISTS \"param\" (\"key\" TEXT PRIMARY KEY NOT NULL, "
                       "\"value\" TEXT NOT NULL DEFAULT '')"))
        return -1;
    // A key the device already has keeps its value.
    Statement insert = prepare(store, "INSERT OR IGNORE INTO \"param\" (\"key\", \"value\") VALUES (?1, ?2)");
    if (!insert)
        return -1;
    for (const ParamDefault &param : params)
        if (sqlite3_bind_text(insert.get(), 1, param.key, -1, SQLITE_STATIC) != SQLITE_OK ||
            sqlite3_bind_text(insert.get(), 2, param.value, -1, SQLITE_STATIC) != SQLITE_OK ||
            step_done(store, insert.get()))
            return -1;
    return 0;
}

int get_param_int(std::string_view path, std::string_view key, int def)
{
    std::string text;
    if (read_param(path, key, &text) != Lookup::FOUND)
        return def;
    int value;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : def;
}

int get_param_value(std::string_view path, std::string_view key, char *buf, size_t size, const char *def)
{
    if (!buf || size == 0)
        return -1;
    std::string text;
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
        Statement upsert = prepare(store, "INSERT OR REPLACE INTO \"param\" (\"key\", \"value\") VALUES (?1, ?2)");
        if (!transaction.begun() || !upsert || bind_text(upsert.get(), 1, key) != SQLITE_OK ||
            bind_text(upsert.get(), 2, value) != SQLITE_OK || step_done(store, upsert.get()))
            return -1;
        return transaction.commit();
    });
}

int check_param_key(std::string_view path, std::string_view key)
{
    std::string ignored;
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
