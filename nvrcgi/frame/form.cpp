/*
 * Keeps the multipart parts of a request as a singly linked list in arrival order. Entries are
 * appended through a tail pointer and searched linearly by name. Each entry owns its texts and any
 * temporary file. release_form_entries frees them all and deletes the files.
 */
#include "form.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "paths.h"
#include "text.h"

form_entry *g_form_entries = nullptr;
// The link to fill next: appending stays cheap for bodies of many parts.
static form_entry **list_tail = &g_form_entries;

static void free_entry(form_entry *e)
{
    std::free(e->name);
    std::free(e->value);
    std::free(e->file_name);
    std::free(e->content_type);
    std::free(e->temp_path);
    std::free(e);
}

const form_entry *form_find_entry(const char *name)
{
    for (const form_entry *e = g_form_entries; e; e = e->next)
        if (std::strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

int form_file_name(const char *name, char *buf, size_t size)
{
    const form_entry *e = form_find_entry(name);
    if (!e) {
        copy_text(buf, size, "");
        return FORM_NOT_FOUND;
    }
    size_t copied = copy_text(buf, size, e->file_name);
    // An entry without a file name gets its own code, though buf was still filled with the empty
    // text.
    if (e->file_name[0] == '\0')
        return FORM_NO_FILE_NAME;
    // Truncation is detected by comparing the count copy_text reports with the full length of the
    // name.
    return copied < std::strlen(e->file_name) ? FORM_TRUNCATED : FORM_OK;
}

int form_append_entry(const char *name, char *value, int32_t value_length, const char *file_name,
                      const char *content_type, const char *temp_path)
{
    auto *e = static_cast<form_entry *>(std::calloc(1, sizeof(form_entry)));
    if (!e) {
        std::free(value);
        return -1;
    }
    e->value = value;
    e->value_length = value_length;
    e->name = strdup(name);
    e->file_name = strdup(file_name);
    e->content_type = strdup(content_type);
    e->temp_path = strdup(temp_path);
    // One check covers every copy and the taken-over value; free_entry releases whatever was set,
    // the value included.
    if (!e->value || !e->name || !e->file_name || !e->content_type || !e->temp_path) {
        free_entry(e);
        return -1;
    }
    // When the list has been emptied, the tail is pointed back at the head, so the next entry
    // becomes the first.
    if (!g_form_entries)
        list_tail = &g_form_entries;
    *list_tail = e;
    list_tail = &e->next;
    return 0;
}

void release_form_entries()
{
    form_entry *e = g_form_entries;
    // The list is detached and the tail reset before any freeing, so the global never names a
    // freed entry.
    g_form_entries = nullptr;
    list_tail = &g_form_entries;
    while (e) {
        form_entry *next = e->next;
        // In-memory parts have an empty temp_path and no file to delete.
        if (e->temp_path[0] != '\0')
            unlink(device_path(e->temp_path).c_str());
        free_entry(e);
        e = next;
    }
}
