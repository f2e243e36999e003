// Translated names of the log's numeric keys: main type indexes (1 to 6),
// sub types (10 and up) and parameter types (900 and up).
//
// Our stand-in for the platform's translation calls.  The texts are built
// into the program, one table per installed language; a language is only
// ever looked up in that list, never used to name a file.  The keys and
// their English texts are listed in docs/logs.md.
#pragma once

#include <cstddef>
#include <cstdint>

// Puts the texts of language ("en-US") in force.  0, or -1 for a language
// that is not installed: the English texts are then in force.
int trans_init(const char *language);

// The text of key in the language in force (English before any trans_init),
// cut at size - 1.  0, or -1 with buf empty when the key has no text.
int trans_get_value(int64_t key, char *buf, size_t size);

// Ends the use of the texts; the English texts are in force again.
void trans_deinit();
