/*
 * Tests a file-backed flash model reached through the flash_ calls: flash_model_create makes an
 * image with a geometry side file at a path, and flash_open returns a handle whose info, reads,
 * writes, erases and bad-block marks act on that image. A ".faults" file beside the image injects
 * failures, lost writes and a power cut, which the model reads during later calls. Each TEST_F
 * recreates the image at /dev/mtd7 under one shared root, so its contents never carry over between
 * tests. Partitions add /dev/mtdN images and /proc/mtd lines, and /dev/null exercises the real MTD
 * ioctl path.
 */
#include "flash.h"
#include "flash_model.h"
#include "harness.h"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using testing_nvr::file_exists;
using testing_nvr::read_file;
using testing_nvr::write_file;

namespace {

constexpr uint32_t BLOCK = 0x4000;
constexpr uint32_t PAGE = 512;
// NAND is four 16 KiB blocks (0x10000 bytes) with 512-byte pages and 16 bytes of out-of-band data;
// NOR has a page size of 1 and no OOB, so any byte offset can be programmed.
constexpr flash_info NAND = {FLASH_NAND, 4 * BLOCK, BLOCK, PAGE, 16};
constexpr flash_info NOR = {FLASH_NOR, 4 * BLOCK, BLOCK, 1, 0};

// One root per test process: device paths read NVR_ROOT once.
const testing_nvr::TempRoot &root()
{
    static testing_nvr::TempRoot r;
    // The static bool runs setenv only on the first call, before any device path is built.
    static bool set = setenv("NVR_ROOT", r.path().c_str(), 1) == 0;
    (void)set;
    return r;
}

class FlashModel : public ::testing::Test {
protected:
    // Every fixture builds the same path, so fresh() replaces whatever image the previous test
    // left.
    std::string path = root().at("/dev/mtd7");

    flash_handle fresh(const flash_info &geometry)
    {
        // EXPECT rather than ASSERT because the helper returns a value; a failed create shows up
        // as a null handle that callers check.
        EXPECT_EQ(flash_model_create(path, geometry), 0);
        return flash_open(path, flash_mode::read_write);
    }
    std::vector<uint8_t> read_back(flash_device &dev, uint32_t offset, size_t n)
    {
        std::vector<uint8_t> out(n);
        // flash_read must return the full count; out keeps size n either way, so callers can still
        // compare it.
        EXPECT_EQ(flash_read(dev, offset, out), static_cast<ssize_t>(n));
        return out;
    }
};

TEST_F(FlashModel, ReportsTheGeometryOfItsSideFile)
{
    flash_handle dev = fresh(NAND);
    ASSERT_TRUE(dev);
    flash_info info{};
    ASSERT_EQ(flash_get_info(*dev, info), 0);
    EXPECT_EQ(info.type, FLASH_NAND);
    EXPECT_EQ(info.size, 4 * BLOCK);
    EXPECT_EQ(info.erase_size, BLOCK);
    EXPECT_EQ(info.page_size, PAGE);
    EXPECT_EQ(info.oob_size, 16u);
    // A freshly created image reads as erased, all 0xFF.
    EXPECT_EQ(read_back(*dev, 0, 8), std::vector<uint8_t>(8, 0xFF));
}

TEST_F(FlashModel, ProgrammingClearsBitsOnlyAndNandTakesWholePages)
{
    // NAND needs a page-aligned offset and whole pages, so PAGE+1 and a length of PAGE-1 are
    // refused; NOR takes one byte at offset 3 but refuses two bytes at the last byte, which run
    // past 0x10000.
    struct Case {
        flash_info geometry;
        uint32_t offset;
        size_t length;
        bool accepted;
    } cases[] = {
        {NAND, PAGE, PAGE, true},  {NAND, PAGE + 1, PAGE, false}, {NAND, 0, PAGE - 1, false},
        {NOR, 3, 1, true},         {NOR, 4 * BLOCK - 1, 2, false},
    };
    for (const Case &c : cases) {
        flash_handle dev = fresh(c.geometry);
        // Programming only clears bits: 0xF0 and then 0x3F over the same bytes leave 0xF0 & 0x3F =
        // 0x30, and erasing the block brings back 0xFF.
        std::vector<uint8_t> high(c.length, 0xF0), low(c.length, 0x3F);
        ssize_t expect = c.accepted ? static_cast<ssize_t>(c.length) : -1;
        ASSERT_EQ(flash_write(*dev, c.offset, high), expect) << c.offset << "+" << c.length;
        if (!c.accepted) {
            EXPECT_EQ(errno, EINVAL);
            continue;
        }
        ASSERT_EQ(flash_write(*dev, c.offset, low), expect);
        EXPECT_EQ(read_back(*dev, c.offset, c.length), std::vector<uint8_t>(c.length, 0x30));
        // c.offset - c.offset % BLOCK rounds down to the block start, for example 512 to 0 and 3
        // to 0.
        ASSERT_EQ(flash_erase(*dev, c.offset - c.offset % BLOCK, BLOCK), 0);
        EXPECT_EQ(read_back(*dev, c.offset, c.length), std::vector<uint8_t>(c.length, 0xFF));
    }
}

TEST_F(FlashModel, EraseTakesWholeBlocks)
{
    flash_handle dev = fresh(NAND);
    EXPECT_EQ(flash_erase(*dev, PAGE, BLOCK), -1);
    EXPECT_EQ(flash_erase(*dev, 0, BLOCK / 2), -1);
    // Three blocks plus two runs past the four-block image; the next erase ends exactly at the end
    // and succeeds.
    EXPECT_EQ(flash_erase(*dev, 3 * BLOCK, 2 * BLOCK), -1);
    EXPECT_EQ(flash_erase(*dev, 2 * BLOCK, 2 * BLOCK), 0);
}

TEST_F(FlashModel, BadBlocksRefuseEraseAndWriteAndStayMarked)
{
    flash_handle dev = fresh(NAND);
    // An offset inside block 1 marks the whole block, and reopening shows the mark is kept in the
    // image, not in the handle.
    ASSERT_EQ(flash_mark_bad(*dev, BLOCK + 7), 0);
    dev = flash_open(path, flash_mode::read_write);
    ASSERT_TRUE(dev);
    EXPECT_EQ(flash_block_is_bad(*dev, BLOCK), 1);
    EXPECT_EQ(flash_block_is_bad(*dev, 2 * BLOCK), 0);
    EXPECT_EQ(flash_erase(*dev, BLOCK, BLOCK), -1);
    EXPECT_EQ(errno, EIO);
    std::vector<uint8_t> page(PAGE, 0);
    EXPECT_EQ(flash_write(*dev, BLOCK, page), -1);
    // Erasing blocks 0 to 1 fails as a whole because the range holds the bad block.
    EXPECT_EQ(flash_erase(*dev, 0, 2 * BLOCK), -1); // a range that holds it
    // Reads still work on a bad block.
    EXPECT_EQ(read_back(*dev, BLOCK, PAGE).size(), PAGE);

    flash_handle nor = fresh(NOR);
    EXPECT_EQ(flash_block_is_bad(*nor, 0), 0);
    // NOR never reports a bad block and refuses the mark.
    EXPECT_EQ(flash_mark_bad(*nor, 0), -1);
}

TEST_F(FlashModel, InjectedFaults)
{
    std::vector<uint8_t> page(PAGE, 0);
    std::vector<uint8_t> out(PAGE);
    flash_handle dev = fresh(NAND);
    // The erase of the block at 0x4000 fails with EIO, the bad-block query fails, and the write at
    // 0x8000 is dropped; block 0 and 0x C000 behave normally.
    ASSERT_TRUE(write_file(path + ".faults", "fail erase 0x4000\nfail isbad\nlose 0x8000\n"));
    EXPECT_EQ(flash_erase(*dev, 0, BLOCK), 0);
    EXPECT_EQ(flash_erase(*dev, BLOCK, BLOCK), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(flash_block_is_bad(*dev, 0), -1);
    // A lost write reports success and stores nothing: only a read-back sees it.
    EXPECT_EQ(flash_write(*dev, 2 * BLOCK, page), static_cast<ssize_t>(PAGE));
    EXPECT_EQ(read_back(*dev, 2 * BLOCK, PAGE), std::vector<uint8_t>(PAGE, 0xFF));
    EXPECT_EQ(flash_write(*dev, 3 * BLOCK, page), static_cast<ssize_t>(PAGE));
    EXPECT_EQ(read_back(*dev, 3 * BLOCK, PAGE), page);
}

TEST_F(FlashModel, PowerCutLeavesTheOperationHalfDoneAndTheDeviceDead)
{
    struct Case {
        const char *what;
        bool erase;
        uint8_t first_half, second_half;
    } cases[] = {
        {"erase", true, 0xFF, 0x00},
        {"write", false, 0x00, 0xFF},
    };
    for (const Case &c : cases) {
        flash_handle dev = fresh(NAND);
        std::vector<uint8_t> zeros(BLOCK, 0);
        // For the erase case the block is zeroed first, so a half-done erase shows as 0xFF
        // followed by 0x00.
        if (c.erase) {
            ASSERT_EQ(flash_write(*dev, 0, zeros), static_cast<ssize_t>(BLOCK));
        }
        // Two operations complete, the third is cut.
        ASSERT_TRUE(write_file(path + ".faults", "power_cut_after 2\n"));
        // The info query and the bad-block check on this second handle are the two operations that
        // complete, so the erase or write that follows is the one cut, across handles.
        flash_handle other = flash_open(path, flash_mode::read_only);
        flash_info info{};
        EXPECT_EQ(flash_get_info(*dev, info), 0);
        EXPECT_EQ(flash_block_is_bad(*other, 0), 0);
        EXPECT_EQ(c.erase ? flash_erase(*dev, 0, BLOCK) : flash_write(*dev, 0, zeros), -1) << c.what;
        EXPECT_EQ(flash_get_info(*dev, info), -1) << "a dead device answers nothing";
        EXPECT_EQ(flash_get_info(*other, info), -1) << "every handle of the process died";

        flash_handle after = flash_open(path, flash_mode::read_only);
        ASSERT_TRUE(after);
        // The first half holds the new state and the second half the old: an erase leaves 0xFF at
        // byte 0 and 0x00 at the last byte, and a write leaves 0x00 then 0xFF.
        EXPECT_EQ(read_back(*after, 0, 1)[0], c.first_half) << c.what;
        EXPECT_EQ(read_back(*after, BLOCK - 1, 1)[0], c.second_half) << c.what;
        // The cut empties the faults file, so the new handle works normally.
        EXPECT_EQ(read_file(path + ".faults"), "") << "the cut is used up";
    }
}

TEST_F(FlashModel, PartitionsAppearInProcMtd)
{
    // Calling root() first sets NVR_ROOT before the partition helper builds its paths.
    root();
    ASSERT_EQ(flash_model_add_partition(0, "uboot", NOR), 0);
    ASSERT_EQ(flash_model_add_partition(1, "env", NAND), 0);
    // Sizes print as eight hex digits: 4 * 0x4000 = 0x10000 for each partition, NOR or NAND.
    EXPECT_EQ(read_file(root().at("/proc/mtd")), "dev:    size   erasesize  name\n"
                                                   "mtd0: 00010000 00004000 \"uboot\"\n"
                                                   "mtd1: 00010000 00004000 \"env\"\n");
    flash_handle dev = flash_open(root().at("/dev/mtd1"), flash_mode::read_only);
    ASSERT_TRUE(dev);
    flash_info info{};
    ASSERT_EQ(flash_get_info(*dev, info), 0);
    EXPECT_EQ(info.type, FLASH_NAND);
}

TEST(FlashMtd, CharacterDevicesGoThroughTheMtdIoctls)
{
    // /dev/null is no MTD device: the MTD side answers, and MEMGETINFO fails.
    flash_handle dev = flash_open("/dev/null", flash_mode::read_only);
    ASSERT_TRUE(dev);
    flash_info info{};
    EXPECT_EQ(flash_get_info(*dev, info), -1);
    // ENOTTY is the errno an ioctl gives on a device that does not support it.
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_FALSE(flash_open(root().at("/dev/absent"), flash_mode::read_only));
}

TEST(FlashModelFile, MissingGeometryIsNoDevice)
{
    std::string bare = root().at("/dev/bare");
    ASSERT_TRUE(write_file(bare, std::string(BLOCK, '\xFF')));
    // A raw image without geometry opens as no device, and opening it does not create a ".geom"
    // file.
    EXPECT_FALSE(flash_open(bare, flash_mode::read_only));
    EXPECT_FALSE(file_exists(bare + ".geom"));
}

} // namespace
