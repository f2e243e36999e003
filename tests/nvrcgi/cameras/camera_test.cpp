/*
 * Helpers behind the camera endpoint tests. fill_markers and differing_fields walk the same
 * RecordLayout description, recursing into nested record fields: the first writes a value of its
 * own into every described field, and the second names the fields where two records disagree.
 * marked and store_marked_channel build on fill_markers to seed the store before a request.
 * snapshot_channels reads every per-channel record of the three kinds into one byte string, so a
 * test can compare the store before and after. The message helpers put in order and unpack what
 * the CoreSim simulator logged.
 */
#include "camera_test.h"

#include <algorithm>
#include <cstdio>
#include <json-c/json.h>

namespace camera_testing {

void fill_markers(const RecordLayout &layout, void *record, int32_t base)
{
    // Layout offsets and widths are byte positions inside record; a field with count above 1 is an
    // array whose element i starts at offset + i * width.
    auto *bytes = static_cast<unsigned char *>(record);
    for (const Field &f : layout.fields) {
        for (size_t i = 0; i < f.count; ++i) {
            unsigned char *at = bytes + f.offset + i * f.width;
            // The marker comes from the field offset plus the element index, not the element's
            // byte position: base 1000, offset 8, element 2 gives 1010.
            const int32_t value = base + static_cast<int32_t>(f.offset + i);
            switch (f.type) {
            case FieldType::I32:
            case FieldType::U32:
                std::memcpy(at, &value, sizeof value);
                break;
            case FieldType::F64: {
                // 0.25 is exactly representable, so the double written here compares bit for bit
                // under the memcmp in differing_fields.
                const double d = value + 0.25;
                std::memcpy(at, &d, sizeof d);
                break;
            }
            case FieldType::TEXT:
                // snprintf cuts the marker to width - 1 characters and NUL-terminates it when
                // width is above zero, so a narrow text field holds a shortened marker.
                std::snprintf(reinterpret_cast<char *>(at), f.width, "m%d", value);
                break;
            case FieldType::RECORD:
                // The nested record takes value as its own base, so its markers shift with the
                // parent field's offset and element.
                fill_markers(*f.element, at, value);
                break;
            }
        }
    }
}

std::string differing_fields(const RecordLayout &layout, const void *want, const void *got)
{
    const auto *a = static_cast<const unsigned char *>(want);
    const auto *b = static_cast<const unsigned char *>(got);
    std::string out;
    for (const Field &f : layout.fields) {
        for (size_t i = 0; i < f.count; ++i) {
            const size_t at = f.offset + i * f.width;
            bool same;
            // Texts compare only up to their NUL through field_text, so bytes after the terminator
            // don't count; nested records compare recursively, and everything else compares byte
            // for byte.
            if (f.type == FieldType::TEXT)
                same = field_text(reinterpret_cast<const char *>(a + at), f.width) ==
                       field_text(reinterpret_cast<const char *>(b + at), f.width);
            else if (f.type == FieldType::RECORD)
                same = differing_fields(*f.element, a + at, b + at).empty();
            else
                same = std::memcmp(a + at, b + at, f.width) == 0;
            // A differing nested record is reported under the outer field's name only, not the
            // names of its inner fields.
            if (!same) {
                // Names are separated by single spaces, and an array element carries its index,
                // for example "name[2]".
                out += out.empty() ? "" : " ";
                out += f.name;
                if (f.count > 1)
                    out += "[" + std::to_string(i) + "]";
            }
        }
    }
    return out;
}

std::string json_with(const std::string &object, const char *key, const char *value)
{
    // The key is deleted whether it is present or not, and is then re-added only for a non-null
    // value, so a value replaces the key and nullptr removes it.
    json_object *body = json_tokener_parse(object.c_str());
    json_object_object_del(body, key);
    if (value)
        json_object_object_add(body, key, json_tokener_parse(value));
    // The text is copied into the string before json_object_put releases the object that owns the
    // printed buffer.
    std::string text = json_object_to_json_string_ext(body, JSON_C_TO_STRING_PLAIN);
    json_object_put(body);
    return text;
}

namespace {

template <class Record>
std::string all_records(const RecordKind &kind)
{
    // The vector value-initialises all MAX_CHANNELS records, so slots the read leaves untouched
    // are zero in every snapshot.
    std::vector<Record> records(MAX_CHANNELS);
    int count = 0;
    store_read_all(PATH_CONFIG_DB, kind, records.data(), MAX_CHANNELS, &count);
    // Both the full buffer and the count go into the string, so a change in either the content or
    // the number of records read makes two snapshots differ.
    return std::string(reinterpret_cast<const char *>(records.data()), records.size() * sizeof(Record)) +
           std::to_string(count);
}

} // namespace

std::string snapshot_channels()
{
    // The three kinds are joined in a fixed order, so equal snapshots mean every record of each
    // kind read back the same.
    return all_records<camera_record>(camera_kind) + all_records<osd_record>(osd_kind) +
           all_records<privacy_mask_record>(privacy_mask_kind);
}

void store_marked_channel(int32_t channel)
{
    // The bases are 1000, 2000 and 3000 times channel + 1, which keeps kinds and channels apart:
    // channel 5 gets 6000, 12000 and 18000. Each id field is then overwritten so the record is
    // stored at its channel.
    auto cam = marked<camera_record>(camera_layout, 1000 * (channel + 1));
    cam.id = channel;
    auto osd = marked<osd_record>(osd_layout, 2000 * (channel + 1));
    osd.camId = channel;
    auto mask = marked<privacy_mask_record>(privacy_mask_layout, 3000 * (channel + 1));
    mask.id = channel;
    // ASSERT_EQ returns from this void function on failure, so the later writes are skipped.
    ASSERT_EQ(write_camera(PATH_CONFIG_DB, &cam), 0);
    ASSERT_EQ(write_osd(PATH_CONFIG_DB, &osd), 0);
    ASSERT_EQ(write_privacy_mask(PATH_CONFIG_DB, &mask), 0);
}

std::vector<LoggedMessage> sent_messages(const CoreSim &sim, size_t count)
{
    // wait_messages returns once the log holds count messages; the stable sort by connection
    // restores sending order and keeps the logged order among equal connections.
    std::vector<LoggedMessage> log = sim.wait_messages(count);
    std::stable_sort(log.begin(), log.end(),
                     [](const LoggedMessage &a, const LoggedMessage &b) { return a.connection < b.connection; });
    return log;
}

std::vector<int32_t> payload_words(const LoggedMessage &m)
{
    // Bytes past the last multiple of four are dropped: a 6-byte payload gives one word.
    std::vector<int32_t> words(m.payload.size() / 4);
    std::memcpy(words.data(), m.payload.data(), words.size() * 4);
    return words;
}

op_log_record payload_op_log(const LoggedMessage &m)
{
    op_log_record rec{};
    // The size check does not stop the test; copying at most sizeof rec bounds a long payload, and
    // a short one leaves the rest of rec zero.
    EXPECT_EQ(m.payload.size(), sizeof rec);
    std::memcpy(&rec, m.payload.data(), std::min(m.payload.size(), sizeof rec));
    return rec;
}

std::vector<uint32_t> message_ids(const std::vector<LoggedMessage> &log)
{
    std::vector<uint32_t> ids;
    for (const LoggedMessage &m : log)
        ids.push_back(m.id);
    return ids;
}

} // namespace camera_testing
