// The two flash writers on flash models: the NAND writer's geometries,
// bad and failing blocks and padding; the boot loader writer's
// verification and its refusal to rewrite what is already there.
#include "update_fixture.h"

#include "flash_model.h"
#include "flash_writers.h"
#include "unique_fd.h"

#include <fcntl.h>
#include <functional>

namespace uptest {
namespace {

using envtest::root;
using testing_nvr::read_file;
using testing_nvr::write_file;

constexpr char NODE[] = "/dev/mtd9";
constexpr uint32_t BLOCK = 0x4000;

flash_info small_nand(uint32_t blocks, uint32_t page = 512, uint32_t oob = 16)
{
    return {FLASH_NAND, blocks * BLOCK, BLOCK, page, oob};
}

struct written {
    int rc;
    std::string out, err;
    std::string flash; // the model's bytes afterwards
    std::string geom;  // its geometry file (bad blocks added by the writer)
};

// A fresh model of that geometry holding old contents (0x00 bytes), with
// the bad block given (an offset, or none).
void make_model(const flash_info &geo, const char *bad = nullptr)
{
    std::string model = root().at(NODE);
    ASSERT_EQ(flash_model_create(model, geo), 0);
    ASSERT_TRUE(write_file(model, std::string(geo.size, '\0')));
    if (bad) {
        ASSERT_TRUE(write_file(model + ".geom", read_file(model + ".geom") + "bad " + bad + "\n"));
    }
}

// Runs the writer on the model with data as an image part, under the
// faults given.
written run_writer(decltype(&nand_write_part) writer, const std::string &data, const std::string &faults = "",
                   const std::function<void(image_part &)> &spoil = {})
{
    std::vector<image_build_part> parts = {{SLOT_FS, "", data}};
    std::string image = image_build(parts);
    image_part part = reinterpret_cast<const image_header *>(image.data())->parts[SLOT_FS];
    if (spoil)
        spoil(part);
    std::string path = put_image(root().at("/dev/shm/part.bin"), image);
    std::string model = root().at(NODE);
    if (!faults.empty()) {
        EXPECT_TRUE(write_file(model + ".faults", faults));
    }
    unique_fd fd(open(path.c_str(), O_RDONLY));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    written w;
    w.rc = writer(fd.get(), part, NODE, nullptr);
    w.out = testing::internal::GetCapturedStdout();
    w.err = testing::internal::GetCapturedStderr();
    std::remove((model + ".faults").c_str());
    w.flash = read_file(model);
    w.geom = read_file(model + ".geom");
    return w;
}

std::string ff(size_t n)
{
    return std::string(n, '\xFF');
}

// "" when the bytes are equal, else where they first differ (the flash is
// too large to print).
std::string difference(const std::string &actual, const std::string &expected)
{
    if (actual == expected)
        return "";
    size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        i++;
    return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at " + std::to_string(i);
}

TEST(NandWriter, PagesBlocksAndFaults)
{
    std::string two_blocks(2 * BLOCK - 100, 'd');
    struct Case {
        const char *what;
        std::string data;
        flash_info geo;
        std::string faults;
        const char *bad;  // a block marked bad before the write, or nullptr
        int rc;
        size_t at;        // where the data must start on the flash
        const char *says; // in the output
    } cases[] = {
        {"1-byte part: one page, the rest 0xFF", "x", small_nand(4), "", nullptr, 0, 0, "image_length = 0x00000001\n"},
        {"bad first block is skipped", two_blocks, small_nand(4), "", "0x0", 0, BLOCK,
         "Bad block at 0, 1 block(s) from 0 will be skipped\n"},
        {"no good block left", two_blocks, small_nand(2), "lose 0x4000\n", nullptr, -1, 0,
         "Data was only partially written due to error\n"},
        {"too big", std::string(4 * BLOCK + 1, 'b'), small_nand(4), "", nullptr, -1, 0,
         "Input file does not fit into device\n"},
        {"the last page padded to a full page", std::string(4 * BLOCK - 1, 'e'), small_nand(4), "", nullptr, 0, 0, ""},
        {"page 256, spare 8", "abc", small_nand(2, 256, 8), "", nullptr, 0, 0, ""},
        {"page 2048, spare 64", "abc", small_nand(2, 2048, 64), "", nullptr, 0, 0, ""},
        {"page 2048, spare 60", "abc", small_nand(2, 2048, 60), "", nullptr, 0, 0, ""},
        {"page 4096 is unknown", "abc", small_nand(2, 4096, 128), "", nullptr, -1, 0, "Unknown flash (not normal NAND)\n"},
        {"a write error ends the loop", "abc", small_nand(2), "fail write\n", nullptr, -1, 0, "pwrite: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        make_model(c.geo, c.bad);
        written w = run_writer(nand_write_part, c.data, c.faults);
        EXPECT_EQ(w.rc, c.rc) << w.out << w.err;
        EXPECT_NE((w.out + w.err).find(c.says), std::string::npos) << w.out << w.err;
        if (c.rc != 0)
            continue;
        EXPECT_EQ(difference(w.flash.substr(c.at, c.data.size()), c.data), "");
        // The whole partition was erased first; the pad is 0xFF as well.
        EXPECT_EQ(difference(w.flash.substr(c.at + c.data.size()), ff(c.geo.size - c.at - c.data.size())), "");
        // A bad block is neither erased nor written.
        EXPECT_EQ(difference(w.flash.substr(0, c.at), std::string(c.at, '\0')), "");
    }
}

TEST(NandWriter, TheLostBlockIsMarkedBadAndItsDataMovesOn)
{
    std::string data(2 * BLOCK - 100, 'd');
    make_model(small_nand(4));
    written w = run_writer(nand_write_part, data, "lose 0x4000\n");
    ASSERT_EQ(w.rc, 0) << w.out;
    EXPECT_NE(w.geom.find("bad 0x4000\n"), std::string::npos) << w.geom;
    EXPECT_EQ(difference(w.flash.substr(0, BLOCK), data.substr(0, BLOCK)), "");
    EXPECT_EQ(difference(w.flash.substr(2 * BLOCK, BLOCK - 100), data.substr(BLOCK)), "");
}

TEST(NandWriter, BytesThatDoNotMatchTheEntryCrcAreNotAccepted)
{
    // The image changed after its check: what reached the flash is not
    // what the header promised.
    make_model(small_nand(2));
    written w = run_writer(nand_write_part, "abc", "", [](image_part &p) { p.crc ^= 1; });
    EXPECT_EQ(w.rc, -1);
    EXPECT_NE(w.out.find("differs from the image's"), std::string::npos) << w.out;
}

TEST(BootLoaderWriter, WritesVerifiesAndSparesTheSameBytes)
{
    std::string data(3 * BLOCK / 2 + 5, 'u'); // not a whole page: the pad makes it one
    struct Case {
        const char *what;
        std::string faults;
        bool already_there;
        int rc;
        const char *says;
    } cases[] = {
        {"written and verified", "", false, 0, ""},
        {"a block that loses its writes fails the comparison", "lose 0x4000\n", false, -1,
         "File does not seem to match flash data. "},
        {"an erase error", "fail erase\n", false, -1, "Fail erasing blocks from 0x00000000-0x00008000 on /dev/mtd9 \n"},
        {"the same bytes are not erased again", "fail erase\n", true, 0, "already holds this image"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        make_model(small_nand(4));
        if (c.already_there) {
            ASSERT_EQ(run_writer(bld_write_part, data).rc, 0);
        }
        written w = run_writer(bld_write_part, data, c.faults);
        EXPECT_EQ(w.rc, c.rc) << w.out << w.err;
        EXPECT_NE(w.out.find(c.says), std::string::npos) << w.out;
        if (c.rc == 0) {
            EXPECT_EQ(difference(w.flash.substr(0, data.size()), data), "");
            EXPECT_EQ(difference(w.flash.substr(data.size(), 2 * BLOCK - data.size()), ff(2 * BLOCK - data.size())), "");
        }
    }
    make_model(small_nand(4));
    written big = run_writer(bld_write_part, std::string(4 * BLOCK + 1, 'b'));
    EXPECT_EQ(big.rc, -1);
    EXPECT_EQ(big.out, "The image length > mtd size ! ");
}

} // namespace
} // namespace uptest
