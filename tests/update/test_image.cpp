// Reading the image: the header, the per-part CRC checks and the listing.
#include "update_fixture.h"

#include "text.h"

#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace uptest {
namespace {

using envtest::root;

struct Output {
    int rc;
    std::string out, err;
};

// Runs the callable while gtest captures stdout and stderr, so the return code and both streams
// come back together. Both captures start before the call and are both collected after it, which
// leaves no capture open for the next call.
Output captured(const std::function<int()> &run)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int rc = run();
    std::string out = testing::internal::GetCapturedStdout();
    return {rc, out, testing::internal::GetCapturedStderr()};
}

// Reads the string's bytes as an image_header and returns a reference into that buffer, so
// assigning through it edits the image itself. The reference is only good while the string keeps
// its storage: a resize may move it. The string must hold a whole header, and slot is not
// range-checked.
image_part &entry(std::string &image, unsigned slot)
{
    return reinterpret_cast<image_header *>(image.data())->parts[slot];
}

// image_open accepts any file at least IMAGE_HEADER_SIZE bytes long, even an all-zero header, and
// copies those bytes. A shorter file, an empty one or a missing one gives -1.
TEST(ImageHeader, ReadsOnlyFilesThatHoldAWholeHeader)
{
    std::string good = image_build(typical_parts());
    struct Case {
        const char *what;
        std::string bytes; // nullopt-like: "absent" means no file
        bool present;
        int rc;
        const char *err;
    } cases[] = {
        {"typical image", good, true, 0, ""},
        {"header only", std::string(IMAGE_HEADER_SIZE, '\0'), true, 0, ""},
        {"one byte short", good.substr(0, IMAGE_HEADER_SIZE - 1), true, -1, "is no valid image\n"},
        {"empty", "", true, -1, "is no valid image\n"},
        {"no file", "", false, -1, "open output imager: No such file or directory\n"},
    };
    // Every case uses the same path, so the file is removed first; otherwise the "no file" case
    // would find the file left by the case before it.
    for (const Case &c : cases) {
        std::string path = root().at("/dev/shm/header.bin");
        std::remove(path.c_str());
        if (c.present)
            put_image(path, c.bytes);
        upgrade_image image;
        Output o = captured([&] { return image_open(path.c_str(), image); });
        EXPECT_EQ(o.rc, c.rc) << c.what;
        // For a missing file only the end of the message is compared. A file that exists but is
        // too short must give the exact "Bad size" line with the quoted path.
        EXPECT_TRUE(o.err.ends_with(c.err)) << c.what << ": " << o.err;
        if (c.rc == -1 && c.present) {
            EXPECT_EQ(o.err, "Bad size: \"" + path + "\" is no valid image\n") << c.what;
        }
        if (c.rc == 0) {
            // On success the header is byte for byte the first IMAGE_HEADER_SIZE bytes of the
            // file.
            EXPECT_EQ(std::memcmp(&image.header, c.bytes.data(), IMAGE_HEADER_SIZE), 0) << c.what;
        }
    }
}

// The image lies in a folder anyone may write to: a link planted at its name,
// or a file that others may change after the checks, is not taken.
TEST(ImageHeader, RefusesLinksAndFilesOthersMayChange)
{
    std::string good = put_image(root().at("/dev/shm/good.bin"), image_build(typical_parts()));
    std::string link = root().at("/dev/shm/link.bin");
    std::remove(link.c_str());
    // The link points at a valid image, so the -1 comes only from the open going through a link.
    ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
    upgrade_image image;
    EXPECT_EQ(captured([&] { return image_open(link.c_str(), image); }).rc, -1);

    // 0666 lets group and others write and is refused with the message below. 0640 lets the group
    // read but gives write only to the owner, and is accepted.
    ASSERT_EQ(chmod(good.c_str(), 0666), 0);
    Output o = captured([&] { return image_open(good.c_str(), image); });
    EXPECT_EQ(o.rc, -1);
    EXPECT_EQ(o.err, "\"" + good + "\" is not a regular file that only its owner may change\n");
    ASSERT_EQ(chmod(good.c_str(), 0640), 0);
    EXPECT_EQ(captured([&] { return image_open(good.c_str(), image); }).rc, 0);
}

// Opening only reads the header, so every spoiled image still opens. check_img_crc then rereads
// each present part and compares it with its CRC, naming the first part that fails.
TEST(ImageCrc, EveryPresentPartMustMatchItsCrc)
{
    struct Case {
        const char *what;
        std::function<void(std::string &)> spoil;
        int rc;
        const char *message; // in the output, or nullptr
    } cases[] = {
        {"typical image", [](std::string &) {}, 0, nullptr},
        {"a logo byte flipped", [](std::string &i) { i[entry(i, SLOT_JPG).offset + 699] ^= 1; }, -1,
         "check_img_crc jpg failed\n"},
        {"kernel CRC field wrong", [](std::string &i) { entry(i, SLOT_KER).crc ^= 0x80000000; }, -1,
         "check_img_crc ker failed\n"},
        {"file cut inside the last part", [](std::string &i) { i.resize(i.size() - 1); }, -1,
         "read output imager"},
        {"size runs past the end", [](std::string &i) { entry(i, SLOT_CMD).size = 0xFFFFFFFF; }, -1,
         "check_img_crc cmd failed\n"},
        {"offset past the end", [](std::string &i) { entry(i, SLOT_BLD).offset = 0x7FFFFF00; }, -1,
         "check_img_crc bld failed\n"},
        // Entries that are not present are neither shown nor checked.
        {"named entry at offset 0", [](std::string &i) { entry(i, SLOT_JPG).offset = 0; entry(i, SLOT_JPG).crc = 1; },
         0, nullptr},
        {"sized entry without a name",
         [](std::string &i) { std::memset(entry(i, SLOT_KER).name, 0, IMAGE_NAME_SIZE); entry(i, SLOT_KER).crc = 1; },
         0, nullptr},
    };
    for (const Case &c : cases) {
        std::string image = image_build(typical_parts());
        c.spoil(image);
        std::string path = put_image(root().at("/dev/shm/crc.bin"), image);
        upgrade_image opened;
        // This holds even for the cut file, since its header is whole.
        ASSERT_EQ(captured([&] { return image_open(path.c_str(), opened); }).rc, 0) << c.what;
        Output o = captured([&] { return check_img_crc(opened); });
        EXPECT_EQ(o.rc, c.rc) << c.what;
        if (c.message) {
            // Stdout and stderr are searched together because the expected text is not on the same
            // stream in every case; the read error for the cut file is searched the same way.
            EXPECT_NE((o.out + o.err).find(c.message), std::string::npos) << c.what << "\n" << o.out << o.err;
        } else {
            // Cases that should pass only require that no "failed" line appears on stdout.
            EXPECT_EQ(o.out.find("failed"), std::string::npos) << c.what << "\n" << o.out;
        }
    }
}

// One file-system part, 3000 bytes, at date 0x07E80C1F. That date splits as year 0x07E8 = 2024,
// month 0x0C = 12 and day 0x1F = 31. The size prints as 0x00000BB8 and as 3000 / 1024 = 2 K,
// rounded down.
TEST(ImageCrc, VerificationShowsEachPresentEntryWithItsByteSize)
{
    std::vector<image_build_part> parts = {{SLOT_FS, "", std::string(3000, 'f'), version(0, 9, 0, 5), 0x07E80C1F, 0x1000, 2}};
    std::string image = image_build(parts);
    std::string path = put_image(root().at("/dev/shm/verify.bin"), image);
    upgrade_image opened;
    ASSERT_EQ(captured([&] { return image_open(path.c_str(), opened); }).rc, 0);
    char crc[16];
    // The expected CRC is read back from the header that image_build wrote rather than written out
    // by hand.
    snprintf(crc, sizeof crc, "0x%08X", entry(image, SLOT_FS).crc);
    Output o = captured([&] { return check_img_crc(opened); });
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.out, std::string("fs: \noffset  = 0x00000800\nsize    = 0x00000BB8 (2 K)\naddr    = 0x00001000\n"
                                 "flag    = 0x00000002\ndate    = 2024/12/31\ncrc32   = ") +
                         crc + "\nversion = 0.9.0.5\n");
}

// Opens the image and lists it. If the open fails it returns -1 with empty output, so anything the
// open printed is dropped.
Output listed(const std::string &path)
{
    upgrade_image image;
    if (captured([&] { return image_open(path.c_str(), image); }).rc != 0)
        return {-1, "", ""};
    return captured([&] { return list_image(image); });
}

// A present part lists with all its fields, and its size is shown only in K: 5000 / 1024 = 4 K.
// Date 0x07E80102 prints as 2024/1/2, without zero padding. An entry that has a name but no data
// lists only its name and version.
TEST(ImageList, ShowsEveryNamedEntryAndDetailsOnlyWhenPresent)
{
    std::vector<image_build_part> parts = {{SLOT_KER, "", std::string(5000, 'k'), version(1, 2, 3, 4), 0x07E80102, 0x80008000, 1}};
    std::string image = image_build(parts);
    copy_text(entry(image, SLOT_TOOL).name, "tool"); // named, but no data
    entry(image, SLOT_TOOL).version = version(0, 0, 0, 7);
    std::string path = put_image(root().at("/dev/shm/list.bin"), image);
    char crc[16];
    snprintf(crc, sizeof crc, "0x%08X", entry(image, SLOT_KER).crc);
    Output o = listed(path);
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.out, std::string("Image info: ker: \noffset  = 0x00000800\nsize    = 4 K\naddr    = 0x80008000\n"
                                 "flag    = 0x00000001\ndate    = 2024/1/2\ncrc32   = ") +
                         crc + "\nversion = 1.2.3.4\ntool: \nversion = 0.0.0.7\n");
}

// A name with no terminator inside its field prints exactly IMAGE_NAME_SIZE characters and does
// not run on into the next field.
TEST(ImageList, ANameThatFillsItsFieldIsCutAtTheField)
{
    std::string image = image_build(std::vector<image_build_part>{{SLOT_KER, "", "k"}});
    std::memset(entry(image, SLOT_KER).name, 'n', IMAGE_NAME_SIZE);
    std::string path = put_image(root().at("/dev/shm/longname.bin"), image);
    Output o = listed(path);
    EXPECT_EQ(o.rc, 0);
    EXPECT_NE(o.out.find("Image info: " + std::string(IMAGE_NAME_SIZE, 'n') + ": \noffset"), std::string::npos);
}

TEST(ImageBuild, TextsOfVersionsAndDates)
{
    struct Case {
        const char *text;
        bool is_date;
        int rc;
        uint32_t value;
    } cases[] = {
        {"72.1.2.3", false, 0, 0x48010203}, {"0.9.0.5", false, 0, 0x00090005}, {"1.2.3", false, -1, 0},
        {"256.0.0.0", false, -1, 0},        {"1.2.3.4x", false, -1, 0},        {"2024/12/31", true, 0, 0x07E80C1F},
        {"2024/13", true, -1, 0},           {"2024/1/256", true, -1, 0},
    };
    for (const Case &c : cases) {
        uint32_t value = 0;
        int rc = c.is_date ? parse_date_text(c.text, value) : parse_version_text(c.text, value);
        EXPECT_EQ(rc, c.rc) << c.text;
        if (rc == 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    // image_build returns an empty string when a slot appears twice or when a slot index is
    // IMAGE_SLOT_COUNT or higher.
    std::vector<image_build_part> twice = {{SLOT_KER, "", "a"}, {SLOT_KER, "", "b"}};
    EXPECT_EQ(image_build(twice), "");
    std::vector<image_build_part> bad_slot = {{IMAGE_SLOT_COUNT, "", "a"}};
    EXPECT_EQ(image_build(bad_slot), "");
}

} // namespace
} // namespace uptest
