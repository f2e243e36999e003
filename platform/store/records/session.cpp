// The session calls beyond the generic ones.
#include "session.h"

#include "../internal.h"

#include <cstring>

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
        if (id < 0 || id >= MAX_SESSION_COUNT || !insert || insert_row(store, insert.get(), session_kind, id, session) ||
            transaction.commit())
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
