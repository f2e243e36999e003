// Connections: one per database path and process, opened at the first call
// that needs it (a request that never touches the store never opens it) and
// kept until the process ends.  A read never makes the database: where the
// file does not exist, everything reads as its factory value.
#include "internal.h"
#include "paths.h"
#include "store.h"
#include "unique_fd.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

void keep_wal_files(sqlite3 *db)
{
    int persist = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

Store::~Store()
{
    // SQLite connections must not cross fork(): a child leaves its parent's
    // handle untouched (closing it could disturb the parent's locks and WAL)
    // and opens its own.
    if (owner != getpid()) {
        (void)table_lookup.release();
        (void)db.release();
    }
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
    if (stores.empty()) // a read from the image opens none: no system call for it
        return nullptr;
    pid_t pid = getpid();
    std::erase_if(stores, [pid](const std::unique_ptr<Store> &s) { return s->owner != pid; });
    for (auto &s : stores)
        if (s->path == path)
            return s.get();
    return nullptr;
}

// The name of file as an SQLite URI, for the parameters only a URI takes.
std::string file_uri(const std::string &file)
{
    std::string uri = "file:";
    for (char c : file) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri;
}

// SQLite run as root hands the WAL and its index to the database's owner
// at every open.  A chown to the owner a file already has still changes its
// inode (the change time), which on flash is a write; a read writes nothing.
int chown_if_other(int fd, uid_t uid, gid_t gid)
{
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_uid == uid && st.st_gid == gid)
        return 0;
    return fchown(fd, uid, gid);
}

// Once per process, before SQLite starts.  Every store call runs under
// store_mutex(), so SQLite's own lock per connection is not needed; nor are
// its counts of memory in use, which take a lock at every allocation.  A
// request opens its databases, parses their schema and prepares a few
// statements: thousands of allocations.  A connection would also lay out
// 20 cache pages and 100 lookaside slots at its open, touching each (about
// 200 KiB per connection), where a request uses a few pages and a few
// dozen slots: pages are allocated as they are needed, and 24 slots serve.
void configure_sqlite()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 1200, 24);
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (vfs && vfs->iVersion >= 3 && vfs->xSetSystemCall)
        vfs->xSetSystemCall(vfs, "fchown", reinterpret_cast<sqlite3_syscall_ptr>(chown_if_other));
}

bool exists(const std::string &file)
{
    return access(file.c_str(), F_OK) == 0;
}

// Whether the WAL of file was left by a writer that died before its
// checkpoint, in a state that a read-only connection cannot read.  Such a
// connection, with no other connection keeping the shared index, builds its
// own index in memory from the WAL, starting from the header of the index
// file; when that header does not describe the WAL (the writer began a new
// WAL, with new salts, and died before its commit updated the index), SQLite
// retries for about ten seconds and fails.  A writing connection recovers
// such a WAL at once.  A WAL that is merely not checkpointed yet (a reader
// kept the last writer from it) and whose index is whole reads read-only.
//
// Layouts from SQLite's documented WAL format: the WAL header's salts are
// bytes 16-23; the index file starts with two copies of a 48-byte header
// (isInit at byte 12, mxFrame at 16, the salts at 32); each connection that
// keeps the index holds a read lock on byte 128 of the index file.
bool orphaned_wal(const std::string &file)
{
    struct stat st;
    if (stat((file + "-wal").c_str(), &st) != 0 || st.st_size == 0)
        return false;
    unique_fd shm(open((file + "-shm").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!shm)
        return true;
    struct flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 128;
    probe.l_len = 1;
    if (fcntl(shm.get(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        return false; // a live connection keeps the index
    unsigned char index[96], wal[32];
    if (pread(shm.get(), index, sizeof index, 0) != static_cast<ssize_t>(sizeof index) ||
        std::memcmp(index, index + 48, 48) != 0 || index[12] != 1)
        return true;
    if (st.st_size < static_cast<off_t>(sizeof wal)) {
        uint32_t frames;
        std::memcpy(&frames, index + 16, sizeof frames);
        return frames != 0;
    }
    unique_fd log(open((file + "-wal").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    return !log || pread(log.get(), wal, sizeof wal, 0) != static_cast<ssize_t>(sizeof wal) ||
           std::memcmp(index + 32, wal + 16, 8) != 0;
}

Store *open_file(std::string_view path, Open how, bool *absent)
{
    std::string file = device_path(path);
    std::string name = file;
    int flags = SQLITE_OPEN_READWRITE;
    bool read_only = false;
    if (how == Open::CREATE) {
        // A folder that cannot be made, or a private one that is not
        // private, is not opened through.
        if (make_parent_folders(file)) {
            std::fprintf(stderr, "store %s: cannot make or use its folder\n", file.c_str());
            return nullptr;
        }
        flags |= SQLITE_OPEN_CREATE;
    } else if (!exists(file)) {
        if (absent)
            *absent = errno == ENOENT;
        return nullptr;
    } else if (how == Open::EXISTING && exists(file + "-wal") && exists(file + "-shm") && !orphaned_wal(file)) {
        // A read leaves the WAL and its shared index as they are.  The
        // first connection to the index rebuilds it in the file (truncates
        // it, rewrites its pages), which a CGI process is at every request;
        // with the index opened read-only, SQLite instead uses the index of
        // a writer that has it open, or builds its own in memory from the
        // WAL.  A database without both files yet (one of an earlier build)
        // is opened for writing once, which makes them.
        //
        // A writer that died before its checkpoint leaves frames and an
        // index that only a writer's recovery can put right (a read-only
        // connection retries for seconds, then fails), so such a read opens
        // for writing, as it would without these files.
        name = file_uri(file) + "?readonly_shm=1";
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        read_only = true;
    }
    configure_sqlite();
    auto store = std::make_unique<Store>();
    store->path = path;
    store->owner = getpid();
    store->read_only = read_only;
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    store->db.reset(db); // a failed open still returns a handle to close
    if (rc != SQLITE_OK) {
        report(*store, "open " + file);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    keep_wal_files(db);
    if (read_only) {
        // Checkpoints are a writer's work; this connection could not take
        // the lock for one anyway.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    } else {
        // A commit is on flash before the change is answered; a database in
        // RAM is gone with the power anyway, so syncing it buys nothing
        // (docs/store.md).  The checkpoint as the last connection closes
        // empties the WAL to nothing: it never grows from request to request.
        const char *sync = schema_for(path).in_ram ? "PRAGMA synchronous = OFF" : "PRAGMA synchronous = FULL";
        if (run_sql(*store, sync) || run_sql(*store, "PRAGMA journal_size_limit = 0"))
            return nullptr;
    }
    open_stores().push_back(std::move(store));
    return open_stores().back().get();
}

// Closes the read-only connection of path so that a writing one takes its
// place, keeping what this process learnt about the database.  SQLite
// shares one index mapping per file among a process's connections, so the
// read-only one cannot stay beside it.
void drop_read_only(Store *&store, std::vector<std::string> *tables, std::vector<const RecordKind *> *kinds)
{
    *tables = std::move(store->tables);
    *kinds = std::move(store->kinds);
    std::erase_if(open_stores(), [&](const std::unique_ptr<Store> &s) { return s.get() == store; });
    store = nullptr;
}

} // namespace

Store *open_store(std::string_view path, Open how, bool *absent)
{
    if (absent)
        *absent = false;
    Store *store = find_store(path);
    std::vector<std::string> tables;
    std::vector<const RecordKind *> kinds;
    if (store && store->read_only && how != Open::EXISTING)
        drop_read_only(store, &tables, &kinds);
    if (!store) {
        if (!(store = open_file(path, how, absent)))
            return nullptr;
        store->tables = std::move(tables);
        store->kinds = std::move(kinds);
    }
    // Switching to WAL writes the file's header, so it waits for the first change.
    if (how == Open::CREATE && !store->writable) {
        if (use_wal(*store))
            return nullptr;
        store->writable = true;
    }
    return store;
}

bool needs_writer(const Store &store)
{
    switch (sqlite3_errcode(store.db.get())) {
    case SQLITE_PROTOCOL:
    case SQLITE_BUSY:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
        return store.read_only;
    default:
        return false;
    }
}

bool store_in_transaction(std::string_view path)
{
    const Store *store = find_store(path);
    return store && store->depth > 0;
}

void store_close_all()
{
    std::lock_guard<std::recursive_mutex> lock(store_mutex());
    open_stores().clear();
    image_forget_all();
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
    if (rc == 0 && keep && outermost)
        image_after_commit(store_);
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
