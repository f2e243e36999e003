/*
 * Tests the record store, which is driven by layouts: a RecordLayout of Field entries maps a
 * struct onto a table, and helpers read, write, copy and count records keyed by slot id.
 * store_layout_valid rejects bad layouts at compile time. The runtime tests write probe and user
 * records, then read them back or query their columns with SQL. ChannelStoreTest fills every probe
 * slot before each test, so the copy tests can tell changed slots from untouched ones by their
 * level.
 */
#include "store_test.h"

#include <cstring>

// Descriptions that would break the table are refused at compile time.
constexpr Field overlapping[] = {store_field<int32_t>("a", 0), store_field<int32_t>("b", 2)};
// Two fields with the same name; the first of them alone is a valid layout.
constexpr Field twice[] = {store_field<int32_t>("a", 0), store_field<int32_t>("a", 4)};
// A name carrying quotes and SQL; store_layout_valid refuses it as a field name.
constexpr Field not_a_name[] = {store_field<int32_t>("a\"; DROP TABLE x; --", 0)};
// A 16-byte text cannot start at offset 0 of an 8-byte record.
constexpr Field past_the_end[] = {store_field<char[16]>("t", 0)};
// Because the first field of twice passes on its own, the refusal of twice below comes from the
// repeated name.
static_assert(store_layout_valid(RecordLayout{8, std::span<const Field>(twice, 1)}));
// Field b at offset 2 lies inside bytes 0 to 3 of field a.
static_assert(!store_layout_valid(RecordLayout{8, overlapping}));
static_assert(!store_layout_valid(RecordLayout{8, twice}));
static_assert(!store_layout_valid(RecordLayout{8, not_a_name}));
static_assert(!store_layout_valid(RecordLayout{8, past_the_end}));

namespace {

// Gives slot id a level of id and a slot_no of 100 + id; for id 5 that is level 5 and slot_no 105,
// so a later read shows whether a slot was changed.
void fill_probe(probe_record &r, int id)
{
    r = {};
    r.id = id;
    r.level = id;
    r.slot_no = 100 + id;
}

} // namespace

// Covers integers, an unsigned mask, a text, arrays of integers and of texts and an array of
// structs, using values at the edges of their types.
TEST_F(StoreTest, RecordRoundTripsThroughItsDescription)
{
    probe_record in{};
    in.id = 3;
    in.level = -7;
    in.mask = 0xffffffffu;
    std::memset(in.label, 'L', sizeof in.label); // full width, no NUL
    in.counts[0] = 1;
    in.counts[1] = -2;
    // 2147483647 is INT32_MAX, which would expose a narrowing on its way through the column.
    in.counts[2] = 2147483647;
    copy_text(in.pair[0], "ab");
    std::memset(in.pair[1], 'Z', sizeof in.pair[1]);
    copy_text(in.spans[0].start, "08:00");
    in.spans[0].action = 1;
    std::memset(in.spans[1].start, '9', sizeof in.spans[1].start);
    in.spans[1].action = -1;
    in.slot_no = 9;
    ASSERT_EQ(write_probe(PATH_CONFIG_DB, &in), 0);

    probe_record out;
    // The 0xaa fill makes any field the read skipped show as that pattern rather than as zero.
    std::memset(&out, 0xaa, sizeof out);
    ASSERT_EQ(read_probe(PATH_CONFIG_DB, 3, &out), 0);
    EXPECT_EQ(out.id, 3);
    EXPECT_EQ(out.level, -7);
    EXPECT_EQ(out.mask, 0xffffffffu);
    // label is 8 wide, so the eight unterminated 'L's come back as seven.
    EXPECT_STREQ(out.label, "LLLLLLL"); // texts come back cut at width - 1
    EXPECT_EQ(out.counts[0], 1);
    EXPECT_EQ(out.counts[1], -2);
    EXPECT_EQ(out.counts[2], 2147483647);
    EXPECT_STREQ(out.pair[0], "ab");
    // pair[1] was filled with 'Z' to its width and returns four, so each element is 5 bytes.
    EXPECT_STREQ(out.pair[1], "ZZZZ");
    EXPECT_STREQ(out.spans[0].start, "08:00");
    EXPECT_EQ(out.spans[0].action, 1);
    EXPECT_STREQ(out.spans[1].start, "9999999");
    EXPECT_EQ(out.spans[1].action, -1);
    EXPECT_EQ(out.slot_no, 9);

    // One column per field, readable in the sqlite3 shell.
    EXPECT_EQ(query("SELECT label FROM probe WHERE id = 3"), "LLLLLLL");
    // The mask is stored unsigned, as 4294967295 rather than -1.
    EXPECT_EQ(query("SELECT mask FROM probe WHERE id = 3"), "4294967295");
    // Array fields are stored as JSON text, which lets json_extract reach into spans below.
    EXPECT_EQ(query("SELECT counts FROM probe WHERE id = 3"), "[1,-2,2147483647]");
    EXPECT_EQ(query("SELECT pair FROM probe WHERE id = 3"), R"(["ab","ZZZZ"])");
    EXPECT_EQ(query("SELECT json_extract(spans, '$[1].start') FROM probe WHERE id = 3"), "9999999");

    // A failed read leaves zeros; keys outside the slots are refused.
    std::memset(&out, 0xaa, sizeof out);
    // PROBE_SLOTS is one past the last slot, so the read is refused and leaves zeros.
    EXPECT_EQ(read_probe(PATH_CONFIG_DB, PROBE_SLOTS, &out), -1);
    probe_record zero{};
    EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
    // -1 and PROBE_SLOTS lie just outside the valid ids 0 to PROBE_SLOTS - 1.
    for (int bad_id : {-1, PROBE_SLOTS}) {
        in.id = bad_id;
        EXPECT_EQ(write_probe(PATH_CONFIG_DB, &in), -1) << bad_id;
    }
}

// Until the first change, a store that was never written answers every read from factory defaults.
TEST_F(StoreTest, FreshStoreHoldsFactoryDefaults)
{
    EXPECT_FALSE(testing_nvr::file_exists(root().at(PATH_CONFIG_DB))) << "opened before the first call";

    user_record users[MAX_USER_COUNT];
    int count = -1;
    // Every user slot exists from the start: MAX_USER_COUNT records, ids counting up from 0, all
    // disabled.
    ASSERT_EQ(read_users(PATH_CONFIG_DB, users, MAX_USER_COUNT, &count), 0);
    ASSERT_EQ(count, MAX_USER_COUNT);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(users[i].id, i);
        EXPECT_EQ(users[i].enable, 0) << i;
    }
    // read_user_count counts only slots in use, not the slots that read_users returns.
    EXPECT_EQ(read_user_count(PATH_CONFIG_DB), 0);

    struct IntCase { const char *key; int want; } ints[] = {
        {"max_cameras", 32}, {"alarm_in", 16}, {"alarm_out", 4}, {"failover_mode", 0},
    };
    for (auto &c : ints)
        EXPECT_EQ(get_param_int(PATH_CONFIG_DB, c.key, -1), c.want) << c.key;
    struct TextCase { const char *key; const char *want; } texts[] = {
        {"hardware_version", "V1.1"}, {"software_version", "7x.7.0.9"}, {"model", ""},
    };
    for (auto &c : texts) {
        char buf[64];
        EXPECT_EQ(get_param_value(PATH_CONFIG_DB, c.key, buf, sizeof buf, "absent"), 0) << c.key;
        EXPECT_STREQ(buf, c.want) << c.key;
    }
    // "decode" is not among the defaults, so check_param_key reports it missing with 1.
    EXPECT_EQ(check_param_key(PATH_CONFIG_DB, "decode"), 1);
    // Reading made nothing; the first change makes the database, in WAL mode.
    EXPECT_FALSE(testing_nvr::file_exists(root().at(PATH_CONFIG_DB)));
    ASSERT_EQ(set_param_int(PATH_CONFIG_DB, "max_cameras", 16), 0);
    EXPECT_EQ(query("PRAGMA journal_mode"), "wal");
}

// Each read returns the smaller of the capacity and MAX_USER_COUNT, so a capacity of
// MAX_USER_COUNT + 20 still yields MAX_USER_COUNT.
TEST_F(StoreTest, PluralReadReportsTheCount)
{
    struct Case { int capacity; int want; } cases[] = {
        {0, 0}, {1, 1}, {10, 10}, {MAX_USER_COUNT, MAX_USER_COUNT}, {MAX_USER_COUNT + 20, MAX_USER_COUNT},
    };
    for (auto &c : cases) {
        // One record more than the capacity, kept as a guard that must stay untouched.
        std::vector<user_record> users(static_cast<size_t>(c.capacity) + 1);
        std::memset(users.data(), 0xaa, users.size() * sizeof(user_record));
        int count = -1;
        ASSERT_EQ(read_users(PATH_CONFIG_DB, users.data(), c.capacity, &count), 0) << c.capacity;
        EXPECT_EQ(count, c.want) << c.capacity;
        // The buffer is cleared up to its capacity, and not one record further.
        for (int i = c.want; i < c.capacity; ++i)
            EXPECT_EQ(users[i].id | users[i].enable, 0) << c.capacity << " slot " << i;
        // 0xaaaaaaaa is the fill pattern read as an int32_t, so the guard record was not written.
        EXPECT_EQ(users[c.capacity].id, static_cast<int32_t>(0xaaaaaaaa)) << c.capacity;
    }
}

// Before each test, writes every probe slot with fill_probe, so slot id holds level id and slot_no
// 100 + id.
class ChannelStoreTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        probe_record r;
        for (int id = 0; id < PROBE_SLOTS; ++id) {
            fill_probe(r, id);
            ASSERT_EQ(write_probe(PATH_CONFIG_DB, &r), 0);
        }
    }

    // The read's result is ignored; a failed read leaves a zeroed record, and this then returns 0.
    static int level_of(int id)
    {
        probe_record r;
        read_probe(PATH_CONFIG_DB, id, &r);
        return r.level;
    }
};

// copy_probes copies the source into each slot whose bit is set, but each slot keeps its own id
// and slot_no. A bit past the slots does not make the copy fail.
TEST_F(ChannelStoreTest, CopyKeepsKeyAndPerChannelFields)
{
    probe_record source;
    fill_probe(source, 2);
    source.level = 42;
    copy_text(source.label, "src");
    source.slot_no = 999;
    const uint64_t mask = (1ull << 1) | (1ull << 4) | (1ull << 7) | (1ull << 40); // 40 is beyond the slots
    ASSERT_EQ(copy_probes(PATH_CONFIG_DB, &source, mask), 0);

    for (int id = 0; id < PROBE_SLOTS; ++id) {
        probe_record r;
        ASSERT_EQ(read_probe(PATH_CONFIG_DB, id, &r), 0);
        bool target = (mask >> id) & 1;
        EXPECT_EQ(r.id, id);
        // slot_no stays 100 + id, even in target slots, although the source held 999.
        EXPECT_EQ(r.slot_no, 100 + id);
        EXPECT_EQ(r.level, target ? 42 : id) << id;
        EXPECT_STREQ(r.label, target ? "src" : "") << id;
    }
}

// Every record gets level -1, but only ids 0 and 9, whose bits are set, are stored.
TEST_F(ChannelStoreTest, WriteOfManyStoresOnlyTheMaskedRecords)
{
    probe_record records[PROBE_SLOTS];
    int count = 0;
    ASSERT_EQ(read_probes(PATH_CONFIG_DB, records, PROBE_SLOTS, &count), 0);
    ASSERT_EQ(count, PROBE_SLOTS);
    for (auto &r : records)
        r.level = -1;
    ASSERT_EQ(write_probes(PATH_CONFIG_DB, records, count, (1ull << 0) | (1ull << 9)), 0);
    for (int id = 0; id < PROBE_SLOTS; ++id)
        EXPECT_EQ(level_of(id), id == 0 || id == 9 ? -1 : id) << id;
}

TEST_F(ChannelStoreTest, ColumnCopySetsOneColumnOfTheMaskedRows)
{
    // Sets level to 5 only in rows whose id bit is set, here ids 0 and 3.
    ASSERT_EQ(copy_table_column_int(PATH_CONFIG_DB, "probe", "level", 5, "id", (1ull << 0) | (1ull << 3)), 0);
    for (int id = 0; id < PROBE_SLOTS; ++id)
        EXPECT_EQ(level_of(id), id == 0 || id == 3 ? 5 : id) << id;

    // The -1 written to the unsigned mask column reads back as 0xffffffff, the same 32 bits.
    ASSERT_EQ(copy_table_column_int(PATH_CONFIG_DB, "probe", "mask", -1, "id", 1ull << 2), 0);
    probe_record r;
    read_probe(PATH_CONFIG_DB, 2, &r);
    EXPECT_EQ(r.mask, 0xffffffffu);

    // Only a described table, one of its integer columns and its key column are accepted.
    struct Refused { const char *table, *column, *key; } refused[] = {
        {"nosuch", "level", "id"},
        {"probe", "nosuch", "id"},
        {"probe", "label", "id"},
        {"probe", "counts", "id"},
        {"probe", "level", "slot_no"},
        {"probe", "level = 0; DROP TABLE probe; --", "id"},
        {"probe; DROP TABLE probe; --", "level", "id"},
    };
    // Each refused call passes all mask bits set and the value 77, so a single wrong write would
    // show in the levels.
    for (auto &c : refused)
        EXPECT_EQ(copy_table_column_int(PATH_CONFIG_DB, c.table, c.column, 77, c.key, ~0ull), -1)
            << c.table << " " << c.column << " " << c.key;
    // The levels are still those from the first copy, so no refused call wrote anything.
    for (int id = 0; id < PROBE_SLOTS; ++id)
        EXPECT_EQ(level_of(id), id == 0 || id == 3 ? 5 : id) << id;
}
