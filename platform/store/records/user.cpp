// The user calls beyond the generic ones.
#include "user.h"
#include "user_secret.h"

#include "../internal.h"

#include <cstring>

namespace {

// Stores the user, and its secret when given, under id inside the caller's
// transaction.
int insert_user(Store &store, int id, const user_record *user, const user_secret_record *secret)
{
    Statement insert = prepare_insert(store, user_kind, "INSERT OR REPLACE");
    if (!insert || insert_row(store, insert.get(), user_kind, id, user))
        return -1;
    if (!secret)
        return 0;
    Statement insert_secret = prepare_insert(store, user_secret_kind, "INSERT OR REPLACE");
    return !insert_secret || insert_row(store, insert_secret.get(), user_secret_kind, id, secret) ? -1 : 0;
}

int add_user_and_secret(std::string_view path, user_record *user, user_secret_record *secret)
{
    if (!user)
        return -1;
    return with_store(path, [&](Store &store) {
        if (ensure_kind(store, user_kind) || (secret && ensure_kind(store, user_secret_kind)))
            return -1;
        // Finding the slot and filling it in one write transaction keeps two
        // processes that add at once from taking the same slot.
        Transaction transaction(store);
        Statement free_slot =
            prepare(store, "SELECT \"id\" FROM \"user\" WHERE \"enable\" = 0 ORDER BY \"id\" LIMIT 1");
        if (!transaction.begun() || !free_slot || sqlite3_step(free_slot.get()) != SQLITE_ROW)
            return -1;
        int id = sqlite3_column_int(free_slot.get(), 0);
        free_slot.reset();
        if (id < 0 || id >= MAX_USER_COUNT || insert_user(store, id, user, secret) || transaction.commit())
            return -1;
        user->id = id;
        if (secret)
            secret->id = id;
        return id;
    });
}

} // namespace

int add_user(std::string_view path, user_record *user)
{
    return add_user_and_secret(path, user, nullptr);
}

int add_user_with_secret(std::string_view path, user_record *user, user_secret_record *secret)
{
    return secret ? add_user_and_secret(path, user, secret) : -1;
}

int write_user_with_secret(std::string_view path, const user_record *user, const user_secret_record *secret)
{
    if (!user || !secret || user->id < 0 || user->id >= MAX_USER_COUNT)
        return -1;
    return with_store(path, [&](Store &store) {
        if (ensure_kind(store, user_kind) || ensure_kind(store, user_secret_kind))
            return -1;
        Transaction transaction(store);
        if (!transaction.begun() || insert_user(store, user->id, user, secret))
            return -1;
        return transaction.commit();
    });
}

int read_user_by_name(std::string_view path, std::string_view name, user_record *out)
{
    if (!out)
        return -1;
    std::memset(out, 0, sizeof *out);
    return with_store(path, [&](Store &store) {
        if (ensure_kind(store, user_kind))
            return -1;
        // The whole name is compared: names that only share a beginning differ.
        Statement select = prepare(
            store, select_sql(user_kind, "WHERE \"enable\" <> 0 AND \"name\" = ?1 ORDER BY \"id\" LIMIT 1"));
        if (!select || bind_text(select.get(), 1, name) != SQLITE_OK || sqlite3_step(select.get()) != SQLITE_ROW)
            return -1;
        load_row(select.get(), user_kind, out);
        return 0;
    });
}

int read_user_count(std::string_view path)
{
    return with_store(path, [&](Store &store) {
        if (ensure_kind(store, user_kind))
            return -1;
        Statement count = prepare(store, "SELECT count(*) FROM \"user\" WHERE \"enable\" <> 0");
        if (!count || sqlite3_step(count.get()) != SQLITE_ROW)
            return -1;
        return sqlite3_column_int(count.get(), 0);
    });
}
