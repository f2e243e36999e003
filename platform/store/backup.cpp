// Configuration backups (backup.h, docs/backup.md).
//
// The low-level SHA-256 calls of libcrypto are deprecated in favour of the
// EVP interface, which loads OpenSSL's configuration and providers first.
#define OPENSSL_SUPPRESS_DEPRECATED 1

#include "backup.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "files.h"
#include "internal.h"
#include "paths.h"
#include "records/network.h"
#include "records/user.h"
#include "unique_fd.h"

namespace {

// Records that belong to the device rather than to its settings: a restore
// keeps the device's own (a backup of one recorder restored onto another
// must not give it the first one's MAC address).
constexpr const RecordKind *DEVICE_OWN_KINDS[] = {&mac_conf_kind};

// The low-level calls (see the top): EVP's provider machinery would cost
// kxprofile more time and memory than hashing a settings database.
void sha256(const void *data, size_t size, uint8_t out[32])
{
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, data, size);
    SHA256_Final(out, &ctx);
}

void describe(const RecordLayout &layout, std::string *text)
{
    for (const Field &f : layout.fields) {
        *text += f.name;
        *text += ':' + std::to_string(static_cast<int>(f.type)) + ':' + std::to_string(f.width) + ':' +
                 std::to_string(f.count);
        if (f.element) {
            *text += '{';
            describe(*f.element, text);
            *text += '}';
        }
        *text += ';';
    }
}

// A database of our own in memory (not one of the store's connections),
// wrapped as a Store so that the store's table and row helpers work on it.
// Export and restore work on it without a file: a scratch file would cost
// its writes and the syncs of its journal, for a copy that is thrown away.
struct Scratch {
    Store store;

    explicit Scratch(std::string_view path)
    {
        store.path = path; // the factory values of this database apply
        store.owner = getpid();
    }
    // Opens it empty, or holding image (from sqlite3_malloc64, size bytes),
    // which it takes over whatever the outcome.
    int open(unsigned char *image = nullptr, sqlite3_int64 size = 0)
    {
        sqlite3 *db = nullptr;
        int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
        store.db.reset(db);
        if (image && rc == SQLITE_OK)
            return sqlite3_deserialize(db, "main", image, size, size,
                                       SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) == SQLITE_OK &&
                           configure(db) == 0
                       ? 0
                       : -1;
        sqlite3_free(image);
        return rc == SQLITE_OK ? configure(db) : -1;
    }

private:
    static int configure(sqlite3 *db)
    {
        // A quoted column name that the file lacks must fail, not read as
        // the text of its name; VACUUM's copy stays in memory too.
        return sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr) == SQLITE_OK &&
                       sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr) == SQLITE_OK
                   ? 0
                   : -1;
    }
};

// Copies every page of one connection's main database into another's, as
// one transaction of the destination.
int copy_database(sqlite3 *to, sqlite3 *from)
{
    sqlite3_backup *copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy)
        return -1;
    int rc;
    do {
        rc = sqlite3_backup_step(copy, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    return sqlite3_backup_finish(copy) == SQLITE_OK && rc == SQLITE_DONE ? 0 : -1;
}

template <class Each>
void for_each_secret(std::string_view path, Each &&each)
{
    for (const KindDefaults &entry : schema_for(path).kinds)
        for (const Field &field : entry.kind->layout->fields)
            if (field.flags & FIELD_SECRET)
                each(*entry.kind, field);
}

// The export copy: secrets blanked, then rewritten whole so that no freed
// page still holds one, as a self-contained image (VACUUM also marks it a
// rollback-journal database, where the pages copied from the live file
// said WAL).
int prepare_export(Scratch &copy)
{
    Store &s = copy.store;
    int failed = 0;
    for_each_secret(s.path, [&](const RecordKind &kind, const Field &field) {
        int exists = table_exists(s, kind.table);
        if (exists < 0 || (exists && run_sql(s, "UPDATE " + sql_name(kind.table) + " SET " + sql_name(field.name) +
                                                    " = ''")))
            failed = -1;
    });
    return failed ? -1 : run_sql(s, "VACUUM");
}

// Reads exactly size bytes.  0 or -1.
int read_exact(int fd, void *to, size_t size)
{
    auto *at = static_cast<char *>(to);
    while (size > 0) {
        ssize_t n = read(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// Removes the earlier backups of the export folder: they live in RAM.
void remove_old_backups(const std::string &folder)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *e = readdir(dir))
        if (e->d_name[0] != '.')
            unlinkat(dirfd(dir), e->d_name, 0);
    closedir(dir);
}

// The payload of the live database: "" when the device has none yet.  One
// pass over the live file (SQLite's backup API, every page in one step and
// one read transaction) into memory, where the secrets are blanked.
int snapshot(std::string_view path, std::string *payload)
{
    payload->clear();
    std::string live = device_path(path);
    if (access(live.c_str(), F_OK) != 0)
        return errno == ENOENT ? 0 : -1;
    Scratch copy(path);
    sqlite3 *source = nullptr;
    int rc = sqlite3_open_v2(live.c_str(), &source, SQLITE_OPEN_READWRITE, nullptr);
    SqliteDb owner(source);
    keep_wal_files(source);
    if (rc != SQLITE_OK || copy.open() != 0)
        return -1;
    sqlite3_busy_timeout(source, 30000);
    if (copy_database(copy.store.db.get(), source) != 0)
        return -1;
    owner.reset();
    if (prepare_export(copy) != 0)
        return -1;
    sqlite3_int64 size = 0;
    unsigned char *image = sqlite3_serialize(copy.store.db.get(), "main", &size, 0);
    if (image && size > 0 && static_cast<uint64_t>(size) <= BACKUP_MAX_BYTES - sizeof(backup_header))
        payload->assign(reinterpret_cast<const char *>(image), static_cast<size_t>(size));
    sqlite3_free(image);
    return payload->empty() ? -1 : 0;
}

// Checks of the file and its header, hashing the payload as it is read
// into the image that the restore opens (from sqlite3_malloc64; nullptr for
// an empty payload).
int open_backup(std::string_view path, std::string_view file, unsigned char **image, uint64_t *size)
{
    *image = nullptr;
    unique_fd fd(open(device_path(file).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    backup_header header;
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > BACKUP_MAX_BYTES || static_cast<uint64_t>(st.st_size) < sizeof header ||
        read_exact(fd.get(), &header, sizeof header) != 0)
        return -1;
    uint8_t schema[32], hash[32];
    backup_schema_fingerprint(path, schema);
    if (!backup_has_magic(&header, sizeof header) || header.version != BACKUP_VERSION ||
        header.header_size != sizeof header ||
        header.payload_length != static_cast<uint64_t>(st.st_size) - sizeof header ||
        std::memcmp(header.schema, schema, sizeof schema) != 0)
        return -1;
    *size = header.payload_length;
    if (*size > 0 && !(*image = static_cast<unsigned char *>(sqlite3_malloc64(*size))))
        return -1;
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    constexpr size_t CHUNK = 64 * 1024;
    int failed = 0;
    for (uint64_t done = 0; done < *size && !failed; done += CHUNK) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(CHUNK, *size - done));
        failed = read_exact(fd.get(), *image + done, n);
        SHA256_Update(&ctx, *image + done, n);
    }
    SHA256_Final(hash, &ctx);
    char extra; // a file that grew since fstat
    if (failed || read(fd.get(), &extra, 1) != 0 || std::memcmp(header.payload_sha256, hash, sizeof hash) != 0) {
        sqlite3_free(*image);
        *image = nullptr;
        return -1;
    }
    return 0;
}

// SQLite's own check of every page and index.
int integrity_ok(Store &s)
{
    Statement check = prepare(s, "PRAGMA integrity_check");
    if (!check || sqlite3_step(check.get()) != SQLITE_ROW)
        return -1;
    const unsigned char *answer = sqlite3_column_text(check.get(), 0);
    return answer && std::strcmp(reinterpret_cast<const char *>(answer), "ok") == 0 ? 0 : -1;
}

// Every row of every record kind reads; the parameters read; some user of
// account type 0 is enabled, so that someone can log in after the restore.
int records_readable(Store &s)
{
    bool administrator = false;
    for (const KindDefaults &entry : schema_for(s.path).kinds) {
        const RecordKind &kind = *entry.kind;
        int exists = table_exists(s, kind.table);
        if (exists < 0)
            return -1;
        if (!exists)
            continue;
        Statement rows = prepare(s, select_sql(kind, ""));
        if (!rows)
            return -1;
        std::vector<unsigned char> record(kind.layout->size);
        int rc;
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            load_row(rows.get(), kind, record.data());
            int key = sqlite3_column_int(rows.get(), 0);
            if (key < 0 || key >= kind.slots)
                return -1;
            if (&kind == &user_kind) {
                user_record user;
                std::memcpy(&user, record.data(), sizeof user);
                administrator |= user.enable != 0 && user.type == 0;
            }
        }
        if (rc != SQLITE_DONE)
            return -1;
    }
    int params = table_exists(s, "param");
    if (params < 0 || (params && run_sql(s, "SELECT \"key\", \"value\" FROM param")))
        return -1;
    return administrator ? 0 : -1;
}

std::string column_list(const RecordKind &kind)
{
    std::string columns = sql_name(kind.key);
    for (const Field *field : stored_fields(kind, false))
        columns += ", " + sql_name(field->name);
    return columns;
}

// What the restore keeps of the live database, written into the staged
// copy: every secret the backup left blank, and the device's own records.
int keep_device_values(Scratch &staged, std::string_view path)
{
    Store &s = staged.store;
    std::string live = device_path(path);
    if (access(live.c_str(), F_OK) != 0)
        return errno == ENOENT ? 0 : -1;
    Statement attach = prepare(s, "ATTACH DATABASE ?1 AS live");
    if (!attach || bind_text(attach.get(), 1, live) != SQLITE_OK || step_done(s, attach.get()) != 0)
        return -1;
    attach.reset();
    auto live_has = [&](const RecordKind &kind) {
        Statement q = prepare(s, "SELECT 1 FROM live.sqlite_master WHERE type = 'table' AND name = ?1");
        return q && sqlite3_bind_text(q.get(), 1, kind.table, -1, SQLITE_STATIC) == SQLITE_OK &&
               sqlite3_step(q.get()) == SQLITE_ROW;
    };
    int failed = 0;
    for_each_secret(s.path, [&](const RecordKind &kind, const Field &field) {
        if (failed || table_exists(s, kind.table) != 1 || !live_has(kind))
            return;
        const std::string t = sql_name(kind.table), c = sql_name(field.name), k = sql_name(kind.key);
        failed = run_sql(s, "UPDATE main." + t + " SET " + c + " = COALESCE((SELECT l." + c + " FROM live." + t +
                                " AS l WHERE l." + k + " = main." + t + "." + k + "), '') WHERE " + c + " = ''");
    });
    for (const RecordKind *kind : DEVICE_OWN_KINDS) {
        if (failed)
            break;
        const std::string t = sql_name(kind->table), columns = column_list(*kind);
        failed = ensure_kind_table(s, *kind) || run_sql(s, "DELETE FROM main." + t);
        if (!failed && live_has(*kind))
            failed = run_sql(s, "INSERT INTO main." + t + " (" + columns + ") SELECT " + columns + " FROM live." + t);
    }
    return failed || run_sql(s, "DETACH DATABASE live") ? -1 : 0;
}

} // namespace

void backup_schema_fingerprint(std::string_view path, uint8_t out[32])
{
    std::string text;
    for (const KindDefaults &entry : schema_for(path).kinds) {
        const RecordKind &kind = *entry.kind;
        text += kind.table;
        text += '/' + std::string(kind.key) + '/' + std::to_string(kind.slots) + '(';
        describe(*kind.layout, &text);
        text += ")\n";
    }
    sha256(text.data(), text.size(), out);
}

int backup_export(std::string_view path, std::string_view folder, std::string *file)
{
    const std::string host_folder = device_path(folder);
    if (make_parent_folders(host_folder + "/x") != 0)
        return -1;
    remove_old_backups(host_folder);
    std::string payload;
    if (snapshot(path, &payload) != 0)
        return -1;
    backup_header header{};
    std::memcpy(header.magic, BACKUP_MAGIC, sizeof header.magic);
    header.version = BACKUP_VERSION;
    header.header_size = sizeof header;
    header.payload_length = payload.size();
    backup_schema_fingerprint(path, header.schema);
    sha256(payload.data(), payload.size(), header.payload_sha256);

    char name[64];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(name, sizeof name, "backup_%Y%m%d_%H%M%S.bin", &local);
    *file = std::string(folder) + "/" + name;
    std::string data(reinterpret_cast<const char *>(&header), sizeof header);
    data += payload;
    return write_file_atomic(device_path(*file), data, 0600);
}

int backup_import(std::string_view path, std::string_view file)
{
    unsigned char *image = nullptr;
    uint64_t size = 0;
    if (open_backup(path, file, &image, &size) != 0 || !image)
        return -1;
    // The payload is not in WAL mode (an image that says so does not open
    // in memory); anything else is not ours.
    Scratch staged(path);
    if (staged.open(image, static_cast<sqlite3_int64>(size)) != 0 || integrity_ok(staged.store) != 0 || records_readable(staged.store) != 0 ||
        keep_device_values(staged, path) != 0)
        return -1;

    std::lock_guard<std::recursive_mutex> lock(store_mutex());
    store_close_all();
    Store *live = open_store(path, Open::CREATE);
    int rc = live ? copy_database(live->db.get(), staged.store.db.get()) : -1;
    store_close_all();
    return rc;
}
