// Making upgrade images, for tests and for developers (mkupimage).
#pragma once

#include "image.h"

#include <cstdint>
#include <span>
#include <string>

struct image_build_part {
    unsigned slot;    // 0 to 7
    std::string name; // empty: the slot's usual name
    std::string data;
    uint32_t version = 0;
    uint32_t date = 0;
    uint32_t addr = 0;
    uint32_t flag = 0;
};

// The bytes of an image: the header, then each part's data in the order
// given, with offsets, sizes and CRCs filled in.  Empty when a slot is out
// of range or used twice.
std::string image_build(std::span<const image_build_part> parts);

// "a.b.c.d" to a version, "year/month/day" to a date; -1 on a bad text.
int parse_version_text(const char *text, uint32_t &version);
int parse_date_text(const char *text, uint32_t &date);

// The slot whose usual name is name, or -1.
int slot_for_name(std::string_view name);
