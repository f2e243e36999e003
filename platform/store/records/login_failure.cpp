// The counters of refused logins.
#include "login_failure.h"

#include "../internal.h"

#include <cstring>

int read_login_failure_by_name(std::string_view path, std::string_view name, login_failure_record *out)
{
    if (!out)
        return -1;
    std::memset(out, 0, sizeof *out);
    return with_store(path, [&](Store &store) {
        if (ensure_kind(store, login_failure_kind))
            return -1;
        Statement select =
            prepare(store, select_sql(login_failure_kind, "WHERE \"user_name\" = ?1 AND \"failures\" > 0 LIMIT 1"));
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
        if (ensure_kind(store, login_failure_kind))
            return -1;
        Transaction transaction(store);
        // The name's own counter first, then free slots, then the least recent.
        Statement slot = prepare(store, select_sql(login_failure_kind,
                                                   "ORDER BY \"failures\" = 0 OR \"user_name\" <> ?1, "
                                                   "\"failures\" <> 0, \"last_failure\", \"id\" LIMIT 1"));
        if (!transaction.begun() || !slot || bind_text(slot.get(), 1, name) != SQLITE_OK ||
            sqlite3_step(slot.get()) != SQLITE_ROW)
            return -1;
        login_failure_record counter;
        load_row(slot.get(), login_failure_kind, &counter);
        slot.reset();
        const bool counting = counter.failures > 0 && name == std::string_view(counter.user_name) &&
                              now - counter.last_failure < window_seconds;
        counter.failures = counting ? counter.failures + 1 : 1;
        counter.last_failure = now;
        std::memset(counter.user_name, 0, sizeof counter.user_name);
        std::memcpy(counter.user_name, name.data(), name.size());
        Statement insert = prepare_insert(store, login_failure_kind, "INSERT OR REPLACE");
        if (counter.id < 0 || counter.id >= MAX_LOGIN_FAILURE_COUNT || !insert ||
            insert_row(store, insert.get(), login_failure_kind, counter.id, &counter) || transaction.commit())
            return -1;
        *out = counter;
        return 0;
    });
}

int clear_login_failure(std::string_view path, std::string_view name)
{
    return with_store(path, [&](Store &store) {
        if (ensure_kind(store, login_failure_kind))
            return -1;
        Transaction transaction(store);
        Statement update = prepare(store, "UPDATE \"login_failure\" SET \"user_name\" = '', \"failures\" = 0, "
                                          "\"last_failure\" = 0 WHERE \"user_name\" = ?1");
        if (!transaction.begun() || !update || bind_text(update.get(), 1, name) != SQLITE_OK ||
            step_done(store, update.get()))
            return -1;
        return transaction.commit();
    });
}
