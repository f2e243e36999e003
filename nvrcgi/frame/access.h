// Authorization: what the admitted session of a request may do.
//
// Admission (admission.h) decides whether a request has a live session; this
// decides what that session's account type may run, by the class of the
// endpoint's binding (registry.h), and which channels it may play back.
// Both come from what the session stored when it was opened.
#pragma once

#include <cstdint>

#include "registry.h"

// Whether an account of this type may run endpoints of class c: type 0
// (administrator) every class; type 1 up to ACCESS_CONFIGURE; type 2 view and
// operate; any other type (3 cannot log in) only public endpoints.  An
// ACCESS_UNSET class counts as ACCESS_ADMINISTER.
bool account_may(int32_t account_type, access_class c);

// Whether this request may run endpoints of class c: public ones always,
// others by the account type of the admitted session (none: no).
bool request_may(access_class c);

// "public", "view", "operate", "configure", "administer" ("unset").
const char *access_class_name(access_class c);

// Refuses the request: prints "Status: 403 Forbidden" and the error answer
// "CGI ERROR" (text form), and logs one line naming the path, the user and
// what was refused (reason, e.g. "class administer" or "channel 3").
void refuse_forbidden(const char *reason);

// Whether the request's session may play back recordings of channel (from
// 0): an administrator every channel; other accounts the channels whose
// character of the session's "remoteplayback" text is '1' (requests through
// the web are remote).  No session: none.
bool request_may_play_back(int32_t channel);

// The check of an endpoint that plays back one channel: 0 when the session
// may play it back, else -1 after refusing the request (refuse_forbidden).
int require_play_back(int32_t channel);
