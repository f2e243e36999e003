// Copying one channel's motion settings and action set to others ("/6112").
#include "events_test.h"

#include "oplog.h"

using namespace testing_nvr;

namespace {

// Only day 2, span 0 is set, from `start` to 23:00 with action 1. A distinct start per kind lets a
// target's read-back show which stored schedule it came from.
weekly_schedule week_of(const char *start)
{
    weekly_schedule s{};
    copy_text(s.days[2].spans[0].start_time, start);
    copy_text(s.days[2].spans[0].end_time, "23:00");
    s.days[2].spans[0].action_type = 1;
    return s;
}

// Source channel 3 with something in every part of its action set.
void store_source()
{
    motion_record r{};
    r.id = 3;
    r.enable = 1;
    r.sensitivity = 2;
    r.interval = 15;
    copy_text(r.motion_table, "stored-map");
    copy_text(r.tri_channels, "1");
    r.tri_channels_mask = 1;
    copy_text(r.tri_chn_alarms[0], "x");
    write_motion(PATH_CONFIG_DB, &r);
    // The four schedule kinds start at 01:00 to 04:00 and the white-light schedule at 05:00. These
    // match the keys and starts checked through /6010 below.
    const char *starts[] = {"01:00", "02:00", "03:00", "04:00"};
    const RecordKind *kinds[] = {&motion_effective_schedule_kind, &motion_audible_schedule_kind,
                                 &motion_email_schedule_kind, &motion_ptz_schedule_kind};
    for (size_t k = 0; k < 4; ++k) {
        weekly_schedule s = week_of(starts[k]);
        store_write(PATH_CONFIG_DB, *kinds[k], 3, &s);
    }
    weekly_schedule white = week_of("05:00");
    white_led_schedule_key key{3, "motion_whiteled_esche"};
    write_whiteled_effective_schedule(PATH_CONFIG_DB, &key, &white);
    white_led_params params{};
    // Two white-light entries under channel 3; after the copy, each target holds them under its
    // own channel number.
    params.entries[0] = {3, 1, 2, 30};
    params.entries[1] = {3, 4, 5, 60};
    write_whiteled_params_all(PATH_CONFIG_DB, &params, "motion_white_led_params");
    // Channel 3 is linked to PTZ channel 9, preset 6. The copy must rewrite chn_id to the target
    // and keep the PTZ channel and preset.
    ptz_linkage e{3, 9, 0, PTZ_ACTION_PRESET, 6, 0, 0};
    write_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_MOTION, &e);
}

std::vector<int32_t> listed(const channel_list_msg &list)
{
    // The count is clamped to 0..64 before it is used as a length. For example, a count of 2
    // yields the first two channels, and a negative count yields none.
    return std::vector<int32_t>(list.channels, list.channels + std::clamp(list.count, 0, 64));
}

} // namespace

TEST_F(EventsTest, CopyCarriesTheWholeActionSetToTheListedChannels)
{
    store_source();
    // Channel 4 is neither the source nor a target, so its snapshot must stay the same.
    const std::string untouched = motion_snapshot(4);
    const std::string source_before = motion_snapshot(3);
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // copyCnt 4 with [7, 70, 2, 7]: 70 is not one of the recorder's channels and the second 7
    // repeats, so only 2 and 7 are copied to, in ascending order.
    EXPECT_EQ(post("/6112", R"({"chnid": 3, "enableKX": 1, "sensitivity": 9, "motionTable": ")" + std::string(320, 'q') +
                                R"(", "copyCnt": 4, "copyChn": [7, 70, 2, 7]})")
                  .out,
              TEXT_OK);
    auto log = sent(sim, 5);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3509, 3251, 1410, 3212, 3252}));
    ASSERT_EQ(log[0].payload.size(), sizeof(op_log_batch));
    op_log_batch batch = payload_as<op_log_batch>(log[0]);
    EXPECT_EQ(batch.record.main_type, 4);
    EXPECT_EQ(batch.record.sub_type, 204);
    EXPECT_EQ(batch.record.param_type, 909);
    EXPECT_EQ(batch.record.channel, 0);
    // The targets form a 64-bit mask split into two halves: (1 << 2) | (1 << 7) = 132 in the low
    // half and 0 in the high half, while the record's own channel is 0.
    EXPECT_EQ(batch.channels.low, (1u << 2) | (1u << 7));
    EXPECT_EQ(batch.channels.high, 0u);
    ASSERT_EQ(log[1].payload.size(), sizeof(camera_motion_copy));
    camera_motion_copy copy = payload_as<camera_motion_copy>(log[1]);
    // The camera copy carries the request's 320 'q' cut to 299 characters. The targets' stored
    // table, however, comes from the source (checked below).
    EXPECT_EQ(field_text(copy.map), std::string(299, 'q'));
    EXPECT_EQ(copy.sensitivity, 9);
    EXPECT_EQ(copy.source, 3);
    EXPECT_EQ(copy.enable_kx, 1);
    EXPECT_EQ(listed(copy.targets), (std::vector<int32_t>{2, 7}));
    EXPECT_EQ(payload_as<channel_mask_msg>(log[2]).low, (1u << 2) | (1u << 7));
    camera_motion_switch on_off = payload_as<camera_motion_switch>(log[3]);
    EXPECT_EQ(on_off.channel, 3);
    EXPECT_EQ(on_off.enable, 1);
    EXPECT_EQ(listed(on_off.targets), (std::vector<int32_t>{2, 7}));
    camera_motion_schedule week = payload_as<camera_motion_schedule>(log[4]);
    // The weekly block names channel 0 and reaches the cameras through its target list.
    EXPECT_EQ(week.channel, 0);
    EXPECT_EQ(listed(week.targets), (std::vector<int32_t>{2, 7}));
    EXPECT_EQ(week.days[6].spans[3].end_hour, 24);

    // The source is not in copyChn, so the store leaves it as it was.
    EXPECT_EQ(motion_snapshot(3), source_before); // not listed
    EXPECT_EQ(motion_snapshot(4), untouched);
    for (int target : {2, 7}) {
        motion_record r;
        read_motion(PATH_CONFIG_DB, target, &r);
        EXPECT_EQ(r.id, target);
        // Sensitivity and enableKX come from the request; interval, map and trigger-alarm text
        // come from the source's stored record.
        EXPECT_EQ(r.sensitivity, 9);
        EXPECT_EQ(r.enable_kx, 1);
        EXPECT_EQ(r.interval, 15);
        EXPECT_EQ(std::string(r.motion_table), "stored-map");
        EXPECT_EQ(std::string(r.tri_chn_alarms[0]), "x");
        // The target's full action set is read back through /6010, so that all five copied
        // schedules and the white-light info can be checked.
        json_ptr set = json_answer(post("/6010", R"({"chnid": )" + std::to_string(target) + "}"));
        const char *keys[] = {"effective", "audible", "email", "ptz", "white"};
        const char *starts[] = {"01:00", "02:00", "03:00", "04:00", "05:00"};
        for (size_t k = 0; k < 5; ++k) {
            json_object *days = json_object_object_get(set.get(), keys[k]);
            EXPECT_EQ(plain(json_object_array_get_idx(json_object_array_get_idx(days, 2), 0)),
                      std::string(R"({"startTime":")") + starts[k] + R"(","endTime":"23:00","actionType":1})")
                << keys[k];
        }
        EXPECT_EQ(member(set.get(), "whiteInfo"), R"([{"chnid":1,"mode":2,"time":30},{"chnid":4,"mode":5,"time":60}])");
        white_led_params params;
        read_whiteled_params(PATH_CONFIG_DB, target, &params, "motion_white_led_params", nullptr);
        EXPECT_EQ(params.entries[1].channel, target);
        ptz_linkage linkage[PTZ_LINKAGE_ENTRIES];
        int count = 0;
        read_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_MOTION, target, linkage, &count);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(linkage[0].chn_id, target);
        EXPECT_EQ(linkage[0].acto_ptz_channel, 9);
        EXPECT_EQ(linkage[0].acto_ptz_preset, 6);
    }
}

TEST_F(EventsTest, CopyToNoChannelChangesNothingButStillTellsTheDaemon)
{
    store_source();
    const std::string source_before = motion_snapshot(3), other_before = motion_snapshot(0);
    {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        // With copyCnt 0, the listed channel 0 is ignored, so the copy has no targets.
        EXPECT_EQ(post("/6112", R"({"chnid": 3, "enableKX": 0, "sensitivity": 9, "copyCnt": 0, "copyChn": [0]})").out,
                  TEXT_OK);
        auto log = sent(sim, 4);
        // The same messages go out as with targets, except the trailing weekly block, 3252, and
        // every mask and list in them is empty.
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3509, 3251, 1410, 3212}));
        EXPECT_EQ(payload_as<op_log_batch>(log[0]).channels.low, 0u);
        EXPECT_EQ(payload_as<camera_motion_copy>(log[1]).targets.count, 0);
        EXPECT_EQ(payload_as<channel_mask_msg>(log[2]).low, 0u);
        camera_motion_switch on_off = payload_as<camera_motion_switch>(log[3]);
        EXPECT_EQ(on_off.enable, 0);
        EXPECT_EQ(on_off.targets.count, 0);
    }
    EXPECT_EQ(motion_snapshot(3), source_before);
    EXPECT_EQ(motion_snapshot(0), other_before);

    // The source must be one of the recorder's channels.
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // A source of 64 or -1, or a body that is not JSON, gets an empty answer and sends nothing.
    for (const char *body : {R"({"chnid": 64, "copyCnt": 1, "copyChn": [0]})", R"({"chnid": -1, "copyCnt": 1, "copyChn": [0]})", "x"})
        EXPECT_EQ(post("/6112", body).out, "") << body;
    EXPECT_TRUE(sim.messages().empty());
    EXPECT_EQ(motion_snapshot(0), other_before);
}
