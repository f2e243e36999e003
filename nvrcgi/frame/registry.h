// The endpoint registry: every path text bound to one handler.
//
// Each module owns a constant table of bindings, adds it before the entry
// runs and removes it after; a request is routed by a linear scan, which at
// a few hundred bindings is the whole cost of routing and needs no index.
#pragma once

#include <cstdint>

// A handler takes the one request text and prints the whole response.
using webreq_handler = void (*)(const char *arg);

struct webreq {
    char path[8];  // at most 7 characters ("/vb.htm")
    webreq_handler handler;
};

inline constexpr int MAX_WEBREQ_COUNT = 400;

// 0, or -1 for a missing table, a count below 1, or a table that does not
// fit (at most MAX_WEBREQ_COUNT - 1 slots are ever in use).
int webreq_register(const webreq *table, int count);
// 0, or -1 for a missing table or a count below 1.
int webreq_unregister(const webreq *table, int count);
// Calls the handler bound to path; does nothing for an unknown path.
void webreq_dispatch(const char *path, const char *arg);

// The binding in slot i, or nullptr when the slot is free (for inspection).
const webreq *webreq_slot(int i);
