/*
 * Tests the key-value parameters kept in the config database and the in-place URL decoder. On a
 * missing key, get_param_value returns -1 and copies the caller's default, and get_param_int
 * returns its default both for a missing key and for text that is not a number. check_param_key
 * and add_param_value cover the check-then-add path, in which a repeated add still stores its
 * value.
 */
#include "store_test.h"
#include "url_decode.h"

TEST_F(StoreTest, ParamsFallBackToTheReadersDefault)
{
    // Six bytes, so "hello world" comes back as five characters plus the NUL.
    char buf[6];
    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "missing", 7), 7);
    EXPECT_EQ(get_param_value(PATH_CONFIG_DB, "missing", buf, sizeof buf, "dflt"), -1);
    EXPECT_STREQ(buf, "dflt");
    // A null default leaves an empty string and does not keep the earlier "dflt".
    EXPECT_EQ(get_param_value(PATH_CONFIG_DB, "missing", buf, sizeof buf, nullptr), -1);
    EXPECT_STREQ(buf, "");

    ASSERT_EQ(set_param_int(PATH_CONFIG_DB, "n", -12), 0); // a missing key is created
    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "n", 0), -12);
    ASSERT_EQ(set_param_value(PATH_CONFIG_DB, "t", "hello world"), 0);
    EXPECT_EQ(get_param_value(PATH_CONFIG_DB, "t", buf, sizeof buf, ""), 0);
    EXPECT_STREQ(buf, "hello"); // cut at size - 1
    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "t", 3), 3); // not a number: the default

    // Keys and values are data, never SQL.
    const char *nasty = "x'); DROP TABLE param; --";
    ASSERT_EQ(set_param_value(PATH_CONFIG_DB, nasty, nasty), 0);
    char back[64];
    EXPECT_EQ(get_param_value(PATH_CONFIG_DB, nasty, back, sizeof back, ""), 0);
    EXPECT_STREQ(back, nasty);
    // The param table still gives its factory value of 32, so storing the text changed nothing
    // else.
    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "max_cameras", 0), 32);
}

TEST_F(StoreTest, CheckAndAddParam)
{
    // check_param_key returns 0 for a present key and nonzero for an absent one.
    EXPECT_NE(check_param_key(PATH_CONFIG_DB, "decode"), 0);
    ASSERT_EQ(add_param_value(PATH_CONFIG_DB, "decode", "1"), 0);
    EXPECT_EQ(check_param_key(PATH_CONFIG_DB, "decode"), 0);
    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "decode", 0), 1);
    // A second add (another process saw the key missing too) still stores its value.
    ASSERT_EQ(add_param_value(PATH_CONFIG_DB, "decode", "2"), 0);
    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "decode", 0), 2);
    // set_param_value overwrites a key that add_param_value made.
    ASSERT_EQ(set_param_value(PATH_CONFIG_DB, "decode", "3"), 0);
    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "decode", 0), 3);
}

// get_url_decode replaces only a '%' that is followed by two hex digits, in either case.
// Everything else, '+' included, is kept as it is, and a null pointer gives -1.
TEST(UrlDecode, DecodesEscapesInPlace)
{
    struct Case { const char *in, *want; } cases[] = {
        {"ABC123", "ABC123"},
        {"a%20b", "a b"},
        {"%41%4a%4A", "AJJ"},
        {"%e4%BD%a0", "\xe4\xbd\xa0"},
        {"%%41", "%A"},
        {"100%", "100%"},  // a '%' at the end
        {"%4", "%4"},      // one digit, then the end
        {"%zz%4g", "%zz%4g"},
        {"a+b", "a+b"},
        {"", ""},
    };
    for (auto &c : cases) {
        char text[32];
        // The literals are read-only, so each one is first copied into a writable buffer.
        copy_text(text, c.in);
        EXPECT_EQ(get_url_decode(text), 0) << c.in;
        EXPECT_STREQ(text, c.want) << c.in;
    }
    EXPECT_EQ(get_url_decode(nullptr), -1);
}
