// The update program as the recorder runs it: options, exit codes, the
// unpacked tool and the result log.
#include "update_fixture.h"

#include "extract.h"
#include "paths.h"
#include "result.h"

#include <filesystem>
#include <sys/stat.h>

namespace uptest {
namespace {

using envtest::root;
using testing_nvr::bin_path;
using testing_nvr::file_exists;
using testing_nvr::ProcResult;
using testing_nvr::read_file;
using testing_nvr::run_process;

// Before each test, removes the log, the unpacked tool and the OEM database, then installs an
// environment with the given uboot and firmware versions.
class Program : public envtest::EnvTest {
protected:
    void SetUp() override
    {
        EnvTest::SetUp();
        for (const char *f : {PATH_UPDATE_LOG, PATH_EXTRACTED_TOOL, PATH_OEM_DB})
            std::remove(root().at(f).c_str());
        install_env(version(PLATFORM, 1, 2, 3), version(0, 8, 0, 1));
    }
    // Writes the built image to the default path and returns that path.
    std::string image(std::vector<image_build_part> parts = typical_parts())
    {
        return put_image(root().at(PATH_DEFAULT_IMAGE), image_build(parts));
    }
};

TEST_F(Program, ImageCommandsAndTheirResults)
{
    std::string bad_tool = image_build(typical_parts());
    // Flips the first byte of the cmd part, so only that part's CRC fails.
    const image_part &cmd = reinterpret_cast<const image_header *>(bad_tool.data())->parts[SLOT_CMD];
    bad_tool[cmd.offset] ^= 1;
    std::vector<image_build_part> no_tool = typical_parts();
    // Index 3 is the cmd part: the unpacked tool in the next test equals parts[3].data.
    no_tool.erase(no_tool.begin() + 3);
    std::string path = root().at(PATH_DEFAULT_IMAGE);
    std::string analysis_failed = "Analysis " + path + " faild!\n";
    struct Case {
        const char *what;
        std::string image; // empty: no image file
        std::vector<std::string> args;
        int status;
        bool extracted;
        std::string log; // empty: no log written
        const char *out;
    } cases[] = {
        {"unpack after the check", image_build(typical_parts()), {"-a"}, 0, true, "", "version = 8.0.1\n"},
        {"unpack without the check", image_build(typical_parts(version(0, 1, 0, 0))), {"--oem"}, 0, true, "",
         "Create file: "},
        {"-e wins over -a", image_build(typical_parts(version(0, 1, 0, 0))), {"-a", "-e"}, 0, true, "", "Create file: "},
        {"firmware refused", image_build(typical_parts(version(0, 8, 0, 3))), {"-a"}, 256 - 14, false, "",
         "version = 8.0.3\n"},
        {"tool part corrupt", bad_tool, {"-e"}, 256 - 3, false, log_of(-3, analysis_failed), "check_img_crc cmd failed\n"},
        {"no tool part", image_build(no_tool), {"-e"}, 256 - 3, false, log_of(-3, analysis_failed), "no cmd part"},
        {"no image to unpack", "", {"-e"}, 256 - 3, false, log_of(-3, analysis_failed), "==============name "},
        {"no image to list", "", {"-l"}, 255, false, "", ""},
        {"list", image_build(typical_parts()), {"--list"}, 0, false, "", "Image info: bld: \n"},
        {"unknown option", image_build(typical_parts()), {"-x"}, 255, false, "", "Error: Unknow option\nUsage:\n"},
        {"path too long", image_build(typical_parts()), {"-l", std::string(128, 'p')}, 255, false, "", "image path longer"},
    };
    // Refusing 8.0.3 over the installed 9.x line.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case shares one fixture, so SetUp is rerun to reset the files and the environment.
        SetUp();
        if (std::string(c.what) == "firmware refused")
            install_env(version(PLATFORM, 1, 2, 3), version(0, 9, 0, 1));
        if (!c.image.empty())
            put_image(path, c.image);
        else
            std::remove(path.c_str());
        ProcResult r = update(c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        std::string log = read_file(root().at(PATH_UPDATE_LOG));
        if (std::string(c.what) == "firmware refused")
            EXPECT_EQ(log, log_of(-14, "firmware mismatch!"));
        else
            EXPECT_EQ(log, c.log);
        // The tool file exists only when unpacking succeeded.
        EXPECT_EQ(file_exists(root().at(PATH_EXTRACTED_TOOL)), c.extracted);
    }
}

// The unpacked file equals the cmd part's data and has mode exactly 0755. Masking with 07777 also
// rules out the setuid, setgid and sticky bits. Running the file proves it can be executed.
TEST_F(Program, TheUnpackedToolIsThePartAndRunnable)
{
    std::vector<image_build_part> parts = typical_parts();
    parts[3].data = "#!/bin/sh\necho new tool\n" + std::string(3000, '#') + "\n";
    std::string path = image(parts);
    ProcResult r = update({"-e", path});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "==============name " + path + "=\nCreate file: " + root().at(PATH_EXTRACTED_TOOL) + " \n");
    EXPECT_EQ(read_file(root().at(PATH_EXTRACTED_TOOL)), parts[3].data);
    struct stat st;
    ASSERT_EQ(stat(root().at(PATH_EXTRACTED_TOOL).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ProcResult run = run_process({root().at(PATH_EXTRACTED_TOOL)}, {});
    EXPECT_EQ(run.out, "new tool\n");
}

// With both -e and -l, the listing comes before the unpack. A platform mismatch is caught before
// either runs, so nothing is listed. Stderr then ends with the 19 characters "firmware
// mismatch!\n".
TEST_F(Program, ListComesBeforeUnpackAndTheRefusalStopsBoth)
{
    image();
    ProcResult both = update({"-e", "-l"});
    ASSERT_EQ(both.status, 0);
    EXPECT_LT(both.out.find("Image info: "), both.out.find("==============name "));

    install_env(version(71, 1, 2, 3), version(0, 8, 0, 1));
    ProcResult refused = update({"-l", "-a"});
    EXPECT_EQ(refused.status, 256 - 14);
    EXPECT_EQ(refused.out, "version = 8.0.1\nplatform dismatch !\n");
    EXPECT_EQ(refused.err.substr(refused.err.size() - 19), "firmware mismatch!\n");
}

// With a folder at the log's path the log cannot be opened. The error is printed and the exit
// status is still 253, for -3, because no image is present.
TEST_F(Program, AnUnwritableLogStillEndsWithTheCode)
{
    std::remove(root().at(PATH_DEFAULT_IMAGE).c_str());
    std::string log = root().at(PATH_UPDATE_LOG);
    std::filesystem::create_directories(log); // a folder where the log should be
    ProcResult r = update({"-e"});
    EXPECT_EQ(r.status, 256 - 3);
    EXPECT_NE(r.err.find("open /mnt/nand/upfw.log: Is a directory\n"), std::string::npos) << r.err;
    // Removes the folder so that later tests can write the log.
    std::filesystem::remove(log);
}

} // namespace
} // namespace uptest

namespace uptest {
namespace {

using envtest::root;
using testing_nvr::ProcResult;
using testing_nvr::read_file;

class Upgrade : public envtest::EnvTest {};

// A full -u run writes the kernel to mtd5 (ker2) and the file system to mtd7 (fs2). It records
// ker2's name, version, size and date in the environment and switches bootargs and bootcmd to bank
// 2. Success is reported in the output, the log and the progress file.
TEST_F(Upgrade, WritesTheBanksNotInUseAndBootsThem)
{
    lay_out_device();
    std::vector<image_build_part> parts = typical_parts();
    std::string path = put_image(root().at(PATH_DEFAULT_IMAGE), image_build(parts));
    ProcResult r = update({"-u"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Update ker2 partition:\ndev \t    = /dev/mtd5\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("Update Success:\n")) << r.out;
    EXPECT_EQ(read_file(root().at(PATH_UPDATE_LOG)), log_of(0, "update success!"));
    EXPECT_EQ(read_file(root().at("/var/run/upfw_progress.json")),
              "{\"state\":\"done\",\"part\":\"\",\"percent\":100,\"code\":0}\n");
    // Only the ubi.mtd bank changes; root=ubi0:fs1 is kept as it was.
    EXPECT_EQ(env_value("bootargs"), "console=ttyAMA0,115200 ubi.mtd=fs2 root=ubi0:fs1");
    EXPECT_EQ(env_value("bootcmd"), "nand read 0x1000000 ker2; bootm");
    EXPECT_EQ(env_value("ker2"), "name:ker2\tver:0x01000002\tsize:2048\tdate:0x07e80501 ");
    EXPECT_EQ(partition_bytes(5).substr(0, 2048), parts[1].data);
    EXPECT_EQ(partition_bytes(7).substr(0, 3000), parts[2].data);
    // The newer boot loader went in place; the logo is for another variant.
    EXPECT_EQ(partition_bytes(0).substr(0, 1500), parts[0].data);
    EXPECT_TRUE(partition_bytes(3) == old_contents(3));
}

// A flipped logo byte fails CRC verification, which comes before every flash write. The run exits
// with 254 (-2), and the progress file records the failure at 0 percent.
TEST_F(Upgrade, ACorruptPartStopsItBeforeAnyFlashIsTouched)
{
    lay_out_device();
    std::string env_before = partition_bytes(1);
    std::string image = image_build(typical_parts());
    const image_part &jpg = reinterpret_cast<const image_header *>(image.data())->parts[SLOT_JPG];
    image[jpg.offset + 10] ^= 1;
    put_image(root().at(PATH_DEFAULT_IMAGE), image);
    ProcResult r = update({"-u"});
    EXPECT_EQ(r.status, 256 - 2);
    EXPECT_NE(r.out.find("check_img_crc jpg failed\nVerify update firmware faild!\n"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(root().at(PATH_UPDATE_LOG)), log_of(-2, "verify update firmware faild!"));
    EXPECT_EQ(read_file(root().at("/var/run/upfw_progress.json")),
              "{\"state\":\"failed\",\"part\":\"\",\"percent\":0,\"code\":-2}\n");
    // Every partition except the environment must equal its laid-out contents. The environment is
    // compared with the bytes read from it just before the run.
    for (unsigned mtd : {0u, 2u, 3u, 4u, 5u, 6u, 7u})
        EXPECT_TRUE(partition_bytes(mtd) == old_contents(mtd)) << "mtd" << mtd;
    EXPECT_TRUE(partition_bytes(1) == env_before);
}

} // namespace
} // namespace uptest
