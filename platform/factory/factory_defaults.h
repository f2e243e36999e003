// The device's factory settings file, installed with the firmware.
//
// Values that must not be built into the programs (the password the recorder
// gives cameras on its PoE ports) are read from here at run time.  The file
// holds one "key=value" per line; lines starting with '#' and lines without
// '=' are skipped; the key is the whole text before the first '=', the value
// the rest of the line.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr const char PATH_FACTORY_DEFAULTS[] = "/opt/app/etc/defaults.conf";

// Copies the value of key (cut at size - 1) into buf.  0 when the key was
// found; -1 with buf empty when it is absent or the file cannot be read.
int factory_default(std::string_view key, char *buf, size_t size);
