/*
 * Tests user slots in the config database: add_user puts a new user in the lowest free slot and
 * returns that slot id, or -1 once every slot is taken. read_user_by_name matches only a full,
 * exact name, and writing a record that is zero except for its id frees the slot.
 */
#include "store_test.h"

#include <string>

namespace {

// Adds an enabled user of type 1 with a fixed password and returns add_user's result, which is the
// slot id taken.
int add_named(const std::string &name)
{
    user_record u{};
    u.enable = 1;
    copy_text(u.name, name);
    copy_text(u.password, "0123456789abcdef0123456789abcdef");
    u.type = 1;
    return add_user(PATH_CONFIG_DB, &u);
}

// Maps a name to its slot id, or to -1 when no user has that name.
int id_of(const std::string &name)
{
    user_record u;
    return read_user_by_name(PATH_CONFIG_DB, name, &u) == 0 ? u.id : -1;
}

} // namespace

TEST_F(StoreTest, UsersTakeTheLowestFreeSlot)
{
    EXPECT_EQ(add_named("alice"), 0);
    EXPECT_EQ(add_named("bob"), 1);
    EXPECT_EQ(add_named("carol"), 2);

    // Deleting is writing a record that is zero but for its id.
    user_record freed{};
    freed.id = 1;
    ASSERT_EQ(write_user(PATH_CONFIG_DB, &freed), 0);
    EXPECT_EQ(id_of("bob"), -1);
    // Slot 1 is free again, so dave takes it and slot 3 stays unused.
    EXPECT_EQ(add_named("dave"), 1);

    user_record u;
    ASSERT_EQ(read_user(PATH_CONFIG_DB, 1, &u), 0);
    EXPECT_STREQ(u.name, "dave");
    EXPECT_STREQ(u.password, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(u.enable, 1);

    // Fills the rest of the slots, counting on from the current number of users, so the next add
    // finds no free slot.
    for (int n = read_user_count(PATH_CONFIG_DB); n < MAX_USER_COUNT; ++n)
        ASSERT_GE(add_named("user" + std::to_string(n)), 0) << n;
    EXPECT_EQ(add_named("one too many"), -1);

    // Everything survives a new process's open.
    store_close_all();
    EXPECT_EQ(read_user_count(PATH_CONFIG_DB), MAX_USER_COUNT);
    EXPECT_EQ(id_of("dave"), 1);
}

TEST_F(StoreTest, UserNamesMatchWhole)
{
    const std::string stem(40, 'x'); // longer than the 31 characters once compared
    ASSERT_EQ(add_named(stem + "1"), 0);
    ASSERT_EQ(add_named(stem + "2"), 1);
    ASSERT_EQ(add_named("admin"), 2);

    // A change of case, a missing last letter or a trailing space each make a different name.
    struct Case { std::string name; int want; } cases[] = {
        {stem + "2", 1}, {stem + "1", 0}, {stem, -1}, {"admin", 2}, {"Admin", -1}, {"admi", -1}, {"admin ", -1},
        {"", -1}, // a free slot's empty name is no user
    };
    for (auto &c : cases)
        EXPECT_EQ(id_of(c.name), c.want) << '"' << c.name << '"';

    user_record u;
    // A failed lookup clears the record it was given, so none of the 0xaa fill may remain.
    std::memset(&u, 0xaa, sizeof u);
    EXPECT_EQ(read_user_by_name(PATH_CONFIG_DB, "nobody", &u), -1);
    user_record zero{};
    EXPECT_EQ(std::memcmp(&u, &zero, sizeof u), 0);
}
