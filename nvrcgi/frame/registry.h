// The endpoint registry: every path text bound to one handler.
//
// Each module owns a constant table of bindings, adds it before the entry
// runs and removes it after; a request is routed by a linear scan, which at
// a few hundred bindings is the whole cost of routing and needs no index.
#pragma once

#include <cstdint>

// A handler takes the one request text and prints the whole response.
using webreq_handler = void (*)(const char *arg);

// Who may run an endpoint, from least to most trusted: the login page's
// paths need no session; reads; acting without changing stored settings
// (PTZ moves, manual outputs, playback control); changing stored settings;
// and taking care of the device itself (accounts, maintenance, firmware,
// network access, storage layout).  ACCESS_UNSET marks a binding that was
// never classified.
enum access_class : uint8_t {
    ACCESS_UNSET = 0,
    ACCESS_PUBLIC,
    ACCESS_VIEW,
    ACCESS_OPERATE,
    ACCESS_CONFIGURE,
    ACCESS_ADMINISTER,
};

struct webreq {
    char path[8];  // at most 7 characters ("/vb.htm")
    webreq_handler handler;
    access_class access;
};

inline constexpr int MAX_WEBREQ_COUNT = 400;

// 0, or -1 for a missing table, a count below 1, or a table that does not
// fit (at most MAX_WEBREQ_COUNT - 1 slots are ever in use).
int webreq_register(const webreq *table, int count);
// 0, or -1 for a missing table or a count below 1.
int webreq_unregister(const webreq *table, int count);
// Calls the handler bound to path; does nothing for an unknown path.
void webreq_dispatch(const char *path, const char *arg);

// The class of the binding of path.  A path that no module binds counts as
// ACCESS_ADMINISTER (and so does a binding left ACCESS_UNSET), except the
// few public paths that the login page needs before their module binds them
// ("/json", "/1005"): bound, they are public by their binding's class.
access_class webreq_access(const char *path);

// The binding in slot i, or nullptr when the slot is free (for inspection).
const webreq *webreq_slot(int i);
