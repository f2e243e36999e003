/*
 * Tests the chip identity calls kxchip_read and kxchip_write, and the dm2016 EEPROM helpers,
 * against an I2C model kept in a directory of the device root. The Chipinfo fixture gives each run
 * a fresh directory. Its "1-a2" file is the EEPROM's 256 bytes: IN_EEPROM at offset 0 and 0xFF
 * after it. calls() reads back the model's call log. The read cases check where the 32 bytes come
 * from (the environment, the EEPROM or the default) and whether the environment is then rewritten.
 */
#include "bootenv.h"
#include "env_fixture.h"
#include "i2c.h"

#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace envtest {
namespace {

using testing_nvr::read_file;
using testing_nvr::write_file;

const std::string STORED = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
const std::string IN_EEPROM = "EEPROM0123456789EEPROM0123456789";
const std::string DEFAULT_ID = "KXN700804Q30XA000000R26477300040";

class Chipinfo : public EnvTest {
protected:
    std::string dir = root().at(I2C_MODEL_DIR);

    void SetUp() override
    {
        EnvTest::SetUp();
        // Removing the whole directory clears the log and any faults left by an earlier run, so
        // calls() sees only this run's I2C traffic.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string memory(256, '\xFF');
        memory.replace(0, IN_EEPROM.size(), IN_EEPROM);
        ASSERT_TRUE(write_file(dir + "/1-a2", memory));
    }
    // The I2C calls so far, without their times: (call, register).
    std::vector<std::pair<std::string, unsigned>> calls(std::vector<unsigned long long> *times = nullptr)
    {
        std::istringstream log(read_file(dir + "/log"));
        std::vector<std::pair<std::string, unsigned>> out;
        unsigned long long usec;
        std::string call, bus, dev, reg, rest;
        while (log >> usec >> call >> bus >> dev >> reg && std::getline(log, rest)) {
            // Each log line holds a time in microseconds, then the call, bus, device and register
            // words, then the rest. The register word loses its first four characters and the
            // remainder is read as hexadecimal. Parsing stops at the first line that does not fit
            // this form.
            out.emplace_back(call, std::stoul(reg.substr(4), nullptr, 16));
            if (times)
                times->push_back(usec);
        }
        return out;
    }
};

TEST_F(Chipinfo, ReadOutcomes)
{
    struct Case {
        const char *what;
        std::string env; // texts of both copies
        const char *i2c_faults, *flash_faults;
        std::string out;      // the 32 bytes read
        const char *printed;  // on standard output
        bool eeprom_touched;
        std::string env_after; // what a fresh load then has as chipinfo ("-" for none)
    } cases[] = {
        {"stored", texts({"chipinfo=" + STORED}), "", "", STORED, "", false, STORED},
        {"stored short", texts({"chipinfo=ABC"}), "", "", std::string("ABC") + std::string(29, '\0'), "", false, "ABC"},
        {"recovered from the EEPROM", texts({"a=1"}), "", "", IN_EEPROM, "Recover form dm2016.\n", true, IN_EEPROM},
        {"EEPROM read fails", texts({"a=1"}), "fail read\n", "", DEFAULT_ID,
         "HI_UNF_I2C_Read failed with 0xfffffffb!!!\nThere is no Chipinfo in the env. Use default Chipinfo.\n", true,
         "-"},
        {"I2C open fails", texts({"a=1"}), "fail init\n", "", DEFAULT_ID,
         "HI_UNF_I2C_Init failed with 0xfffffffb!!!\nOpen dm2016 Fail.\nHI_UNF_I2C_Read failed with "
         "0xfffffff7!!!\nThere is no Chipinfo in the env. Use default Chipinfo.\n",
         true, "-"},
        {"environment write fails", texts({"a=1"}), "", "fail erase\n", std::string(32, '#'), "Write Chipinfo error.\n",
         true, "-"},
    };
    for (const Case &c : cases) {
        // SetUp runs again for each case, so every case starts with a fresh EEPROM, an empty I2C
        // log and no flash faults.
        SetUp();
        // Both copies hold the same texts, and copy 1, with the higher counter, is the one loaded.
        make_flash(make_copy(c.env, 5), make_copy(c.env, 6));
        ASSERT_TRUE(write_file(dir + "/faults", c.i2c_faults));
        ASSERT_EQ(env_init(), 0);
        // Flash faults are set only after env_init, so loading succeeds and only a write made by
        // kxchip_read meets them.
        set_faults(c.flash_faults);
        std::string flash_before = flash_bytes();
        char out[33];
        // Filling all 33 bytes with '#' catches a write past 32 bytes. In the failed-write case it
        // also shows that out was left untouched.
        std::memset(out, '#', sizeof out);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(kxchip_read(out), 0) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.what;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(out, 32), c.out) << c.what;
        EXPECT_EQ(out[32], '#') << c.what << ": nothing past 32 bytes";
        EXPECT_EQ(!calls().empty(), c.eeprom_touched) << c.what;
        std::filesystem::remove(mtd1() + ".faults");
        if (c.env_after == "-") {
            EXPECT_TRUE(flash_bytes() == flash_before) << c.what << ": the environment is not changed";
        } else {
            // Both copies must hold the same data, and fw_getenv answers from the environment that
            // is still loaded.
            copy_view c0 = inspect(read_copy(0)), c1 = inspect(read_copy(1));
            EXPECT_EQ(c0.data, c1.data) << c.what;
            char *stored = fw_getenv("chipinfo");
            EXPECT_EQ(stored ? std::string(stored) : "-", c.env_after) << c.what;
        }
        env_deinit();
    }

    testing::internal::CaptureStdout();
    EXPECT_EQ(kxchip_read(nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Chipinfo pointer error!\n");
}

TEST_F(Chipinfo, WriteStoresTheIdentity)
{
    make_flash(make_copy(texts({"a=1"}), 5), make_copy(texts({"a=1"}), 6));
    ASSERT_EQ(env_init(), 0);
    EXPECT_EQ(kxchip_write(nullptr), -1);
    // A null identity is refused. A stored identity is kept in the environment only, with no I2C
    // call at all.
    EXPECT_EQ(kxchip_write(STORED.c_str()), 0);
    EXPECT_STREQ(fw_getenv("chipinfo"), STORED.c_str());
    EXPECT_EQ(inspect(read_copy(0)).data, inspect(read_copy(1)).data);
    EXPECT_TRUE(calls().empty());
}

TEST_F(Chipinfo, EepromWritesOneByteAtATimeWithPauses)
{
    const unsigned char data[4] = {'w', 'x', 'y', 'z'};
    int handle = dm2016_open();
    ASSERT_EQ(handle, 1);
    // The write goes out as one I2C write per byte, to registers 10 to 13, while the read back is
    // a single call at register 10.
    EXPECT_EQ(dm2016_eeprom_write(handle, 10, 4, data), 0);
    unsigned char back[4] = {};
    EXPECT_EQ(kx_dm2016_eeprom_read(handle, 10, 4, back), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(back), 4), "wxyz");
    EXPECT_EQ(dm2016_close(handle), 0);

    std::vector<unsigned long long> times;
    auto log = calls(&times);
    std::vector<std::pair<std::string, unsigned>> expect = {
        {"init", 0}, {"write", 10}, {"write", 11}, {"write", 12}, {"write", 13}, {"read", 10}, {"deinit", 0}};
    // log[0] is the init, so times[1] to times[4] belong to the four writes and times[5] to the
    // read; each gap measures the pause after one write.
    ASSERT_EQ(log, expect);
    // Each byte write is followed by 12 ms before the next call.
    for (size_t i = 1; i <= 4; i++)
        EXPECT_GE(times[i + 1] - times[i], 12000u) << "after the write to " << log[i].second;
}

TEST_F(Chipinfo, EepromWriteStopsAtTheFirstFailure)
{
    const unsigned char data[4] = {'w', 'x', 'y', 'z'};
    // The model fails the write to register 12. Bytes 10 and 11 change, 12 fails, 13 is never
    // tried, and the handle is still closed.
    ASSERT_TRUE(write_file(dir + "/faults", "fail write 12\n"));
    int handle = kx_dm2016_open();
    testing::internal::CaptureStdout();
    EXPECT_EQ(dm2016_eeprom_write(handle, 10, 4, data), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "HI_UNF_I2C_Write failed with 0xfffffffb!!!\n");
    kx_dm2016_close(handle);
    std::vector<std::pair<std::string, unsigned>> expect = {
        {"init", 0}, {"write", 10}, {"write", 11}, {"write", 12}, {"deinit", 0}};
    EXPECT_EQ(calls(), expect);
    // The EEPROM therefore holds "wx" followed by its original bytes 12 and 13.
    EXPECT_EQ(read_file(dir + "/1-a2").substr(10, 4), "wx" + IN_EEPROM.substr(12, 2));
}

} // namespace
} // namespace envtest
