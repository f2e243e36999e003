// The session calls beyond the generic ones.
#include "session.h"

#include "../internal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The slot a new session takes: the lowest free one (a slot without a row, or
// whose row holds no hash), else the session used longest ago, which is also
// the one most likely expired.  -1 when the store fails.
int session_slot(Store &store)
{
    int exists = table_exists(store, session_kind.table);
    if (exists <= 0)
        return exists == 0 ? 0 : -1;
    Statement used = prepare(store, "SELECT \"id\" FROM \"session\" WHERE \"id_hash\" <> '' "
                                    "ORDER BY \"last_used\", \"id\"");
    if (!used)
        return -1;
    std::vector<bool> taken(MAX_SESSION_COUNT);
    int oldest = -1, rc;
    while ((rc = sqlite3_step(used.get())) == SQLITE_ROW) {
        int id = sqlite3_column_int(used.get(), 0);
        if (id < 0 || id >= MAX_SESSION_COUNT)
            continue;
        taken[static_cast<size_t>(id)] = true;
        if (oldest < 0)
            oldest = id;
    }
    if (rc != SQLITE_DONE)
        return -1;
    auto free_slot = std::find(taken.begin(), taken.end(), false);
    return free_slot != taken.end() ? static_cast<int>(free_slot - taken.begin()) : oldest;
}

} // namespace

int add_session(std::string_view path, session_record *session)
{
    if (!session)
        return -1;
    return with_store(path, [&](Store &store) {
        Transaction transaction(store);
        if (!transaction.begun())
            return -1;
        int id = session_slot(store);
        if (id < 0 || put_record(store, session_kind, id, session) || transaction.commit())
            return -1;
        session->id = id;
        return id;
    });
}

int read_session_by_hash(std::string_view path, std::string_view hash, session_record *out)
{
    if (!out)
        return -1;
    std::memset(out, 0, sizeof *out);
    if (hash.empty())
        return -1;
    return with_store_read(path, [&](Store *store) {
        if (!store || table_exists(*store, session_kind.table) != 1)
            return -1;
        Statement select = prepare(*store, select_sql(session_kind, "WHERE \"id_hash\" = ?1 LIMIT 1"));
        if (!select || bind_text(select.get(), 1, hash) != SQLITE_OK || sqlite3_step(select.get()) != SQLITE_ROW)
            return -1;
        load_row(select.get(), session_kind, out);
        return 0;
    });
}

namespace {

// Runs one UPDATE of the session table with the values bound by bind.
template <class Bind>
int update_sessions(std::string_view path, const char *sql, Bind bind)
{
    return with_store(path, [&](Store &store) {
        // No table yet: no session to change.
        int exists = table_exists(store, session_kind.table);
        if (exists <= 0)
            return exists;
        Transaction transaction(store);
        Statement update = prepare(store, sql);
        if (!transaction.begun() || !update || bind(update.get()) || step_done(store, update.get()))
            return -1;
        return transaction.commit();
    });
}

// A free slot has no hash; its name goes too.
constexpr char FREE_SET[] = "UPDATE \"session\" SET \"id_hash\" = '', \"user_name\" = '' ";

} // namespace

int touch_session(std::string_view path, int slot, std::string_view hash, uint32_t now)
{
    return update_sessions(path, "UPDATE \"session\" SET \"last_used\" = ?3 WHERE \"id\" = ?1 AND \"id_hash\" = ?2",
                           [&](sqlite3_stmt *s) {
                               return sqlite3_bind_int(s, 1, slot) != SQLITE_OK || bind_text(s, 2, hash) != SQLITE_OK ||
                                      sqlite3_bind_int64(s, 3, now) != SQLITE_OK;
                           });
}

int end_session(std::string_view path, int slot, std::string_view hash)
{
    static const std::string sql = std::string(FREE_SET) + "WHERE \"id\" = ?1 AND \"id_hash\" = ?2";
    return update_sessions(path, sql.c_str(), [&](sqlite3_stmt *s) {
        return sqlite3_bind_int(s, 1, slot) != SQLITE_OK || bind_text(s, 2, hash) != SQLITE_OK;
    });
}

int end_user_sessions(std::string_view path, int32_t user_id)
{
    static const std::string sql = std::string(FREE_SET) + "WHERE \"user_id\" = ?1 AND \"id_hash\" <> ''";
    return update_sessions(path, sql.c_str(),
                           [&](sqlite3_stmt *s) { return sqlite3_bind_int(s, 1, user_id) != SQLITE_OK; });
}
