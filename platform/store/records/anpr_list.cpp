// The plate lists: plain SQL over one table, the plate as its key.
#include "anpr_list.h"

#include "../internal.h"
#include "text.h"

#include <cstring>

namespace {

// This name is used for the existence checks and the store's table list. The SQL text below spells
// the name out, so both must change together.
constexpr char TABLE[] = "anpr_list";

// table_exists gives 1 when the table is present and 0 when it is missing. Any other value is an
// error and becomes -1 without an attempt to create the table. The table is made inside the
// caller's open transaction, and list_type defaults to '' for rows written without a type.
int ensure_list_table(Store &store)
{
    const int exists = table_exists(store, TABLE);
    if (exists != 0)
        return exists == 1 ? 0 : -1;
    if (run_sql(store, "CREATE TABLE IF NOT EXISTS anpr_list "
                       "(plate TEXT PRIMARY KEY, list_type TEXT NOT NULL DEFAULT '')"))
        return -1;
    store.tables.emplace_back(TABLE);
    return 0;
}

std::string_view plate_of(const anpr_list_entry &entry)
{
    return field_text(entry.plate);
}

std::string_view type_of(const anpr_list_entry &entry)
{
    return field_text(entry.type);
}

// Runs statement once for every entry, binding ?1 the plate and ?2 the type,
// as one transaction on a table made when missing.  sql is one statement.
int for_each_entry(std::string_view path, const char *sql, std::span<const anpr_list_entry> entries)
{
    // An empty span still opens the store, makes the table when missing and commits. Any failed
    // bind or step returns -1 before commit is reached.
    return with_store(path, [&](Store &store) {
        Transaction transaction(store);
        if (!transaction.begun() || ensure_list_table(store))
            return -1;
        Statement statement = prepare(store, sql);
        if (!statement)
            return -1;
        // The statement decides whether a type is bound. DELETE names only ?1, so its count is 1
        // and the type is skipped. UPSERT names ?1 and ?2, a count of 2, so each entry's type goes
        // to ?2.
        const bool binds_type = sqlite3_bind_parameter_count(statement.get()) > 1;
        for (const anpr_list_entry &entry : entries) {
            if (bind_text(statement.get(), 1, plate_of(entry)) != SQLITE_OK ||
                (binds_type && bind_text(statement.get(), 2, type_of(entry)) != SQLITE_OK) ||
                step_done(store, statement.get()))
                return -1;
        }
        return transaction.commit();
    });
}

// The text is fetched before its byte count, so the length is that of the text form. A NULL column
// gives an empty view rather than a null pointer.
std::string_view column_text(sqlite3_stmt *statement, int column)
{
    const unsigned char *text = sqlite3_column_text(statement, column);
    return text ? std::string_view(reinterpret_cast<const char *>(text),
                                   static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

// On a plate already listed, only list_type changes, so the row is updated rather than deleted and
// inserted. The conflict target relies on plate being the primary key.
constexpr char UPSERT[] = "INSERT INTO anpr_list (plate, list_type) VALUES (?1, ?2) "
                          "ON CONFLICT (plate) DO UPDATE SET list_type = excluded.list_type";
constexpr char DELETE[] = "DELETE FROM anpr_list WHERE plate = ?1";

} // namespace

int read_anpr_list_plate(std::string_view path, std::string_view plate, anpr_list_entry *out)
{
    if (!out)
        return -1;
    std::memset(out, 0, sizeof *out);
    return with_store_read(path, [&](Store *store) {
        // A null store means there is no database file. Both that and a missing table count as a
        // plain miss: -1, with out already cleared.
        if (!store || table_exists(*store, TABLE) != 1)
            return -1;
        // Columns come back type first and plate second, matching the column indexes read below.
        Statement select = prepare(*store, "SELECT list_type, plate FROM anpr_list WHERE plate = ?1");
        if (!select || bind_text(select.get(), 1, plate) != SQLITE_OK || sqlite3_step(select.get()) != SQLITE_ROW)
            return -1;
        copy_text(out->type, column_text(select.get(), 0));
        copy_text(out->plate, column_text(select.get(), 1));
        return 0;
    });
}

int delete_anpr_lists(std::string_view path, std::span<const anpr_list_entry> entries)
{
    return for_each_entry(path, DELETE, entries);
}

int write_anpr_list_replace_batch(std::string_view path, std::span<const anpr_list_entry> entries)
{
    return for_each_entry(path, UPSERT, entries);
}

int edit_anpr_lists(std::string_view path, std::span<const anpr_list_edit> edits)
{
    return with_store(path, [&](Store &store) {
        Transaction transaction(store);
        if (!transaction.begun() || ensure_list_table(store))
            return -1;
        Statement remove = prepare(store, DELETE);
        Statement upsert = prepare(store, UPSERT);
        if (!remove || !upsert)
            return -1;
        for (const anpr_list_edit &edit : edits) {
            // Removing a plate and storing it again is storing it: the row
            // stays where it is instead of leaving and re-entering its page.
            const std::string_view old_plate = field_text(edit.old_plate);
            // Example: old "ABC1" and entry "ABC1" with a new type is not a rename, so only the
            // upsert runs and updates the type. Old "ABC1" and entry "XYZ9" deletes ABC1, then
            // inserts XYZ9, or replaces its type if XYZ9 is already listed.
            const bool renamed = old_plate != plate_of(edit.entry);
            if ((renamed && (bind_text(remove.get(), 1, old_plate) != SQLITE_OK || step_done(store, remove.get()))) ||
                bind_text(upsert.get(), 1, plate_of(edit.entry)) != SQLITE_OK ||
                bind_text(upsert.get(), 2, type_of(edit.entry)) != SQLITE_OK || step_done(store, upsert.get()))
                return -1;
        }
        return transaction.commit();
    });
}

int count_anpr_lists(std::string_view path)
{
    int count = 0;
    // The result of the lambda is ignored. A missing database or table, or a failed prepare or
    // step, leaves count at 0, the same as an empty list.
    with_store_read(path, [&](Store *store) {
        if (!store || table_exists(*store, TABLE) != 1)
            return 0;
        Statement select = prepare(*store, "SELECT count(*) FROM anpr_list");
        if (select && sqlite3_step(select.get()) == SQLITE_ROW)
            count = sqlite3_column_int(select.get(), 0);
        return 0;
    });
    return count;
}
