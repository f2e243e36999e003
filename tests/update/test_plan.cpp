// What an update writes where: the banks not in use, the parts written in
// place by their version rules, and the command lines that boot the banks
// written.
#include "update_fixture.h"

#include "mtd_map.h"
#include "result.h"
#include "text.h"
#include "upgrade.h"

#include <cstring>
#include <map>

namespace uptest {
namespace {

// A write_plan reduced to names, so whole plans compare with one EXPECT_EQ.
struct planned {
    std::map<std::string, std::string> writes; // slot name -> partition
    std::string bootargs, bootcmd;
    int rc;
    std::string out;
};

// Gives every ptable index a node /dev/mtdN, so no partition is missing unless a case clears one.
mtd_map every_partition()
{
    mtd_map map;
    for (size_t i = 0; i < PTABLE_COUNT; i++)
        map[i].node = "/dev/mtd" + std::to_string(i);
    return map;
}

// Runs plan_update with stdout captured and maps each of the plan's count writes from slot name to
// partition name. If a slot were written twice, the map would keep only the last target.
planned plan(const image_header &header, const ptable &table, const mtd_map &map = every_partition())
{
    write_plan p;
    testing::internal::CaptureStdout();
    planned result;
    result.rc = plan_update(header, table, map, p);
    result.out = testing::internal::GetCapturedStdout();
    for (size_t i = 0; i < p.count; i++)
        result.writes[IMAGE_SLOTS[p.writes[i].slot].name] = PTABLE_NAMES[p.writes[i].partition];
    result.bootargs = p.bootargs;
    result.bootcmd = p.bootcmd;
    return result;
}

// A table holding the given boot strings, with versions set only for uboot, baseparam and logo.
// The other entries stay zero.
ptable installed(const char *bootargs, const char *bootcmd)
{
    ptable t{};
    copy_text(t.bootargs, bootargs);
    copy_text(t.bootcmd, bootcmd);
    t.entries[PT_UBOOT].version = version(PLATFORM, 1, 2, 3);
    t.entries[PT_BASEPARAM].version = version(0, 0, 1, 5);
    t.entries[PT_LOGO].version = version(0, 0, 1, 5);
    return t;
}

// Each listed slot gets its name, offset 2048, size 100 and the given version, which is enough for
// it to count as present. No part data lies behind it, because plan_update reads only the header
// and the table.
image_header header_with(std::initializer_list<std::pair<unsigned, uint32_t>> parts)
{
    image_header h{};
    for (auto [slot, ver] : parts) {
        image_part &p = h.parts[slot];
        copy_text(p.name, IMAGE_SLOTS[slot].name);
        p.offset = 2048;
        p.size = 100;
        p.version = ver;
    }
    return h;
}

// The file-system bank is read from ubi.mtd= in bootargs and the kernel bank from bootcmd. Each
// one independently goes to the other bank, and both strings are rewritten by swapping only the
// bank name.
TEST(Plan, EachBankGoesWhereItsFlippedVariablePoints)
{
    image_header h = header_with({{SLOT_KER, 1}, {SLOT_FS, 1}});
    struct Case {
        const char *fs_now, *ker_now, *fs_next, *ker_next;
    } cases[] = {
        {"fs1", "ker1", "fs2", "ker2"},
        {"fs1", "ker2", "fs2", "ker1"}, // the running kernel is never overwritten
        {"fs2", "ker1", "fs1", "ker2"},
        {"fs2", "ker2", "fs1", "ker1"},
    };
    for (const Case &c : cases) {
        std::string args = std::string("console=ttyAMA0 ubi.mtd=") + c.fs_now + " root=ubi0:rootfs";
        std::string cmd = std::string("nand read 0x1000000 ") + c.ker_now + "; bootm";
        planned p = plan(h, installed(args.c_str(), cmd.c_str()));
        SCOPED_TRACE(std::string(c.fs_now) + " " + c.ker_now);
        ASSERT_EQ(p.rc, 0) << p.out;
        EXPECT_EQ(p.writes, (std::map<std::string, std::string>{{"ker", c.ker_next}, {"fs", c.fs_next}}));
        EXPECT_EQ(p.bootargs, std::string("console=ttyAMA0 ubi.mtd=") + c.fs_next + " root=ubi0:rootfs");
        EXPECT_EQ(p.bootcmd, std::string("nand read 0x1000000 ") + c.ker_next + "; bootm");
        // The plan's output names the bank currently in use.
        EXPECT_NE(p.out.find(std::string("  current is ") + c.fs_now), std::string::npos) << p.out;
    }
}

TEST(Plan, PartsWrittenInPlaceFollowTheirVersionRules)
{
    const uint32_t bld_installed = version(PLATFORM, 1, 2, 3);
    struct Case {
        const char *what;
        unsigned slot;
        uint32_t ver;
        const char *target; // nullptr: not written
    } cases[] = {
        {"bld newer", SLOT_BLD, bld_installed + 1, "uboot"},
        {"bld equal", SLOT_BLD, bld_installed, "uboot"},
        {"bld older", SLOT_BLD, bld_installed - 1, nullptr},
        {"bld of another variant (byte c)", SLOT_BLD, version(PLATFORM, 1, 3, 9), nullptr},
        {"bld2 newer", SLOT_BLD2, bld_installed + 1, "uboot"},
        {"bld2 equal", SLOT_BLD2, bld_installed, nullptr},
        {"param differs", SLOT_PARAM, version(0, 0, 1, 4), "baseparam"},
        {"param equal", SLOT_PARAM, version(0, 0, 1, 5), nullptr},
        {"param of another byte c", SLOT_PARAM, version(0, 0, 2, 6), nullptr},
        {"jpg differs", SLOT_JPG, version(0, 0, 1, 6), "logo"},
        {"jpg of another byte c", SLOT_JPG, version(0, 0, 0, 6), nullptr},
        {"cmd never", SLOT_CMD, 1, nullptr},
        {"tool never", SLOT_TOOL, 1, nullptr},
    };
    for (const Case &c : cases) {
        // ker and fs are always included so that the plan succeeds; only the tested slot's entry
        // is looked at.
        image_header h = header_with({{SLOT_KER, 1}, {SLOT_FS, 1}, {c.slot, c.ver}});
        planned p = plan(h, installed("ubi.mtd=fs1", "ker1"));
        ASSERT_EQ(p.rc, 0) << c.what;
        auto it = p.writes.find(IMAGE_SLOTS[c.slot].name);
        if (c.target) {
            ASSERT_NE(it, p.writes.end()) << c.what;
            EXPECT_EQ(it->second, c.target) << c.what;
        } else {
            EXPECT_EQ(it, p.writes.end()) << c.what;
        }
    }
}

// Each refusal is checked by its result code and by the end of what the plan printed.
TEST(Plan, RefusalsBeforeAnythingIsWritten)
{
    image_header both = header_with({{SLOT_KER, 1}, {SLOT_FS, 1}});
    image_header no_fs = header_with({{SLOT_KER, 1}});
    image_header no_ker = header_with({{SLOT_FS, 1}});
    // Clearing fs2's node makes the target bank look absent from /proc/mtd, although the boot
    // strings are valid.
    mtd_map no_fs2 = every_partition();
    no_fs2[PT_FS2].node.clear();
    struct Case {
        const char *what;
        const image_header &header;
        ptable table;
        mtd_map map;
        int rc;
        const char *message;
    } cases[] = {
        {"NFS root", both, installed("root=/dev/nfs nfsroot=1.2.3.4:/srv", "ker1"), every_partition(),
         UPDATE_PTB_FAILED, "cmdline: root=/dev/nfs nfsroot=1.2.3.4:/srv \nbootargs not find fs, maybe NFS!\n"},
        {"fs bank 3", both, installed("ubi.mtd=fs3", "ker1"), every_partition(), UPDATE_PTB_FAILED,
         "unknow fs partition!\n"},
        {"no kernel in bootcmd", both, installed("ubi.mtd=fs1", "bootm"), every_partition(), UPDATE_PTB_FAILED,
         " bootcmd is null!\n"},
        {"kernel bank x", both, installed("ubi.mtd=fs1", "kerx"), every_partition(), UPDATE_PTB_FAILED,
         "  unknow bootcmd!\n"},
        {"no file system", no_fs, installed("ubi.mtd=fs1", "ker1"), every_partition(), UPDATE_FILESYS_FAILED,
         "No filesys image!\n"},
        {"no kernel", no_ker, installed("ubi.mtd=fs1", "ker1"), every_partition(), UPDATE_KERNEL_FAILED,
         "No filesys image!\n"},
        {"target bank not in /proc/mtd", both, installed("ubi.mtd=fs1", "ker1"), no_fs2, UPDATE_PTB_FAILED,
         "no MTD partition \"fs2\" in /proc/mtd\n"},
    };
    for (const Case &c : cases) {
        planned p = plan(c.header, c.table, c.map);
        EXPECT_EQ(p.rc, c.rc) << c.what;
        // Only the tail of the output is compared, since the plan prints progress lines before it
        // refuses.
        EXPECT_TRUE(p.out.ends_with(c.message)) << c.what << ": " << p.out;
    }
}

// parse_mtd_line returns the ptable index whose name exactly matches the quoted name, with the
// node taken from the mtdN prefix. Any other line gives -1 and leaves the node empty. A line
// without a trailing newline is still read.
TEST(MtdMap, PartitionsAreFoundByTheirExactName)
{
    struct Case {
        const char *line;
        int index;
        const char *node;
    } cases[] = {
        {"mtd7: 02000000 00020000 \"fs2\"\n", PT_FS2, "/dev/mtd7"},
        {"mtd9: 02000000 00020000 \"rootfs2\"\n", -1, ""}, // contains "fs2", is not it
        {"mtd3: 00100000 00020000 \"fs2-backup\"\n", -1, ""},
        {"dev:    size   erasesize  name\n", -1, ""},
        {"mtd0: 00100000 00020000 \"uboot\"", PT_UBOOT, "/dev/mtd0"},
    };
    for (const Case &c : cases) {
        mtd_partition p;
        EXPECT_EQ(parse_mtd_line(c.line, p), c.index) << c.line;
        EXPECT_EQ(p.node, c.node) << c.line;
    }
}

} // namespace
} // namespace uptest
