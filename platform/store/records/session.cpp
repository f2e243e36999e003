// The session calls beyond the generic ones.
#include "session.h"

#include "../internal.h"

#include <cstring>
#include <string>

int add_session(std::string_view path, session_record *session)
{
    if (!session)
        return -1;
    return with_store(path, [&](Store &store) {
        if (ensure_kind(store, session_kind))
            return -1;
        // Free slots sort first, then the sessions used longest ago, which
        // are also the ones most likely expired.
        Transaction transaction(store);
        Statement slot = prepare(store, "SELECT \"id\" FROM \"session\" ORDER BY \"id_hash\" <> '', \"last_used\", "
                                        "\"id\" LIMIT 1");
        if (!transaction.begun() || !slot || sqlite3_step(slot.get()) != SQLITE_ROW)
            return -1;
        int id = sqlite3_column_int(slot.get(), 0);
        slot.reset();
        Statement insert = prepare_insert(store, session_kind, "INSERT OR REPLACE");
        if (id < 0 || id >= MAX_SESSION_COUNT || !insert ||
            insert_row(store, insert.get(), session_kind, id, session) || transaction.commit())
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
    return with_store(path, [&](Store &store) {
        if (ensure_kind(store, session_kind))
            return -1;
        Statement select = prepare(store, select_sql(session_kind, "WHERE \"id_hash\" = ?1 LIMIT 1"));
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
        if (ensure_kind(store, session_kind))
            return -1;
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
