// Admission: which requests may reach a handler.
//
// Every request must carry the "sessionId" cookie of a live session, except
// for the few public paths that the login page needs before anyone has
// logged in.  A request whose Origin (or, without one, Referer) names
// another host than the one it was sent to is refused as well, so that
// pages of other sites cannot act with a logged-in browser's cookies;
// requests with neither header (curl, the device's own tools) pass.
#pragma once

#include <string_view>

// Whether path answers without a session.
bool is_public_path(std::string_view path);

// Whether the request's Origin, or its Referer when it has no Origin, names
// a host other than host (the request's HTTP_HOST).  Absent headers (empty
// texts) name none.
bool is_cross_site(std::string_view origin, std::string_view referer, std::string_view host);

// The program's gate, run after the request is captured and before anything
// is read or dispatched: 0 admits the request (its session, if any, is then
// request_session()); -1 refuses it, after printing "Status: 401
// Unauthorized" and the error answer "CGI ERROR".
int admit_request();
