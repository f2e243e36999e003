// Shared by the boot environment tests: a device root with "/dev/mtd1" as a
// flash model, and building and inspecting stored environment copies.
#pragma once

#include "harness.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>

namespace envtest {

constexpr size_t COPY_SIZE = 0x10000;
constexpr size_t DATA_SIZE = COPY_SIZE - 5;

// The process's device root (device paths read NVR_ROOT once).
const testing_nvr::TempRoot &root();
std::string mtd1();

// Stored data for texts: each NUL-terminated, then the empty text.
std::string texts(std::initializer_list<std::string_view> list);
// A whole copy: CRC (good or not), data padded with NULs, counter.
std::string make_copy(std::string_view data, uint8_t counter, bool good_crc = true);

struct copy_view {
    bool crc_ok;
    uint8_t counter;
    std::string data; // the texts up to and with the ending empty text
};
copy_view inspect(const std::string &copy);

// Builds a fresh erased "/dev/mtd1" of two 64 KiB blocks, copies in both.
void make_flash(const std::string &copy0, const std::string &copy1, uint8_t type = 4 /* NAND */);
std::string read_copy(int index);
std::string flash_bytes();
void set_faults(std::string_view text);
void mark_bad(uint32_t offset);

// Fresh load of the flash, and what it loaded, as hs_printenv prints it.
std::string load_and_print(std::string *errors = nullptr);

// Each test starts with no environment loaded and an erased flash.
class EnvTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace envtest
