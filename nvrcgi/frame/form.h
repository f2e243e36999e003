// The form entries of a multipart request: one per stored part, in the
// order the parts arrived.  Parts that carry a file name live in a private
// temporary file, the others in memory.
#pragma once

#include <cstddef>
#include <cstdint>

struct form_entry {
    char *name;          // the part's name parameter (may be empty)
    char *value;         // body bytes plus a NUL; "" for a part kept in a file
    int32_t value_length;  // body bytes, also for a part kept in a file
    char *file_name;     // the filename parameter as the client sent it ("" when absent)
    char *content_type;  // main value of the part's Content-Type ("" when absent)
    // Device path of the file holding the body ("/tmp/cgicA1b2C3"), resolved
    // through device_path like every fixed path; "" for in-memory parts.
    char *temp_path;
    form_entry *next;
};

// The list of the request; it owns every text and temporary file it names.
extern form_entry *g_form_entries;

enum {
    FORM_OK = 0,
    FORM_TRUNCATED = 1,
    FORM_NOT_FOUND = 4,
    FORM_NO_FILE_NAME = 8,
};

// The first entry whose name equals `name` exactly, or nullptr.
const form_entry *form_find_entry(const char *name);

// Copies the client file name of entry `name` into buf (cut at size - 1).
// FORM_NOT_FOUND (buf emptied), FORM_NO_FILE_NAME, FORM_TRUNCATED or FORM_OK.
int form_file_name(const char *name, char *buf, size_t size);

// Appends an entry built from copies of the texts, taking over `value`
// (malloc'd, freed here on failure).  0, or -1 when memory ran out: then
// nothing was appended.
int form_append_entry(const char *name, char *value, int32_t value_length, const char *file_name,
                      const char *content_type, const char *temp_path);

// Frees every entry and deletes every temporary file still named by one (a
// file already moved away is simply not found).  The list is empty after.
void release_form_entries();
