// The read image: reads answered without SQLite, yet never out of date.
#include "store_sql.h"
#include "store_test.h"

#include "records/osd.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <unistd.h>

namespace {

std::string camera_name(int channel)
{
    osd_record osd;
    return read_osd(PATH_CONFIG_DB, channel, &osd) == 0 ? osd.camName : "(failed)";
}

int name_camera(int channel, const char *name)
{
    osd_record osd;
    if (read_osd(PATH_CONFIG_DB, channel, &osd))
        return -1;
    copy_text(osd.camName, name);
    return write_osd(PATH_CONFIG_DB, &osd);
}

// Replaced as every image is: a new file renamed over the old one.
void put_bytes(const std::string &file, const std::string &bytes)
{
    std::string temp = file + ".new";
    ASSERT_TRUE(testing_nvr::write_file(temp, bytes));
    ASSERT_EQ(std::rename(temp.c_str(), file.c_str()), 0);
}

// The file's layout, as far as the damages below need it.
constexpr size_t HEADER_SIZE = 104, KIND_COUNT_AT = 12, DB_INODE_AT = 32;
constexpr size_t KIND_ENTRY_SIZE = 24, ROWS_AT = 12, ROWS_OFFSET_AT = 16;

// Calls damage(entry offset) for every kind of the image that has rows.
void each_saved_kind(std::string &bytes, const std::function<void(size_t)> &damage)
{
    uint32_t kinds;
    std::memcpy(&kinds, &bytes[KIND_COUNT_AT], sizeof kinds);
    for (uint32_t i = 0; i < kinds; ++i) {
        const size_t entry = HEADER_SIZE + i * KIND_ENTRY_SIZE;
        uint32_t rows;
        std::memcpy(&rows, &bytes[entry + ROWS_AT], sizeof rows);
        if (rows)
            damage(entry);
    }
}

class ImageTest : public StoreTest {
protected:
    static std::string database() { return root().at(PATH_CONFIG_DB); }
    static std::string image() { return root().at(PATH_CONFIG_IMAGE); }

    // Whether this process has the database file itself open: an SQLite
    // connection does, a read answered from the image does not.
    static bool database_open()
    {
        DIR *dir = opendir("/proc/self/fd");
        bool open = false;
        while (const dirent *e = dir ? readdir(dir) : nullptr) {
            char target[PATH_MAX];
            ssize_t n = readlinkat(dirfd(dir), e->d_name, target, sizeof target - 1);
            if (n > 0 && std::string(target, static_cast<size_t>(n)) == database())
                open = true;
        }
        if (dir)
            closedir(dir);
        return open;
    }
};

} // namespace

TEST_F(ImageTest, ReadsComeFromTheImageAndFollowEveryChange)
{
    ASSERT_EQ(name_camera(2, "Gate"), 0);
    ASSERT_EQ(set_param_value(PATH_CONFIG_DB, "model", "X1"), 0);

    // A fresh process: saved records, factory records and parameters alike
    // are read without opening the database.
    store_close_all();
    EXPECT_EQ(camera_name(2), "Gate");
    EXPECT_EQ(camera_name(5), "CAM6");
    char model[8];
    EXPECT_EQ(get_param_value(PATH_CONFIG_DB, "model", model, sizeof model, ""), 0);
    EXPECT_STREQ(model, "X1");
    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "max_cameras", 0), 32);
    EXPECT_FALSE(database_open());

    // Changes by this process, and by another program that knows nothing
    // of the image, are read at once.
    ASSERT_EQ(name_camera(2, "Door"), 0);
    EXPECT_EQ(camera_name(2), "Door");
    ASSERT_TRUE(testing_nvr::sql_exec(database(),
                                      "UPDATE osd SET camName = 'Yard' WHERE camId = 2;"
                                      "UPDATE param SET value = 'X2' WHERE key = 'model';"));
    EXPECT_EQ(camera_name(2), "Yard");
    EXPECT_EQ(get_param_value(PATH_CONFIG_DB, "model", model, sizeof model, ""), 0);
    EXPECT_STREQ(model, "X2");
    // Back at the factory value: no row, and the image says so too.
    ASSERT_EQ(name_camera(2, "CAM3"), 0);
    ASSERT_EQ(set_param_value(PATH_CONFIG_DB, "model", ""), 0);
    store_close_all();
    EXPECT_EQ(camera_name(2), "CAM3");
    EXPECT_EQ(get_param_value(PATH_CONFIG_DB, "model", model, sizeof model, "none"), 0);
    EXPECT_STREQ(model, "");
    EXPECT_FALSE(database_open());
    EXPECT_EQ(query("SELECT count(*) FROM osd"), "0");

    // The read that found the image out of date wrote it again.
    ASSERT_TRUE(testing_nvr::sql_exec(database(), "INSERT INTO osd (camId, camName) VALUES (4, 'Shed');"));
    EXPECT_EQ(camera_name(4), "Shed");
    EXPECT_TRUE(database_open());
    store_close_all();
    EXPECT_EQ(camera_name(4), "Shed");
    EXPECT_FALSE(database_open());
}

TEST_F(ImageTest, ReadsInsideAChangeSeeItBeforeItsCommit)
{
    ASSERT_EQ(name_camera(1, "Old"), 0);
    std::string inside;
    ASSERT_EQ(store_change(PATH_CONFIG_DB, [&] {
                  if (name_camera(1, "New"))
                      return -1;
                  inside = camera_name(1);
                  return 0;
              }),
              0);
    EXPECT_EQ(inside, "New");
    EXPECT_EQ(camera_name(1), "New");
}

TEST_F(ImageTest, DamagedOrForeignImageIsNotBelievedAndIsWrittenAgain)
{
    const struct {
        const char *what;
        std::function<void(std::string &)> damage;
    } cases[] = {
        {"empty", [](std::string &b) { b.clear(); }},
        {"cut short", [](std::string &b) { b.resize(b.size() / 2); }},
        {"another magic", [](std::string &b) { b[0] = 'X'; }},
        {"of another database file", [](std::string &b) { b[DB_INODE_AT] ^= 1; }},
        {"a kind described otherwise", [](std::string &b) { each_saved_kind(b, [&](size_t at) { b[at] ^= 1; }); }},
        {"rows past its end",
         [](std::string &b) { each_saved_kind(b, [&](size_t at) { std::memset(&b[at + ROWS_OFFSET_AT], 0x7f, 4); }); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh_store();
        ASSERT_EQ(name_camera(0, "Gate"), 0);
        std::string bytes = testing_nvr::read_file(image());
        ASSERT_GT(bytes.size(), 200u);
        c.damage(bytes);
        put_bytes(image(), bytes);

        store_close_all();
        EXPECT_EQ(camera_name(0), "Gate");
        EXPECT_EQ(camera_name(1), "CAM2");
        store_close_all();
        EXPECT_EQ(camera_name(0), "Gate");
        EXPECT_FALSE(database_open()) << "the image was not written again";
    }
}
