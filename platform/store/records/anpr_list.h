// The plate lists of plate recognition: entries of a list type (black,
// white, visitor: texts the pages choose) and a plate, kept in a database
// file of their own (PATH_ANPR_DB), table "anpr_list", one row per plate.
// A fresh device has no file and no entries; reads never make one.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

struct anpr_list_entry {
    char type[16];  // the list type text
    char plate[64]; // the plate, decoded
};
static_assert(sizeof(anpr_list_entry) == 80);
static_assert(offsetof(anpr_list_entry, plate) == 16);

// The entry of plate: 0, or -1 with out cleared when it is not listed.
int read_anpr_list_plate(std::string_view path, std::string_view plate, anpr_list_entry *out);

// Removes the entries of the plates of entries, in one transaction.
int delete_anpr_lists(std::string_view path, std::span<const anpr_list_entry> entries);

// Stores every entry (replacing the type of a plate already listed), in one
// transaction.
int write_anpr_list_replace_batch(std::string_view path, std::span<const anpr_list_entry> entries);

// One edit of a listed plate: the old plate's entry goes, then the new
// entry is stored (a plate still listed takes the entry's type).
struct anpr_list_edit {
    char old_plate[64];
    anpr_list_entry entry;
};

// Applies the edits in order, in one transaction.
int edit_anpr_lists(std::string_view path, std::span<const anpr_list_edit> edits);

// How many plates are listed (0 without a database).
int count_anpr_lists(std::string_view path);
