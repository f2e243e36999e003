// A firmware upgrade through a real web server: the browser uploads an
// image made with mkupimage, polls the progress, and the recorder (coresim
// running the real update tool on flash models) ends up booting the other
// banks.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "lighttpd_runner.h"

using namespace testing_nvr;

namespace {

// Runs a built tool in the root; the test fails when it does.
std::string tool(const TempRoot &root, std::vector<std::string> args)
{
    args[0] = bin_path(args[0]);
    ProcResult r = run_process(args, {root.env()});
    EXPECT_EQ(r.status, 0) << args[0] << ": " << r.out << r.err;
    return r.out;
}

} // namespace

TEST(EndToEnd, UploadedImageSwitchesTheBanks)
{
    TempRoot root;
    // A recorder booting fs1 and ker1, whose boot loader is of platform 72.
    tool(root, {"mkflash", "--kernel", "0x100000", "--filesys", "0x200000"});
    tool(root, {"bootenv_set", "bootargs", "console=ttyAMA0,115200 ubi.mtd=fs1 root=ubi0:rootfs"});
    tool(root, {"bootenv_set", "bootcmd", "nand read 0x1000000 ker1 0x800000; bootm 0x1000000"});
    tool(root, {"bootenv_set", "uboot", "name:uboot\tver:0x48010203\tsize:262144\tdate:0x07e80101 "});
    tool(root, {"bootenv_set", "fs1", "name:fs1\tver:0x00080001\tsize:4096\tdate:0x07e80101 "});
    write_file(root.at("/tmp/uImage"), std::string(300000, 'K'));
    write_file(root.at("/tmp/rootfs"), std::string(700000, 'F'));
    write_file(root.at("/tmp/u-boot"), "boot loader of another variant");
    const std::string image = root.at("/tmp/fw.bin");
    tool(root, {"mkupimage", image, "bld=" + root.at("/tmp/u-boot") + ",version=72.1.5.4",
                "ker=" + root.at("/tmp/uImage") + ",version=1.0.0.2",
                "fs=" + root.at("/tmp/rootfs") + ",version=0.9.0.5"});

    CoreSim sim(root, {"--recorder"});
    ASSERT_TRUE(sim.ready());
    LighttpdRunner web(root, {TEST_TIME_SCALE});
    ASSERT_TRUE(web.ok());

    EXPECT_EQ(web.ok_body({web.url("/1034")}), R"({"state":"idle"})");
    EXPECT_EQ(web.ok_body({web.url("/1011")}), "OK");
    EXPECT_EQ(web.ok_body({"-F", "file=@" + image, web.url("/1010")}), "OK");
    EXPECT_EQ(web.ok_body({web.url("/1034")}), R"({"state":"done","part":"","percent":100,"code":0})");

    EXPECT_EQ(tool(root, {"bootenv_print", "-n", "bootcmd"}), "nand read 0x1000000 ker2 0x800000; bootm 0x1000000\n");
    EXPECT_EQ(tool(root, {"bootenv_print", "-n", "bootargs"}), "console=ttyAMA0,115200 ubi.mtd=fs2 root=ubi0:rootfs\n");
    EXPECT_EQ(read_file(root.at("/dev/mtd7")).substr(0, 700000), std::string(700000, 'F'));
    // The upgrade, then the restart.
    std::vector<uint32_t> ids;
    for (const LoggedMessage &m : sim.wait_messages(6))
        ids.push_back(m.id);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 1713u), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 1703u), ids.end());
}
