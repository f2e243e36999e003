/*
 * Copies the repository's defaults.conf into the root's /opt/app/etc, creating the folder; the
 * result reflects the copy, its last step.
 */
#include "factory_files.h"

#include <filesystem>

namespace testing_nvr {

bool install_factory_defaults(const TempRoot &root)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(root.at("/opt/app/etc"), ec);
    fs::copy_file(fs::path(NVR_SOURCE_DIR) / "scripts/etc/defaults.conf", root.at("/opt/app/etc/defaults.conf"),
                  fs::copy_options::overwrite_existing, ec);
    return !ec;
}

} // namespace testing_nvr
