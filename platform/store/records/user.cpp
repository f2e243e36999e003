// The user calls beyond the generic ones.
#include "user.h"
#include "user_secret.h"

#include "../internal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Stores the user, and its secret when given, under id inside the caller's
// transaction.
int put_user(Store &store, int id, const user_record *user, const user_secret_record *secret)
{
    remember_kind(store, user_kind);
    if (put_record(store, user_kind, id, user))
        return -1;
    if (!secret)
        return 0;
    remember_kind(store, user_secret_kind);
    return put_record(store, user_secret_kind, id, secret);
}

// The lowest free slot (a slot without a row is free), or -1 when all are
// taken or the store fails.
int free_user_slot(Store &store)
{
    std::vector<bool> taken(MAX_USER_COUNT);
    int exists = table_exists(store, user_kind.table);
    if (exists < 0)
        return -1;
    if (exists) {
        Statement used = prepare(store, "SELECT \"id\" FROM \"user\" WHERE \"enable\" <> 0");
        if (!used)
            return -1;
        int rc;
        while ((rc = sqlite3_step(used.get())) == SQLITE_ROW) {
            int id = sqlite3_column_int(used.get(), 0);
            if (id >= 0 && id < MAX_USER_COUNT)
                taken[static_cast<size_t>(id)] = true;
        }
        if (rc != SQLITE_DONE)
            return -1;
    }
    auto slot = std::find(taken.begin(), taken.end(), false);
    return slot == taken.end() ? -1 : static_cast<int>(slot - taken.begin());
}

int add_user_and_secret(std::string_view path, user_record *user, user_secret_record *secret)
{
    if (!user)
        return -1;
    return with_store(path, [&](Store &store) {
        // Finding the slot and filling it in one write transaction keeps two
        // processes that add at once from taking the same slot.
        Transaction transaction(store);
        if (!transaction.begun())
            return -1;
        int id = free_user_slot(store);
        if (id < 0 || put_user(store, id, user, secret) || transaction.commit())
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
        Transaction transaction(store);
        if (!transaction.begun() || put_user(store, user->id, user, secret))
            return -1;
        return transaction.commit();
    });
}

int read_user_by_name(std::string_view path, std::string_view name, user_record *out)
{
    if (!out)
        return -1;
    std::memset(out, 0, sizeof *out);
    // A store that never had a user has no user table.
    return with_store_read(path, [&](Store *store) {
        if (!store || table_exists(*store, user_kind.table) != 1)
            return -1;
        // The whole name is compared: names that only share a beginning differ.
        Statement select = prepare(
            *store, select_sql(user_kind, "WHERE \"enable\" <> 0 AND \"name\" = ?1 ORDER BY \"id\" LIMIT 1"));
        if (!select || bind_text(select.get(), 1, name) != SQLITE_OK || sqlite3_step(select.get()) != SQLITE_ROW)
            return -1;
        load_row(select.get(), user_kind, out);
        return 0;
    });
}

int read_user_count(std::string_view path)
{
    return with_store_read(path, [&](Store *store) {
        int exists = store ? table_exists(*store, user_kind.table) : 0;
        if (exists <= 0)
            return exists;
        Statement count = prepare(*store, "SELECT count(*) FROM \"user\" WHERE \"enable\" <> 0");
        if (!count || sqlite3_step(count.get()) != SQLITE_ROW)
            return -1;
        return sqlite3_column_int(count.get(), 0);
    });
}
