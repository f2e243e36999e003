// A power cut at any moment of an update leaves a device that boots: the
// old kernel and file system, untouched, or the new ones, verified and
// recorded, and never the boot loader's default environment.  Each flash
// model in turn has its power cut at its first, second, ... operation,
// until the update runs through.  (After a cut the process may go on with
// handles opened afterwards, as if the power had come back: a read cut
// while loading the environment is such a case.  What counts is what the
// flash holds at every cut.)
#include "update_fixture.h"

#include "bootenv.h"
#include "flash_model.h"
#include "ptable.h"

namespace uptest {
namespace {

using envtest::root;
using testing_nvr::read_file;
using testing_nvr::write_file;

enum mtd : unsigned { UBOOT = 0, ENV = 1, BASEPARAM = 2, LOGO = 3, KER1 = 4, KER2 = 5, FS1 = 6, FS2 = 7 };

struct new_image {
    std::vector<image_build_part> parts;
    std::string bytes;
};

new_image make_image(bool with_bld)
{
    new_image image;
    image.parts = {
        {SLOT_KER, "", std::string(3 * DEVICE_BLOCK - 1000, 'K'), version(1, 0, 0, 2), 0x07E80501},
        {SLOT_FS, "", std::string(5 * DEVICE_BLOCK + 77, 'F'), version(0, 8, 0, 2), 0x07E80502},
        {SLOT_PARAM, "", std::string(5000, 'P'), version(0, 0, 1, 6), 0x07E80503},
        {SLOT_JPG, "", std::string(3000, 'J'), version(0, 0, 1, 6), 0x07E80504},
        // Names the platform; written only as a newer boot loader.
        {SLOT_BLD2, "", "b2", version(PLATFORM, 1, 2, 3)},
    };
    if (with_bld)
        image.parts.push_back({SLOT_BLD, "", std::string(DEVICE_BLOCK + 300, 'U'), version(PLATFORM, 1, 2, 4)});
    image.bytes = image_build(image.parts);
    return image;
}

const image_build_part &part(const new_image &image, unsigned slot)
{
    for (const image_build_part &p : image.parts) {
        if (p.slot == slot)
            return p;
    }
    return image.parts.front();
}

// The partition holds the part's data, the rest of it erased.
bool holds(unsigned mtd, const std::string &data)
{
    std::string bytes = partition_bytes(mtd);
    return bytes.compare(0, data.size(), data) == 0 &&
           bytes.find_first_not_of('\xFF', data.size()) == std::string::npos;
}

// The boot loader partition after the new boot loader was written: the
// blocks it needs erased and programmed, the rest as it was.
std::string new_boot_loader(const new_image &image)
{
    const std::string &data = part(image, SLOT_BLD).data;
    size_t blocks = (data.size() + DEVICE_BLOCK - 1) / DEVICE_BLOCK * DEVICE_BLOCK;
    return data + std::string(blocks - data.size(), '\xFF') + old_contents(UBOOT).substr(blocks);
}

bool entry_is(const ptable &table, unsigned index, const image_build_part &p)
{
    const ptable_entry &e = table.entries[index];
    return e.size == p.data.size() && e.version == p.version && e.date == p.date;
}

// What a fresh start of the device finds.  cut_model is the model whose
// power was cut, so the only one that may hold half-written data.
void check_device(const new_image &image, unsigned cut_model, bool with_bld, const std::string &what)
{
    SCOPED_TRACE(what);
    env_deinit();
    testing::internal::CaptureStderr();
    ASSERT_EQ(env_init(), 0);
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings.find("using default environment"), std::string::npos) << warnings;
    ptable table;
    ASSERT_EQ(flprog_get_part_table(table, true), 0);
    std::string args = table.bootargs, cmd = table.bootcmd;
    bool old_pair = args.find("=fs1") != std::string::npos && cmd.find("ker1") != std::string::npos;
    bool new_pair = args.find("=fs2") != std::string::npos && cmd.find("ker2") != std::string::npos;
    ASSERT_TRUE(old_pair || new_pair) << args << " / " << cmd;
    // The banks in use are never touched.
    EXPECT_TRUE(partition_bytes(KER1) == old_contents(KER1));
    EXPECT_TRUE(partition_bytes(FS1) == old_contents(FS1));
    if (new_pair) {
        EXPECT_TRUE(holds(KER2, part(image, SLOT_KER).data));
        EXPECT_TRUE(holds(FS2, part(image, SLOT_FS).data));
        EXPECT_TRUE(entry_is(table, PT_KER2, part(image, SLOT_KER)));
        EXPECT_TRUE(entry_is(table, PT_FS2, part(image, SLOT_FS)));
        // The parts written in place came before the switch.
        EXPECT_TRUE(holds(BASEPARAM, part(image, SLOT_PARAM).data));
        EXPECT_TRUE(holds(LOGO, part(image, SLOT_JPG).data));
        EXPECT_TRUE(entry_is(table, PT_BASEPARAM, part(image, SLOT_PARAM)));
    }
    for (auto [mtd, slot] : {std::pair{BASEPARAM, SLOT_PARAM}, {LOGO, SLOT_JPG}}) {
        bool old_or_new = partition_bytes(mtd) == old_contents(mtd) || holds(mtd, part(image, slot).data);
        EXPECT_TRUE(old_or_new || cut_model == mtd) << "mtd" << mtd;
    }
    // Only a cut while the boot loader itself is erased or programmed
    // leaves it damaged (docs/update.md).
    std::string uboot = partition_bytes(UBOOT);
    bool uboot_whole = uboot == old_contents(UBOOT) || (with_bld && uboot == new_boot_loader(image));
    EXPECT_TRUE(uboot_whole || (with_bld && cut_model == UBOOT));
}

void cut_every_operation(bool with_bld)
{
    new_image image = make_image(with_bld);
    std::vector<unsigned> models = {ENV, KER2, FS2, BASEPARAM, LOGO};
    if (with_bld)
        models.push_back(UBOOT);
    std::string path = put_image(root().at(PATH_DEFAULT_IMAGE), image.bytes);
    for (unsigned model : models) {
        std::string faults = root().at("/dev/mtd" + std::to_string(model)) + ".faults";
        for (int n = 0;; n++) {
            lay_out_device({table_text("baseparam", version(0, 0, 1, 5)), table_text("logo", version(0, 0, 1, 5))});
            ASSERT_TRUE(write_file(faults, "power_cut_after " + std::to_string(n) + "\n"));
            std::string out;
            int rc = run_update_main({"-u", path}, &out);
            bool finished = read_file(faults).find("power_cut_after") != std::string::npos;
            std::remove(faults.c_str());
            if (finished) {
                ASSERT_EQ(rc, 0) << out;
                check_device(image, model, with_bld, "finished, mtd" + std::to_string(model));
                break;
            }
            check_device(image, model, with_bld, "mtd" + std::to_string(model) + " cut at " + std::to_string(n));
            ASSERT_LT(n, 500) << "the update never ends";
        }
    }
}

TEST(PowerCutUpdate, KernelFileSystemParametersAndLogo)
{
    cut_every_operation(false);
}

TEST(PowerCutUpdate, WithTheBootLoader)
{
    cut_every_operation(true);
}

} // namespace
} // namespace uptest
