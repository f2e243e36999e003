// The read image: what a database has saved (its record rows, loaded, and
// its parameters), in one file of fixed records in RAM (PATH_CONFIG_IMAGE).
//
// A CGI process lives for one request, and opening SQLite, parsing the
// schema and preparing a statement cost more than the rest of a read
// together.  A read looks the record up in the mapped image instead, and
// goes to SQLite only when the image cannot answer: there is none, it is
// not of the database as it is now, or it does not cover the kind.
//
// The image says which state of the database it was taken at: the header
// of the WAL index ("-shm") as it was then, and which files.  Every commit
// rewrites that header (a new WAL starts with new random salts, each frame
// moves the frame count and checksums), so a read that finds the index
// header equal to the image's reads what the database holds.  No lock is
// needed: an image file is never changed once written (a new one is
// renamed over it), and a commit that lands after the comparison is simply
// later than the read.  Whoever commits, or reads through SQLite because
// the image was out of date, writes a new one: two of them racing leave
// either image, and one of an older state is found out of date by the next
// read, which writes it again.  Anything else that changes the database
// (another program, a restore) changes the index header too.
//
// Records are kept as the bytes of their fixed-layout struct, so each kind
// in the image carries a signature of its description; a build whose
// description differs reads that kind through SQLite.
//
// Layout of the WAL index from SQLite's documented WAL format: the file
// starts with two copies of a 48-byte header, written at every commit (the
// second copy first), isInit at byte 12.
#include "internal.h"
#include "files.h"
#include "paths.h"
#include "unique_fd.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char IMAGE_MAGIC[8] = {'N', 'V', 'R', 'I', 'M', 'G', '0', '1'};
constexpr size_t INDEX_HEADER = 48;

// A WAL index as a read found it: its file, and its header.
struct IndexState {
    uint64_t device, inode;
    unsigned char header[INDEX_HEADER];
};
static_assert(sizeof(IndexState) == 64);

bool same_index(const IndexState &a, const IndexState &b)
{
    return a.device == b.device && a.inode == b.inode && std::memcmp(a.header, b.header, INDEX_HEADER) == 0;
}

// The file: this header, the kind directory, the parameter directory, then
// the rows and texts they point to.  Offsets are from the start of the file.
struct image_header {
    char magic[8];
    uint32_t size;   // bytes of the whole file
    uint32_t kinds;  // entries of the kind directory
    uint32_t params; // entries of the parameter directory
    uint32_t unused;
    uint64_t db_device, db_inode; // the database file it was taken from
    IndexState index;             // and its WAL index as it was then
};
static_assert(sizeof(image_header) == 104);
static_assert(offsetof(image_header, db_device) == 24);
static_assert(offsetof(image_header, index) == 40);

// The saved rows of one kind: rows records of (int32 key, record_size
// bytes), keys ascending.  A key with no row is at its factory value.
struct image_kind {
    uint64_t signature;
    uint32_t record_size;
    uint32_t rows;
    uint32_t offset;
    uint32_t unused;
};
static_assert(sizeof(image_kind) == 24);
static_assert(offsetof(image_kind, offset) == 16);

// One saved parameter; the directory is sorted by key (bytes compared).
struct image_param {
    uint32_t key_offset, key_size;
    uint32_t value_offset, value_size;
};
static_assert(sizeof(image_param) == 16);

// A hash of everything that decides a kind's bytes, a word at a time: every
// read computes the signature of the kinds it reads.
void mix_number(uint64_t *hash, uint64_t value)
{
    *hash = (*hash ^ value) * 0x9e3779b97f4a7c15u;
    *hash ^= *hash >> 29;
}

void mix_text(uint64_t *hash, const char *text)
{
    const size_t size = std::strlen(text);
    mix_number(hash, size);
    for (size_t at = 0; at < size; at += sizeof(uint64_t)) {
        uint64_t word = 0;
        std::memcpy(&word, text + at, std::min(sizeof word, size - at));
        mix_number(hash, word);
    }
}

void mix_layout(uint64_t *hash, const RecordLayout &layout)
{
    mix_number(hash, layout.size);
    mix_number(hash, layout.fields.size());
    for (const Field &f : layout.fields) {
        mix_text(hash, f.name);
        mix_number(hash, f.offset);
        mix_number(hash, (uint64_t{static_cast<uint8_t>(f.type)} << 32) | f.flags);
        mix_number(hash, f.width);
        mix_number(hash, f.count);
        if (f.element)
            mix_layout(hash, *f.element);
    }
}

uint64_t kind_signature(const RecordKind &kind)
{
    uint64_t hash = 1;
    mix_text(&hash, kind.table);
    mix_text(&hash, kind.key);
    mix_number(&hash, static_cast<uint64_t>(kind.slots));
    mix_layout(&hash, *kind.layout);
    return hash;
}

// 0, or -1 when the index is not whole: not made yet, emptied by a first
// connection, or half-way through a commit (its two copies differ).
int read_index(int fd, const struct stat &st, IndexState *state)
{
    unsigned char copies[2 * INDEX_HEADER];
    if (pread(fd, copies, sizeof copies, 0) != static_cast<ssize_t>(sizeof copies) ||
        std::memcmp(copies, copies + INDEX_HEADER, INDEX_HEADER) != 0 || copies[12] != 1)
        return -1;
    state->device = st.st_dev;
    state->inode = st.st_ino;
    std::memcpy(state->header, copies, INDEX_HEADER);
    return 0;
}

// What this process knows of one database's image.
struct ImageView {
    std::string path;       // the database, as callers name it
    std::string index_file; // its WAL index, a host path
    // The index file open for reading (one read per lookup), and those of
    // earlier index files.  Never closed while SQLite may hold the file:
    // closing any descriptor of a file drops every POSIX lock the process
    // holds on it, SQLite's own included.  image_forget_all() closes them
    // once the connections are closed; otherwise they end with the process.
    int index = -1;
    std::vector<int> retired;
    const unsigned char *data = nullptr; // the image mapped, or nullptr
    size_t size = 0;
    bool stale = false;   // the last lookup found no image of the database as it is
    bool foreign = false; // the image lacks a kind it covers: written by another build
    bool tried = false;   // a read has written the image (or tried to)

    ImageView() = default;
    ImageView(const ImageView &) = delete;
    ImageView &operator=(const ImageView &) = delete;
    ~ImageView() { unmap(); }

    void close_files()
    {
        retired.push_back(index);
        for (int fd : retired)
            if (fd >= 0)
                close(fd);
        retired.clear();
        index = -1;
    }

    void unmap()
    {
        if (data)
            munmap(const_cast<unsigned char *>(data), size);
        data = nullptr;
        size = 0;
    }
    const image_header &header() const { return *reinterpret_cast<const image_header *>(data); }
};

// Never destroyed: unmapping each view at exit cost a request more than the
// kernel takes to drop the mappings with the process.  image_forget_all()
// still unmaps and closes everything.
std::vector<std::unique_ptr<ImageView>> &image_views()
{
    static auto &views = *new std::vector<std::unique_ptr<ImageView>>;
    return views;
}

ImageView &view_for(std::string_view path)
{
    auto &views = image_views();
    for (auto &v : views)
        if (v->path == path)
            return *v;
    auto view = std::make_unique<ImageView>();
    view->path = path;
    view->index_file = device_path(path) + "-shm";
    views.push_back(std::move(view));
    return *views.back();
}

// The index as the database's name finds it now (a removed and remade one
// is another file).  0 or -1.  SQLite removes an index and makes it anew but
// never renames one, so the file already open is still the one the name
// finds while it has a name: fstat tells without walking the path again.
int index_now(ImageView &view, IndexState *state)
{
    struct stat st;
    if (view.index >= 0 && fstat(view.index, &st) == 0 && st.st_nlink > 0)
        return read_index(view.index, st, state);
    // None open yet, or the one open was removed: open the one there now.
    const int fd = open(view.index_file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (view.index >= 0)
        view.retired.push_back(view.index);
    view.index = fd;
    if (fstat(fd, &st) != 0)
        return -1;
    return read_index(fd, st, state);
}

bool within(size_t size, uint64_t offset, uint64_t bytes)
{
    return offset <= size && bytes <= size - offset;
}

const image_kind *kind_directory(const unsigned char *data)
{
    return reinterpret_cast<const image_kind *>(data + sizeof(image_header));
}

const image_param *param_directory(const unsigned char *data)
{
    return reinterpret_cast<const image_param *>(kind_directory(data) +
                                                 reinterpret_cast<const image_header *>(data)->kinds);
}

// Whether every offset of the image lies inside it, so that lookups need
// no checks of their own.
bool image_whole(const unsigned char *data, size_t size)
{
    if (size < sizeof(image_header))
        return false;
    const auto &header = *reinterpret_cast<const image_header *>(data);
    if (std::memcmp(header.magic, IMAGE_MAGIC, sizeof IMAGE_MAGIC) != 0 || header.size != size ||
        !within(size, sizeof header, uint64_t{header.kinds} * sizeof(image_kind) +
                                         uint64_t{header.params} * sizeof(image_param)))
        return false;
    for (uint32_t i = 0; i < header.kinds; ++i) {
        const image_kind &k = kind_directory(data)[i];
        if (!within(size, k.offset, uint64_t{k.rows} * (sizeof(int32_t) + k.record_size)))
            return false;
    }
    for (uint32_t i = 0; i < header.params; ++i) {
        const image_param &p = param_directory(data)[i];
        if (!within(size, p.key_offset, p.key_size) || !within(size, p.value_offset, p.value_size))
            return false;
    }
    return true;
}

// Maps the image file, when it is whole and of the database file path names now.
void map_image(ImageView &view, const char *image_path)
{
    view.unmap();
    unique_fd fd(open(device_path(image_path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st, db;
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(sizeof(image_header)))
        return;
    const auto size = static_cast<size_t>(st.st_size);
    void *data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd.get(), 0);
    if (data == MAP_FAILED)
        return;
    view.data = static_cast<const unsigned char *>(data);
    view.size = size;
    if (!image_whole(view.data, size) || stat(device_path(view.path).c_str(), &db) != 0 ||
        view.header().db_device != static_cast<uint64_t>(db.st_dev) ||
        view.header().db_inode != static_cast<uint64_t>(db.st_ino))
        view.unmap();
}

// Whether view has the image of the index state now mapped, mapping the
// file anew when the one it has is of another state.
bool image_of(ImageView &view, const char *image_path, const IndexState &now)
{
    if (!view.data || !same_index(view.header().index, now))
        map_image(view, image_path);
    return view.data && same_index(view.header().index, now);
}

// The image of path's database as it is now, or nullptr (the read goes to
// SQLite).  Never while this process holds a transaction on it: the reads
// inside see its own changes.  The caller holds store_mutex().
const unsigned char *current_image(std::string_view path)
{
    const StoreSchema &schema = schema_for(path);
    if (!schema.image || store_in_transaction(path))
        return nullptr;
    ImageView &view = view_for(path);
    view.stale = true;
    IndexState now;
    if (index_now(view, &now) != 0 || !image_of(view, schema.image, now))
        return nullptr;
    view.stale = false;
    return view.data;
}

bool covered(const StoreSchema &schema, const RecordKind &kind)
{
    bool found = false;
    for_each_kind(schema, [&](const RecordKind &k) { found = found || &k == &kind; });
    return found;
}

// The rows of kind in the current image of path's database, or nullptr.  A
// kind the image should hold but does not was described otherwise by the
// build that wrote it (a new build run on the same device root): the read
// that goes through SQLite writes the image anew.
const image_kind *find_kind(std::string_view path, const unsigned char *image, const RecordKind &kind)
{
    const uint64_t signature = kind_signature(kind);
    const auto &header = *reinterpret_cast<const image_header *>(image);
    for (uint32_t i = 0; i < header.kinds; ++i) {
        const image_kind &k = kind_directory(image)[i];
        if (k.signature == signature && k.record_size == kind.layout->size)
            return &k;
    }
    if (covered(schema_for(path), kind)) {
        ImageView &view = view_for(path);
        view.stale = view.foreign = true;
    }
    return nullptr;
}

int32_t row_key(const unsigned char *row)
{
    int32_t key;
    std::memcpy(&key, row, sizeof key);
    return key;
}

// The record bytes of key's row, or nullptr when key has none.
const unsigned char *find_row(const unsigned char *image, const image_kind &kind, int key)
{
    const size_t stride = sizeof(int32_t) + kind.record_size;
    const unsigned char *rows = image + kind.offset;
    uint32_t low = 0, high = kind.rows;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        int32_t at = row_key(rows + stride * middle);
        if (at == key)
            return rows + stride * middle + sizeof(int32_t);
        if (at < key)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

// --- Writing an image ---

struct ImageText {
    std::string data;
    // Appends bytes, returning their offset.
    uint32_t add(const void *bytes, size_t size)
    {
        auto offset = static_cast<uint32_t>(data.size());
        data.append(static_cast<const char *>(bytes), size);
        return offset;
    }
};

// The saved rows of kind (valid keys, ascending) appended to body.  0 or -1.
int add_rows(Store &store, const RecordKind &kind, ImageText *body, image_kind *entry)
{
    entry->signature = kind_signature(kind);
    entry->record_size = static_cast<uint32_t>(kind.layout->size);
    entry->offset = static_cast<uint32_t>(body->data.size());
    int exists = table_exists(store, kind.table);
    if (exists <= 0)
        return exists;
    const std::string key = sql_name(kind.key);
    Statement select =
        prepare(store, select_sql(kind, "WHERE " + key + " >= 0 AND " + key + " < ?1 ORDER BY " + key));
    if (!select || sqlite3_bind_int(select.get(), 1, kind.slots) != SQLITE_OK)
        return -1;
    std::vector<unsigned char> record(kind.layout->size);
    int step;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
        const int32_t k = sqlite3_column_int(select.get(), 0);
        load_row(select.get(), kind, record.data());
        body->add(&k, sizeof k);
        body->add(record.data(), record.size());
        ++entry->rows;
    }
    return step == SQLITE_DONE ? 0 : -1;
}

int saved_params(Store &store, std::vector<std::pair<std::string, std::string>> *params)
{
    int exists = table_exists(store, "param");
    if (exists <= 0)
        return exists;
    Statement select = prepare(store, "SELECT \"key\", \"value\" FROM \"param\"");
    if (!select)
        return -1;
    int step;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
        auto text = [&](int column) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(select.get(), column));
            return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(select.get(), column))) : std::string();
        };
        params->emplace_back(text(0), text(1));
    }
    std::sort(params->begin(), params->end());
    return step == SQLITE_DONE ? 0 : -1;
}

// The image of what store's connection reads, in one read transaction.  0 or -1.
int collect(Store &store, const StoreSchema &schema, std::string *file)
{
    std::vector<image_kind> kinds;
    std::vector<std::pair<std::string, std::string>> params;
    ImageText body;
    if (run_sql(store, "BEGIN"))
        return -1;
    int failed = 0;
    for_each_kind(schema, [&](const RecordKind &kind) {
        image_kind entry{};
        if (!failed && add_rows(store, kind, &body, &entry) == 0)
            kinds.push_back(entry);
        else
            failed = -1;
    });
    if (failed || saved_params(store, &params) != 0) {
        run_sql(store, "ROLLBACK");
        return -1;
    }
    if (run_sql(store, "COMMIT"))
        return -1;

    // Offsets so far are within body; body follows the two directories.
    const size_t head = sizeof(image_header) + kinds.size() * sizeof(image_kind) + params.size() * sizeof(image_param);
    std::vector<image_param> entries;
    for (const auto &[key, value] : params)
        entries.push_back({body.add(key.data(), key.size()), static_cast<uint32_t>(key.size()),
                           body.add(value.data(), value.size()), static_cast<uint32_t>(value.size())});
    if (head + body.data.size() > UINT32_MAX)
        return -1;
    for (image_kind &k : kinds)
        k.offset += static_cast<uint32_t>(head);
    for (image_param &p : entries) {
        p.key_offset += static_cast<uint32_t>(head);
        p.value_offset += static_cast<uint32_t>(head);
    }
    image_header header{};
    std::memcpy(header.magic, IMAGE_MAGIC, sizeof IMAGE_MAGIC);
    header.size = static_cast<uint32_t>(head + body.data.size());
    header.kinds = static_cast<uint32_t>(kinds.size());
    header.params = static_cast<uint32_t>(entries.size());
    file->assign(reinterpret_cast<const char *>(&header), sizeof header);
    file->append(reinterpret_cast<const char *>(kinds.data()), kinds.size() * sizeof(image_kind));
    file->append(reinterpret_cast<const char *>(entries.data()), entries.size() * sizeof(image_param));
    file->append(body.data);
    return 0;
}

// Writes the image of the database as store's connection reads it now,
// unless the one there already is.  Taken only when the index header is the
// same before and after the read transaction: no commit came in between,
// so the rows read are of that state.
void refresh(Store &store)
{
    const StoreSchema &schema = schema_for(store.path);
    ImageView &view = view_for(store.path);
    IndexState before, after;
    if (index_now(view, &before) != 0)
        return;
    if (image_of(view, schema.image, before) && !view.foreign) {
        view.stale = false;
        return;
    }
    std::string file;
    struct stat db;
    if (collect(store, schema, &file) != 0 || index_now(view, &after) != 0 || !same_index(before, after) ||
        stat(device_path(store.path).c_str(), &db) != 0)
        return;
    auto &header = *reinterpret_cast<image_header *>(file.data());
    header.db_device = db.st_dev;
    header.db_inode = db.st_ino;
    header.index = before;
    const std::string image = device_path(schema.image);
    if (make_parent_folders(image) == 0 && write_file_atomic(image, file, 0600) == 0)
        view.foreign = false;
}

} // namespace

namespace {

// The records of keys first to first + count - 1 into out, one after another.
ImageAnswer read_keys(std::string_view path, const RecordKind &kind, int first, int count, unsigned char *out)
{
    std::lock_guard<std::recursive_mutex> lock(store_mutex());
    const unsigned char *image = current_image(path);
    const image_kind *saved = image ? find_kind(path, image, kind) : nullptr;
    if (!saved)
        return ImageAnswer::NOT_HERE;
    for (int key = first; key < first + count; ++key, out += kind.layout->size) {
        if (const unsigned char *row = find_row(image, *saved, key))
            std::memcpy(out, row, saved->record_size);
        else
            factory_record(path, kind, key, out);
    }
    return ImageAnswer::ANSWERED;
}

} // namespace

ImageAnswer image_read_record(std::string_view path, const RecordKind &kind, int key, void *out)
{
    return read_keys(path, kind, key, 1, static_cast<unsigned char *>(out));
}

ImageAnswer image_read_records(std::string_view path, const RecordKind &kind, unsigned char *records, int count)
{
    return read_keys(path, kind, 0, count, records);
}

ImageAnswer image_read_param(std::string_view path, std::string_view key, std::string *value, bool *saved)
{
    std::lock_guard<std::recursive_mutex> lock(store_mutex());
    const unsigned char *image = current_image(path);
    if (!image)
        return ImageAnswer::NOT_HERE;
    const image_param *first = param_directory(image);
    const image_param *last = first + reinterpret_cast<const image_header *>(image)->params;
    auto text = [&](uint32_t offset, uint32_t size) {
        return std::string_view(reinterpret_cast<const char *>(image) + offset, size);
    };
    const image_param *found = std::lower_bound(first, last, key, [&](const image_param &p, std::string_view k) {
        return text(p.key_offset, p.key_size) < k;
    });
    *saved = found != last && text(found->key_offset, found->key_size) == key;
    if (*saved)
        value->assign(text(found->value_offset, found->value_size));
    return ImageAnswer::ANSWERED;
}

void image_after_read(Store &store)
{
    if (!schema_for(store.path).image || store.depth != 0)
        return;
    // Once per process: while commits keep coming in between, each try
    // would be a whole read of the database for nothing.
    ImageView &view = view_for(store.path);
    if (view.stale && !view.tried) {
        view.tried = true;
        refresh(store);
    }
}

void image_after_commit(Store &store)
{
    if (schema_for(store.path).image && store.depth == 0)
        refresh(store);
}

void image_forget_all()
{
    for (auto &view : image_views())
        view->close_files();
    image_views().clear();
}
