// Connections: one per database path and process, opened at the first call
// that needs it (a request that never touches the store never opens it) and
// kept until the process ends.  A read never makes the database: where the
// file does not exist, everything reads as its factory value.
#include "internal.h"
#include "paths.h"
#include "store.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// A writer waits this long for another process's write to end rather than
// fail; CGI runs come in bursts and the flash may be slow.
constexpr int BUSY_TIMEOUT_MS = 30000;

std::vector<std::unique_ptr<Store>> &open_stores()
{
    static std::vector<std::unique_ptr<Store>> stores;
    return stores;
}

void report(Store &store, const std::string &sql)
{
    std::fprintf(stderr, "store %s: %s: %s\n", store.path.c_str(), sqlite3_errmsg(store.db.get()), sql.c_str());
}

// WAL lets readers go on while one process writes; the mode is kept in the
// file.  Switching a fresh file needs it to itself for a moment, and SQLite
// then reports a busy file at once instead of calling the busy handler, so
// processes that open a fresh file together take turns here.
int use_wal(Store &store)
{
    constexpr int RETRY_MS = 10;
    for (int waited = 0;; waited += RETRY_MS) {
        Statement mode = prepare(store, "PRAGMA journal_mode=WAL");
        if (!mode)
            return -1;
        int rc = sqlite3_step(mode.get());
        if (rc == SQLITE_ROW)
            return 0;
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= BUSY_TIMEOUT_MS) {
            report(store, "PRAGMA journal_mode=WAL");
            return -1;
        }
        mode.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(RETRY_MS));
    }
}

} // namespace

Store::~Store()
{
    // SQLite connections must not cross fork(): a child leaves its parent's
    // handle untouched (closing it could disturb the parent's locks and WAL)
    // and opens its own.
    if (owner != getpid())
        (void)db.release();
}

std::recursive_mutex &store_mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

namespace {

Store *find_store(std::string_view path)
{
    auto &stores = open_stores();
    pid_t pid = getpid();
    std::erase_if(stores, [pid](const std::unique_ptr<Store> &s) { return s->owner != pid; });
    for (auto &s : stores)
        if (s->path == path)
            return s.get();
    return nullptr;
}

Store *open_file(std::string_view path, Open how, bool *absent)
{
    std::string file = device_path(path);
    int flags = SQLITE_OPEN_READWRITE;
    if (how == Open::CREATE) {
        // A folder that cannot be made, or a private one that is not
        // private, is not opened through.
        if (make_parent_folders(file)) {
            std::fprintf(stderr, "store %s: cannot make or use its folder\n", file.c_str());
            return nullptr;
        }
        flags |= SQLITE_OPEN_CREATE;
    } else if (access(file.c_str(), F_OK) != 0) {
        if (absent)
            *absent = errno == ENOENT;
        return nullptr;
    }
    auto store = std::make_unique<Store>();
    store->path = path;
    store->owner = getpid();
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    store->db.reset(db); // a failed open still returns a handle to close
    if (rc != SQLITE_OK) {
        report(*store, "open " + file);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    // A commit is on flash before the change is answered (docs/store.md).
    if (run_sql(*store, "PRAGMA synchronous = FULL"))
        return nullptr;
    open_stores().push_back(std::move(store));
    return open_stores().back().get();
}

} // namespace

Store *open_store(std::string_view path, Open how, bool *absent)
{
    if (absent)
        *absent = false;
    Store *store = find_store(path);
    if (!store && !(store = open_file(path, how, absent)))
        return nullptr;
    // Switching to WAL writes the file's header, so it waits for the first change.
    if (how == Open::CREATE && !store->writable) {
        if (use_wal(*store))
            return nullptr;
        store->writable = true;
    }
    return store;
}

void store_close_all()
{
    std::lock_guard<std::recursive_mutex> lock(store_mutex());
    open_stores().clear();
}

Statement prepare(Store &store, const std::string &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(store.db.get(), sql.c_str(), static_cast<int>(sql.size() + 1), &statement, nullptr) !=
        SQLITE_OK) {
        report(store, sql);
        sqlite3_finalize(statement);
        return {};
    }
    return Statement(statement);
}

int step_done(Store &store, sqlite3_stmt *statement)
{
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        report(store, sqlite3_sql(statement));
    sqlite3_reset(statement);
    return rc == SQLITE_DONE ? 0 : -1;
}

int run_sql(Store &store, const std::string &sql)
{
    Statement statement = prepare(store, sql);
    if (!statement)
        return -1;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        report(store, sql);
        return -1;
    }
    return 0;
}

Transaction::Transaction(Store &store) : store_(store)
{
    begun_ = run_sql(store_, store_.depth == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT nested") == 0;
    if (begun_)
        ++store_.depth;
}

Transaction::~Transaction()
{
    if (begun_)
        end(false);
}

int Transaction::commit()
{
    return begun_ ? end(true) : -1;
}

int Transaction::end(bool keep)
{
    const bool outermost = store_.depth == 1;
    int rc;
    if (keep)
        rc = run_sql(store_, outermost ? "COMMIT" : "RELEASE nested");
    else if (outermost)
        rc = run_sql(store_, "ROLLBACK");
    else
        rc = run_sql(store_, "ROLLBACK TO nested") || run_sql(store_, "RELEASE nested") ? -1 : 0;
    // A commit that failed leaves the transaction open for the rollback.
    if (rc == 0 || !keep) {
        begun_ = false;
        --store_.depth;
    }
    return rc;
}

std::string sql_name(const char *name)
{
    std::string quoted = "\"";
    quoted += name;
    quoted += '"';
    return quoted;
}

int bind_text(sqlite3_stmt *statement, int index, std::string_view text)
{
    return sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
}
