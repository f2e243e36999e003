#include "update_fixture.h"

#include <cstdio>

namespace uptest {

std::vector<image_build_part> typical_parts(uint32_t fs_version)
{
    return {
        {SLOT_BLD, "", std::string(1500, 'b'), version(PLATFORM, 1, 2, 4), 0x07E80501, 0x80800000, 1},
        {SLOT_KER, "", std::string(2048, 'k'), version(1, 0, 0, 2), 0x07E80501, 0x80008000, 0},
        {SLOT_FS, "", std::string(3000, 'f'), fs_version, 0x07E80502, 0, 0},
        {SLOT_CMD, "", std::string(1025, 'c'), version(1, 0, 0, 1), 0x07E80503, 0, 0},
        {SLOT_JPG, "", std::string(700, 'j'), version(0, 0, 1, 0), 0x07E80504, 0, 0},
    };
}

std::string put_image(const std::string &path, const std::string &bytes)
{
    EXPECT_TRUE(testing_nvr::write_file(path, bytes));
    return path;
}

std::string table_text(const char *name, uint32_t ver)
{
    char text[128];
    snprintf(text, sizeof text, "%s=name:%s\tver:0x%08x\tsize:%u\tdate:0x%08x ", name, name, ver, 0x100000u,
             0x07E80101u);
    return text;
}

void install_env(uint32_t bld_version, uint32_t fs_version, std::vector<std::string> extra)
{
    std::vector<std::string> all = {"bootargs=console=ttyAMA0,115200 ubi.mtd=fs1 root=ubi0:fs1",
                                    "bootcmd=nand read 0x1000000 ker1; bootm", table_text("uboot", bld_version),
                                    table_text("fs1", fs_version), table_text("fs2", version(0, 1, 0, 0))};
    // Extra texts come first: the first text of a name is the one read.
    all.insert(all.begin(), extra.begin(), extra.end());
    std::string data;
    for (const std::string &t : all)
        data += t + '\0';
    data += '\0';
    envtest::make_flash(envtest::make_copy(data, 1), envtest::make_copy(envtest::texts({}), 0, false));
}

} // namespace uptest
