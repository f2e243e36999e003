// Files the firmware installs on the device, placed into a test root the
// way the demo places them.
#pragma once

#include "harness.h"

namespace testing_nvr {

// Installs the factory settings file ("/opt/app/etc/defaults.conf", from
// scripts/etc/defaults.conf) into root.  False when it could not be copied.
bool install_factory_defaults(const TempRoot &root);

} // namespace testing_nvr
