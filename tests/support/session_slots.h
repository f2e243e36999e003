// The session slots file of a test root, read and written directly: for
// states no request makes (a session long expired) and for seeing what a
// login stored.
#pragma once

#include <string>
#include <vector>

#include "records/session.h"

namespace testing_nvr {

// The sessions in the slots file (free slots left out); none when the file
// is missing or not a slots file.
std::vector<session_record> live_sessions(const std::string &file);

// Writes s into its slot (s.id) of the file, making the file when needed.
bool put_session(const std::string &file, const session_record &s);

} // namespace testing_nvr
