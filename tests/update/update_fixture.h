// Shared by the update tool's tests: images made with image_build, and a
// boot environment that holds an installed partition table.
#pragma once

#include "env_fixture.h"
#include "image_build.h"

#include <cstdint>
#include <string>
#include <vector>

namespace uptest {

constexpr uint32_t version(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

// The boot loader platform of the test device.
constexpr unsigned PLATFORM = 72;

// A typical image: boot loader, kernel, file system of firmware fs_version
// (b.c.d), the tool, a logo.  Data sizes cross the 1024-byte read pieces.
std::vector<image_build_part> typical_parts(uint32_t fs_version = version(0, 8, 0, 1));

// Writes bytes to the host path; returns the path.
std::string put_image(const std::string &path, const std::string &bytes);

// "name:%s\tver:0x%08x\tsize:%u\tdate:0x%08x " for a table variable.
std::string table_text(const char *name, uint32_t ver);

// Lays out a boot environment with the installed boot loader and file
// system versions, booted from fs1 and ker1, plus extra texts, which
// replace the usual texts of their names.
void install_env(uint32_t bld_version, uint32_t fs_version, std::vector<std::string> extra = {});

// A small device for writing images to: every partition a flash model of
// 16 KiB blocks and 512-byte pages (the environment as the boot
// environment store keeps it), each holding old contents (see
// old_contents), booted from fs1 and ker1 with the installed versions of
// install_env and the extra texts given.
constexpr uint32_t DEVICE_BLOCK = 0x4000;
void lay_out_device(std::vector<std::string> extra_env = {});
// What a partition of the small device holds before an update.
std::string old_contents(unsigned mtd);
// What a partition holds now.
std::string partition_bytes(unsigned mtd);

// Runs the built update program with NVR_ROOT set to the test root.
testing_nvr::ProcResult update(std::vector<std::string> args);

// The result log's two NUL-padded 256-byte records.
std::string log_of(int code, std::string_view text);

// A variable of the boot environment as a fresh load finds it ("(none)"
// when it is not set).
std::string env_value(const char *name);

// Runs the update program in this process (update_main) with the options
// given; its output is captured into out.
int run_update_main(std::vector<std::string> args, std::string *out = nullptr);

} // namespace uptest
