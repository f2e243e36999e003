// Admission: which requests may reach a handler.
//
// Every request must carry the "sessionId" cookie of a live session, except
// for the few public paths (bindings of class ACCESS_PUBLIC) that the login
// page needs before anyone has logged in, and the session's account type
// must be allowed the class of the path's binding (access.h).  A request
// whose Origin (or, without one, Referer) names another host than the one
// it was sent to is refused as well, so that pages of other sites cannot
// act with a logged-in browser's cookies; requests with neither header
// (curl, the device's own tools) pass.
#pragma once

#include <string_view>

// Whether the request's Origin, or its Referer when it has no Origin, names
// a host other than host (the request's HTTP_HOST).  Absent headers (empty
// texts) name none.
bool is_cross_site(std::string_view origin, std::string_view referer, std::string_view host);

// The program's gate, run after the request is captured and before anything
// is read or dispatched: 0 admits the request (its session, if any, is then
// request_session()); -1 refuses it, after printing "Status: 401
// Unauthorized" (no live session, or cross-site) or "Status: 403 Forbidden"
// (a session whose account type may not run the path's class) and the error
// answer "CGI ERROR".
int admit_request();
