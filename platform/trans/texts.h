// One installed language: its texts by numeric key, in ascending key order.
#pragma once

#include <cstdint>
#include <span>

struct key_text {
    int64_t key;
    const char *text;
};

extern const std::span<const key_text> english_texts;
