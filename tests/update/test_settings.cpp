// The setting options of the update program, each written to the boot
// environment at once, the manual bank switch, and the listings.
#include "update_fixture.h"

#include "device_actions.h"
#include "paths.h"

namespace uptest {
namespace {

using envtest::root;
using testing_nvr::file_exists;
using testing_nvr::ProcResult;
using testing_nvr::read_file;

// Each test starts without the restart note. A successful manual switch writes that note, so any
// note found later was written by the test's own run.
class Settings : public envtest::EnvTest {
protected:
    void SetUp() override
    {
        EnvTest::SetUp();
        std::remove(root().at(PATH_REBOOT_NOTE).c_str());
    }
};

TEST_F(Settings, EachOptionSetsItsVariable)
{
    // Each case runs the program once on a fresh environment. It checks the exit status, the start
    // of stdout and one variable read back afterwards. The cases show the limits: --delay 300
    // stores 44 because only the low byte is kept (300 & 0xFF). -N and --pri_file are cut to 32
    // characters and --cmdline to 512. -B swaps Done and None inside whatever text bootState
    // holds. A status of 255 is -1 as an exit byte, and a variable the options never touch reads
    // as (none).
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env; // extra texts before the run
        const char *variable;
        std::string value;
        int status;
        const char *says; // the output begins with it
    } cases[] = {
        {{"--delay", "300"}, {}, "bootdelay", "44", 0, ""},
        {{"-D", "0x10"}, {}, "bootdelay", "16", 0, ""},
        {{"-B", "1"}, {"bootState=None"}, "bootState", "Done", 0, ""},
        {{"-B", "1"}, {"bootState=Done"}, "bootState", "Done", 0, ""},
        {{"-B", "0"}, {"bootState=bootDone"}, "bootState", "bootNone", 0, ""},
        {{"-N", std::string(40, 's')}, {}, "sn", std::string(32, 's'), 0, ""},
        {{"--cmdline", std::string(600, 'c')}, {}, "bootargs", std::string(512, 'c'), 0, ""},
        {{"--pri_file", std::string(40, 'f')}, {}, "bootfile", std::string(32, 'f'), 0, ""},
        {{"--serverip", "10.0.0.2"}, {}, "serverip", "10.0.0.2", 0, ""},
        {{"-E", "00:11:22:33:44:55"}, {}, "ethaddr", "00:11:22:33:44:55", 0, ""},
        {{"--eth0_gw", "10.0.0.1"}, {}, "gateway", "10.0.0.1", 0, ""},
        {{"-W", "02:00:00:00:00:01"}, {}, "wifimac", "02:00:00:00:00:01", 0, ""},
        {{"--wifi0_mask", "255.255.0.0"}, {}, "wifinm", "255.255.0.0", 0, ""},
        {{"--auto_boot", "1", "--auto_dl", "0", "--pri_addr", "0x100"}, {}, "bootdelay", "(none)", 0, ""},
        {{"--uboot_ver", "72.1.2.3"}, {}, "uboot", "name:uboot\tver:0x48010203\tsize:1048576\tdate:0x07e80101 ", 0,
         ""},
        {{"--uboot_ver", "x"}, {}, "uboot", "name:uboot\tver:0x48010200\tsize:1048576\tdate:0x07e80101 ", 255,
         "uboot version format invalid, eg: xx.xx.xx.xxupdate uboot version faild.\nUsage:\n"},
        {{"-S", "3"}, {}, "bootcmd", "nand read 0x1000000 ker1; bootm", 255,
         "Unknown fs index, please choose 1 or 2\nswitch system faild.\nUsage:\n"},
        {{"-x", "--delay", "7"}, {}, "bootdelay", "7", 255, "Error: Unknow option\nUsage:\n"},
    };
    for (const Case &c : cases) {
        // Every case has at least two arguments, so the first two name the case in a failure
        // message.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        install_env(version(PLATFORM, 1, 2, 0), version(0, 8, 0, 1), c.env);
        ProcResult r = update(c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        // An empty expected prefix matches any output.
        EXPECT_TRUE(r.out.starts_with(c.says)) << r.out;
        // env_value reloads the environment from the flash model, so it sees what the child
        // process wrote.
        EXPECT_EQ(env_value(c.variable), c.value);
    }
}

TEST_F(Settings, UsageListsEveryOptionInTableOrder)
{
    ProcResult r = update({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage:\n  update [OPTION] upfw_file \n  Writes to the specified MTD device.\n"
                                  "   --help\tdisplay this help and exit\n"
                                  "   --version\toutput version information and exit\n"
                                  "   --show\tShow Sarnova AMBOOT information \n"
                                  "-u --upfw\tUpdate Sarnova upgrade images\n"))
        << r.out;
    // The -B and -S lines must sit next to each other, in that order, somewhere in the middle of
    // the listing.
    EXPECT_NE(r.out.find("\n-B --bootState [state]\tset boot state\n-S --system [id]\tSwitch Sarnova System\n"),
              std::string::npos);
    // The listing ends with the wifi0 options followed by one blank line.
    EXPECT_TRUE(r.out.ends_with("   --uboot_ver [ver]\tset uboot version , eg: xx.xx.xx.xx\n"
                                "-W --wifi0_mac [MAC]\tUpdate Sarnova AMBOOT wifi0 MAC \n"
                                "   --wifi0_ip [ip]\tUpdate Sarnova AMBOOT wifi0 ip \n"
                                "   --wifi0_mask [ip]\tUpdate Sarnova AMBOOT wifi0 mask\n"
                                "   --wifi0_gw [ip]\tUpdate Sarnova AMBOOT wifi0 gw \n\n"))
        << r.out;
}

TEST_F(Settings, VersionAndShowListTheInstalledPartitions)
{
    // The kernel entry ker1 has version 0 but the usual table size. rootpath is an extra variable
    // that appears only in the environment dump at the end of --show.
    install_env(version(PLATFORM, 1, 2, 3), version(0, 8, 0, 1), {table_text("ker1", 0), "rootpath=/nfs/fs2"});
    ProcResult v = update({"--version"});
    EXPECT_EQ(v.status, 0);
    // fs1 is marked current because bootargs names it, while uboot and fs2 appear in no boot
    // variable. ker1 is absent because --version skips entries with version 0.
    EXPECT_EQ(v.out, "Sarnova update version: 0.1.0.1\n"
                     "uboot:\n\tversion = 72.1.2.3\n\tsize    = 1024 K\n\tdate    = 2024/1/1\n"
                     "fs1:(current)\n\tversion = 0.8.0.1\n\tsize    = 1024 K\n\tdate    = 2024/1/1\n"
                     "fs2:\n\tversion = 0.1.0.0\n\tsize    = 1024 K\n\tdate    = 2024/1/1\n");
    ProcResult s = update({"--show"});
    EXPECT_EQ(s.status, 0);
    // The kernel entry has no version but a size: --show lists it.
    EXPECT_TRUE(s.out.starts_with("Sarnova update version: 1.0.1 \nuboot:\n\tversion = 72.1.2.3\n"
                                  "\tsize    = 0x00100000 (1024 K)\n\tdate    = 2024/1/1\n"
                                  "ker1:(current)\n"))
        << s.out;
    // After the table, --show copies the MTD list and then dumps the whole environment.
    EXPECT_NE(s.out.find("\nMore details:\nMtd information: "), std::string::npos);
    EXPECT_NE(s.out.find("\nrootpath=/nfs/fs2\n"), std::string::npos) << s.out;
}

TEST_F(Settings, ManualSwitchFlipsBothBanksAndRestarts)
{
    // Each case rewrites the boot variables with -S and checks both variables and the restart
    // note. Only the first "=fs" digit changes: from the usual bootargs, index 2 gives ubi.mtd=fs2
    // while root=ubi0:fs1 stays. A bootargs with no "=fs" is replaced by the default text before
    // the switch. A refused switch (unfinished bank, no "ker" in bootcmd) leaves both variables as
    // installed and writes no note.
    struct Case {
        const char *what;
        std::string index;
        std::vector<std::string> env;
        int status;
        const char *bootargs;
        const char *bootcmd;
        const char *says;
    } cases[] = {
        {"0 from bank 2", "0", {"bootargs=console=ttyAMA0 ubi.mtd=fs2", "bootcmd=nand read 0x1000000 ker2; bootm"}, 0,
         "console=ttyAMA0 ubi.mtd=fs1", "nand read 0x1000000 ker1; bootm",
         "\tFilesys will switch to fs1 after reboot!\n"},
        {"2 from bank 1", "2", {}, 0, "console=ttyAMA0,115200 ubi.mtd=fs2 root=ubi0:fs1",
         "nand read 0x1000000 ker2; bootm", "\tFilesys will switch to fs2 after reboot!\n"},
        {"1 without a file system bank", "1", {"bootargs=root=/dev/nfs"}, 0,
         "mem=1024M console=ttyAMA0,115200 ubi.mtd=fs1 root=ubi0:rootfs rw rootfstype=ubifs mmz=ddr,0,0,150M",
         "nand read 0x1000000 ker1; bootm", "\tFilesys will switch to fs1 after reboot!\n"},
        // An update that was cut off leaves its bank marked: size 0.
        {"2 to an unfinished bank", "2", {"fs2=name:fs2\tver:0x00080002\tsize:0\tdate:0x07e80101 "}, 255,
         "console=ttyAMA0,115200 ubi.mtd=fs1 root=ubi0:fs1", "nand read 0x1000000 ker1; bootm",
         "file system bank 2 was left unfinished by an interrupted update\nswitch system faild.\n"},
        {"no kernel bank", "0", {"bootcmd=bootm"}, 255, "console=ttyAMA0,115200 ubi.mtd=fs1 root=ubi0:fs1", "bootm",
         "Can't find kernel partition!\nswitch system faild.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a note from a successful case cannot show up in a refused one.
        std::remove(root().at(PATH_REBOOT_NOTE).c_str());
        install_env(version(PLATFORM, 1, 2, 3), version(0, 8, 0, 1), c.env);
        ProcResult r = update({"-S", c.index});
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_TRUE(r.out.starts_with(c.says)) << r.out;
        EXPECT_EQ(env_value("bootargs"), c.bootargs);
        EXPECT_EQ(env_value("bootcmd"), c.bootcmd);
        // A host build only notes the restart.
        EXPECT_EQ(read_file(root().at(PATH_REBOOT_NOTE)), c.status == 0 ? "reboot\n" : "");
    }
}

} // namespace
} // namespace uptest
