// The schema of a database: made in one transaction at the first open of a
// fresh file, and completed when a newer build brings kinds or parameters the
// file lacks.  A fingerprint of the schema, kept in the file's user_version,
// makes the check one cheap read at every open.
#include "internal.h"

namespace {

// Bump when the way records are stored changes for every kind.
constexpr char STORE_FORMAT[] = "store 1";

int schema_fingerprint(const StoreSchema &schema)
{
    uint32_t hash = 2166136261u; // FNV-1a over every name that shapes the tables
    auto mix = [&hash](std::string_view text) {
        for (unsigned char c : text)
            hash = (hash ^ c) * 16777619u;
        hash = (hash ^ 0xffu) * 16777619u; // "ab","c" differs from "a","bc"
    };
    mix(STORE_FORMAT);
    for (const KindDefaults &entry : schema.kinds) {
        const RecordKind &kind = *entry.kind;
        mix(kind.table);
        mix(kind.key);
        mix(std::to_string(kind.slots));
        for (const Field *field : stored_fields(kind, false)) {
            mix(field->name);
            mix(field_is_json(*field)                  ? "json"
                : field->type == FieldType::TEXT   ? "text"
                : field->type == FieldType::F64    ? "real"
                                                   : "integer");
        }
    }
    for (const ParamDefault &param : schema.params)
        mix(param.key);
    // user_version is a signed 32-bit value, and 0 marks a fresh file.
    int fingerprint = static_cast<int>(hash & 0x7fffffffu);
    return fingerprint ? fingerprint : 1;
}

int user_version(Store &store)
{
    Statement statement = prepare(store, "PRAGMA user_version");
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int(statement.get(), 0);
}

int create_schema(Store &store, const StoreSchema &schema, int fingerprint)
{
    if (create_params(store, schema.params))
        return -1;
    for (const KindDefaults &entry : schema.kinds)
        if (create_kind(store, *entry.kind, entry.fill))
            return -1;
    // A number of our own making; PRAGMA takes no bound values.
    return run_sql(store, "PRAGMA user_version = " + std::to_string(fingerprint));
}

} // namespace

int setup_schema(Store &store)
{
    const StoreSchema &schema = schema_for(store.path);
    int fingerprint = schema_fingerprint(schema);
    if (user_version(store) != fingerprint) {
        Transaction transaction(store);
        if (!transaction.begun())
            return -1;
        // Another process may have done it while this one waited for the lock.
        if (user_version(store) != fingerprint && create_schema(store, schema, fingerprint))
            return -1;
        if (transaction.commit())
            return -1;
    }
    for (const KindDefaults &entry : schema.kinds)
        store.kinds.push_back(entry.kind);
    return 0;
}
