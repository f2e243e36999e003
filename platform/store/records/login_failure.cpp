// The counters of refused logins.  Only counting names have a row: a free
// slot is a slot without one.
#include "login_failure.h"

#include "../internal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The slot of name's counter, loaded into *counter; else the lowest free
// slot, else the slot of the least recent refusal, with *counter cleared.
// -1 when the store fails.
int failure_slot(Store &store, std::string_view name, login_failure_record *counter)
{
    std::memset(counter, 0, sizeof *counter);
    int exists = table_exists(store, login_failure_kind.table);
    // With no table there are no counters: slot 0 with a zeroed counter, and no failure.
    if (exists <= 0)
        return exists == 0 ? 0 : -1;
    // user_name <> ?1 is 0 for name's own row, so that row sorts first; the rest follow from the
    // least recent refusal, so the first other row seen is the oldest.
    Statement counting = prepare(store, select_sql(login_failure_kind, "WHERE \"failures\" > 0 "
                                                                       "ORDER BY \"user_name\" <> ?1, "
                                                                       "\"last_failure\", \"id\""));
    if (!counting || bind_text(counting.get(), 1, name) != SQLITE_OK)
        return -1;
    std::vector<bool> taken(MAX_LOGIN_FAILURE_COUNT);
    int oldest = -1, rc;
    while ((rc = sqlite3_step(counting.get())) == SQLITE_ROW) {
        login_failure_record row;
        load_row(counting.get(), login_failure_kind, &row);
        // Out-of-range ids neither mark a slot taken nor become the oldest.
        if (row.id < 0 || row.id >= MAX_LOGIN_FAILURE_COUNT)
            continue;
        // Since name's row sorts first, it can only match before any other row has set oldest.
        if (oldest < 0 && name == std::string_view(row.user_name)) {
            *counter = row;
            return row.id;
        }
        taken[static_cast<size_t>(row.id)] = true;
        if (oldest < 0)
            oldest = row.id;
    }
    if (rc != SQLITE_DONE)
        return -1;
    auto free_slot = std::find(taken.begin(), taken.end(), false);
    // When every slot is taken, the slot of the least recent refusal is reused, with the cleared
    // counter.
    return free_slot != taken.end() ? static_cast<int>(free_slot - taken.begin()) : oldest;
}

} // namespace

int read_login_failure_by_name(std::string_view path, std::string_view name, login_failure_record *out)
{
    if (!out)
        return -1;
    std::memset(out, 0, sizeof *out);
    return with_store_read(path, [&](Store *store) {
        // A name without a counting row also yields -1, with *out left zeroed.
        if (!store || table_exists(*store, login_failure_kind.table) != 1)
            return -1;
        Statement select =
            prepare(*store, select_sql(login_failure_kind, "WHERE \"user_name\" = ?1 AND \"failures\" > 0 LIMIT 1"));
        if (!select || bind_text(select.get(), 1, name) != SQLITE_OK || sqlite3_step(select.get()) != SQLITE_ROW)
            return -1;
        load_row(select.get(), login_failure_kind, out);
        return 0;
    });
}

int add_login_failure(std::string_view path, std::string_view name, uint32_t now, uint32_t window_seconds,
                      login_failure_record *out)
{
    if (!out || name.size() >= sizeof out->user_name)
        return -1;
    return with_store(path, [&](Store &store) {
        Transaction transaction(store);
        if (!transaction.begun())
            return -1;
        login_failure_record counter;
        const int slot = failure_slot(store, name, &counter);
        if (slot < 0)
            return -1;
        // The difference is unsigned: last_failure 100, now 160, window 300 gives 60 < 300, so
        // failures rises by one; a gap of 300 or more restarts the count at 1.
        const bool counting = counter.failures > 0 && now - counter.last_failure < window_seconds;
        counter.id = slot;
        counter.failures = counting ? counter.failures + 1 : 1;
        counter.last_failure = now;
        // Clearing the field first leaves a NUL after the name, which the size check on entry
        // keeps shorter than the field.
        std::memset(counter.user_name, 0, sizeof counter.user_name);
        std::memcpy(counter.user_name, name.data(), name.size());
        // *out is filled only after both the write and the commit succeed.
        if (put_record(store, login_failure_kind, slot, &counter) || transaction.commit())
            return -1;
        *out = counter;
        return 0;
    });
}

int clear_login_failure(std::string_view path, std::string_view name)
{
    return with_store(path, [&](Store &store) {
        int exists = table_exists(store, login_failure_kind.table);
        // A missing table gives 0, since there is nothing to clear.
        if (exists <= 0)
            return exists;
        // Removes every row of name, whatever its failure count.
        Statement erase = prepare(store, "DELETE FROM \"login_failure\" WHERE \"user_name\" = ?1");
        if (!erase || bind_text(erase.get(), 1, name) != SQLITE_OK)
            return -1;
        return step_done(store, erase.get());
    });
}
