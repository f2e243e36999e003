// Walking and editing the texts of a loaded environment.  Every walk stays
// inside the data area; data that runs to its end without the empty text is
// "not terminated".  The functions print nothing: callers word the errors.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

enum class env_status { ok, missing, unterminated, overflow };

// Steps over the text at pos.  1: text is that text and pos is past its NUL;
// 0: pos is at the empty text that ends the data; -1: the area ends first.
int env_next_text(std::span<const char> data, size_t &pos, std::string_view &text);

// Finds the first text that begins with name and '='.  ok: start is where it
// begins and value is what follows the '='.
env_status env_find(std::span<const char> data, std::string_view name, size_t &start, std::string_view &value);

// Removes the text that begins at start, closing the gap.
env_status env_remove(std::span<char> data, size_t start);

// Appends "name=" and the words joined by single blanks after the last text.
// overflow (nothing changed) when the text and the final NUL do not fit.
env_status env_append(std::span<char> data, std::string_view name, std::span<const std::string_view> words);
