// Reading never writes the flash: every read endpoint, sent as a GET with
// the simulated recorder answering, leaves the configuration database's
// folder as it was (no file made, none written), on a fresh store (the
// administrator alone) and on one where every record kind holds records in
// every slot.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <span>
#include <sys/stat.h>

#include "module_test.h"
#include "modules.h"
#include "params.h"
#include "records/alarm_chnin.h"
#include "records/alarm_chnin_name.h"
#include "records/alarm_chnout.h"
#include "records/alarm_chnout_name.h"
#include "records/alarm_in.h"
#include "records/alarm_out.h"
#include "records/camera.h"
#include "records/ddns.h"
#include "records/disk.h"
#include "records/disk_group.h"
#include "records/disk_maintain.h"
#include "records/email.h"
#include "records/exposure.h"
#include "records/holiday.h"
#include "records/ipc_model.h"
#include "records/ipc_protocol.h"
#include "records/motion.h"
#include "records/network.h"
#include "records/osd.h"
#include "records/p2p.h"
#include "records/port.h"
#include "records/pppoe.h"
#include "records/privacy_mask.h"
#include "records/ptz.h"
#include "records/ptz_linkage.h"
#include "records/push_msg.h"
#include "records/record.h"
#include "records/record_schedule.h"
#include "records/smart_event.h"
#include "records/smart_event_schedule.h"
#include "records/snmp.h"
#include "records/ssl_params.h"
#include "records/time_settings.h"
#include "records/trigger_alarms.h"
#include "records/user_secret.h"
#include "records/video_loss.h"
#include "records/camera_event_alarm.h"
#include "records/snapshot.h"
#include "records/white_led.h"
#include "records/white_led_schedule.h"
#include "text.h"

using namespace testing_nvr;

namespace {

// One read endpoint, with the argument that takes it through its whole read.
struct Read {
    const char *path;
    const char *query; // the argument a page sends, JSON or a number
    bool silent = false; // answers nothing at all
};

// Every read endpoint of the modules (a new one joins this table), with an
// argument that takes it through its whole read (a bad one would stop it
// before the store).
constexpr Read READS[] = {
    {"/1018", ""},
    {"/1014", ""},
    {"/6070", ""},
    {"/1034", ""},
    {"/6087", ""},
    {"/6089", R"({"ch": "0101"})"},
    {"/2001", ""},
    {"/2006", R"({"protocol": 0})"},
    {"/2007", ""},
    {"/2008", ""},
    {"/2000", "4"},
    {"/2009", "1"},
    {"/2012", ""},
    {"/2013", R"({"time": "2020-02-10 12:00:00", "chnid": 3, "streamType": 0})"},
    {"/2016", ""},
    {"/2018", ""},
    {"/2025", R"({"id": 1})"},
    {"/2027", ""},
    {"/2029", ""},
    {"/2033", ""},
    {"/2034", ""},
    {"/2019", R"({"id": 2})"},
    {"/2021", R"({"id": 2})"},
    {"/2023", R"({"id": 2, "pagename": "image", "httpname": "image.htm", "key": "brightness"})"},
    {"/2028", ""},
    {"/2035", R"({"channel": 5})"},
    {"/2037", R"({"id": 2})"},
    {"/2039", R"({"id": 2})"},
    {"/2041", R"({"id": 2})"},
    {"/2043", R"({"id": 2})"},
    {"/2045", R"({"id": 2})"},
    {"/2049", R"({"channel": 5})"},
    {"/2051", R"({"chnid": 2})"},
    {"/2053", R"({"chnid": 2, "mainType": 1, "subType": 1, "time": "2020-02-10 12:00:00"})"},
    {"/2054", R"({"chnid": 2})"},
    {"/2056", R"({"chnid": 2})"},
    {"/6020", ""},
    {"/6021", R"({"alarmId": 2})"},
    {"/6024", R"({"chnid": 2})"},
    {"/6026", R"({"alarmId": 1})"},
    {"/6028", R"({"chnid": 2})"},
    {"/6032", ""},
    {"/6060", ""},
    {"/6061", "4"},
    {"/6010", R"({"chnid": 5})"},
    {"/6011", "5"},
    {"/6098", R"({"id": 4})"},
    {"/6132", R"({"channel": 2, "type": 0})"},
    {"/6134", R"({"channel": 2})"},
    {"/6136", R"({"channel": 2})"},
    {"/6138", R"({"channel": 2})"},
    {"/6140", R"({"channel": 2})"},
    {"/6142", R"({"channel": 2})"},
    {"/6144", R"({"channel": 2})"},
    {"/6146", R"({"channel": 2})"},
    {"/6148", R"({"chnid": 5, "event": 3})"},
    {"/6151", R"({"channel": 5, "type": 3})"},
    {"/6157", R"({"channel": 2})"},
    {"/6172", R"({"channel": 2})"},
    {"/6179", R"({"chnid": 5, "mode": 1})"},
    {"/6181", R"({"chnid": 2})"},
    {"/6186", R"({"chnid": 2})"},
    {"/6120", "5"},
    {"/6128", "5"},
    {"/6129", "5"},
    {"/6153", "5"},
    {"/6158", "5"},
    {"/6161", R"({"type": 1, "chn_id": 5})"},
    {"/6168", "5"},
    {"/6169", "5"},
    {"/6000", "5"},
    {"/6997", R"({"id": 4})"},
    {"/6018", ""},
    {"/6115", R"({"id": 4})"},
    {"/6116", R"({"id": 4})"},
    {"/6130", R"({"id": 4})"},
    {"/6014", "5"},
    {"/6015", "5"},
    {"/6094", R"({"chnid": 5})"},
    {"/6124", "5"},
    {"/6166", "5"},
    {"/6090", "4"},
    {"/6092", "4"},
    {"/6174", "5"},
    {"/6176", "5"},
    {"/6999", ""},
    {"/7000", ""},
    {"/7010", ""},
    {"/7020", ""},
    {"/7030", ""},
    {"/7040", "0"},
    {"/7042", ""},
    {"/7044", ""},
    {"/7050", ""},
    {"/7093", ""},
    {"/7092", ""},
    {"/7094", ""},
    {"/7060", ""},
    {"/7082", ""},
    {"/7087", ""},
    {"/7089", ""},
    {"/7090", ""},
    {"/4000", R"({"channelId": 0, "sid": -1, "streamType": 0, "time": "2020-02-10 00:00:00", )"
              R"("endTime": "2020-02-10 23:59:59"})"},
    {"/4001", R"({"channelId": 0, "sid": 1, "startTime": "2020-02-10 00:00:00", )"
              R"("endTime": "2020-02-10 23:59:59", "playTime": "2020-02-10 00:00:00"})"},
    {"/4002", "1"},
    {"/4020", R"({"mask0": 1, "mask1": 0, "mask2": 0, "mask3": 0, "mask4": 0, "mask5": 0, "mask6": 0, "mask7": 0, )"
              R"("playTime": "2020-02-10 00:00:00"})"},
    {"/4023", R"({"sid": 1, "page": 1})"},
    {"/5005", R"({"chn": 2})"},
    {"/6050", "2"},
    {"/6053", R"({"camId": 2})"},
    {"/5010", R"({"chnid": 2})"},
    {"/6052", R"({"camId": 2})"},
    {"/6030", ""},
    {"/6040", "4"},
    {"/6042", ""},
    {"/6044", "0"},
    {"/6046", "5"},
    {"/6047", ""},
    {"/6100", ""},
    {"/6103", "1"},
    {"/6206", R"({"port": [1]})"},
    {"/1002", R"({"language": "en-US", "mainType": 1, "subTypeArr": [10], "startTime": "2020-01-01 00:00:00", )"
              R"("endTime": "2030-01-01 00:00:00", "curPageNum": 1})"},
    {"/1003", R"({"language": "en-US", "mainType": 1, "subTypeArr": [10], "startTime": "2020-01-01T00:00:00", )"
              R"("endTime": "2030-01-01T00:00:00", "curPageNum": 1})"},
    {"/1015", "en-US"},
    {"/1016", ""},
    {"/1022", ""},
    {"/8000", ""},
    {"/8001", ""},
    {"/8002", ""},
    {"/8003", ""},
    {"/8004", "", true},
    {"/8008", ""},
    {"/8009", ""},
    {"/8010", ""},
    {"/6108", ""},
    {"/6205", ""},
    {"/3000", "2"},
    {"/4010", R"({"id": 2, "streamType": 0, "streamFrom": 0})"},
    {"/4011", R"({"id": 2, "streamType": 1, "streamFrom": 0})"},
    {"/4012", ""},
    {"/4013", R"({"sessionId": 0, "id": 2, "streamType": 0, "startTime": "2024-03-05T10:00:00Z", )"
              R"("endTime": "2024-03-05T10:00:01Z"})"},
    {"/4014", "2"},
    {"/4015", "2"},
    {"/4016", "2"},
    {"/4017", "2"},
    {"/4018", ""},
    {"/4019", "{}"},
    {"/4021", ""},
    {"/4024", "2"},
    {"/4027", ""},
    {"/1009", ""},
    {"/1020", ""},
    {"/1030", ""},
    {"/1032", ""},
    {"/6075", ""},
    {"/6080", ""},
    {"/dw.cgi", ""},
};

// Sets every described field of a record to something that is not zero;
// of an array, the first two elements (a schedule: two spans a day).
void fill_fields(const RecordLayout &layout, unsigned char *record)
{
    // Arrays get at most two elements set. A field whose count is 0 is left untouched.
    for (const Field &f : layout.fields)
        for (size_t i = 0; i < std::min<size_t>(f.count, 2); ++i) {
            // Element i lies i widths past the field's offset. A field at offset 8 with width 4
            // gets bytes 8 and 12 set.
            unsigned char *at = record + f.offset + i * f.width;
            const int32_t one = 1;
            const double quarter = 0.25;
            switch (f.type) {
            case FieldType::I32:
            case FieldType::U32:
                std::memcpy(at, &one, sizeof one);
                break;
            case FieldType::F64:
                std::memcpy(at, &quarter, sizeof quarter);
                break;
            case FieldType::TEXT:
                // copy_text is bounded by the field's width.
                copy_text(reinterpret_cast<char *>(at), f.width, "1");
                break;
            case FieldType::RECORD:
                // A nested record is filled by its own layout, starting at the element's address.
                fill_fields(*f.element, at);
                break;
            }
        }
}

// Every kind of the modules' store (a new kind joins this list), a record in
// every slot (the administrator's account, slot 0, stays), and parameters
// off their factory values; one change of the store.
void fill_store()
{
    // The single kinds, then the kinds held in arrays and tables, are gathered into one list so
    // one store change writes them all.
    std::vector<const RecordKind *> kinds = {
        &user_kind, &user_secret_kind, &camera_kind, &osd_kind, &privacy_mask_kind, &ipc_model_kind, &ipc_protocol_kind,
        &holiday_kind, &record_kind, &record_schedule_kind, &motion_kind, &motion_effective_schedule_kind,
        &motion_audible_schedule_kind, &motion_email_schedule_kind, &motion_ptz_schedule_kind,
        &motion_schedule_kind, &trigger_alarm_kind, &network_kind, &mac_conf_kind, &alarm_in_kind,
        &alarm_in_schedule_kind, &alarmin_effective_schedule_kind, &alarmin_audible_schedule_kind,
        &alarmin_email_schedule_kind, &alarmin_ptz_schedule_kind, &alarm_out_kind, &alarm_out_schedule_kind,
        &disk_kind, &disk_group_kind, &disk_maintain_kind, &exposure_kind,
        &time_kind, &pppoe_kind, &ddns_kind, &email_kind, &port_kind, &push_msg_event_kind,
        &ptz_port_kind, &ptz_speed_kind, &ptz_tour_kind, &video_loss_kind, &videoloss_audible_schedule_kind,
        &videoloss_email_schedule_kind, &videoloss_ptz_schedule_kind, &video_loss_schedule_kind, &cameraio_kind, &volumedetect_kind, &snapshot_kind,
        &snapshot_schedule_kind,
        &p2p_kind, &ssl_params_kind, &snmp_kind,
    };
    for (std::span<const RecordKind> list : {std::span<const RecordKind>(alarm_chnin_event_kinds),
                                             std::span<const RecordKind>(alarm_chnin_name_kinds),
                                             std::span<const RecordKind>(alarm_chnin_effective_schedule_kinds),
                                             std::span<const RecordKind>(alarm_chnin_audible_schedule_kinds),
                                             std::span<const RecordKind>(alarm_chnin_mail_schedule_kinds),
                                             std::span<const RecordKind>(alarm_chnin_ptz_schedule_kinds),
                                             std::span<const RecordKind>(alarm_chnout_name_kinds),
                                             std::span<const RecordKind>(alarm_chnout_schedule_kinds),
                                             std::span<const RecordKind>(white_led_param_kinds),
                                             std::span<const RecordKind>(white_led_schedule_kinds),
                                             std::span<const RecordKind>(smart_event_effective_schedule_kinds)})
        for (const RecordKind &kind : list)
            kinds.push_back(&kind);
    for (const ptz_linkage_table &t : ptz_linkage_tables)
        kinds.push_back(&t.records);
    // The event tables can point at the same kinds, so a kind joins only if it is not yet listed.
    // That way each kind is written just once.
    for (std::span<const event_action_tables> events :
         {std::span<const event_action_tables>(smart_event_tables), std::span<const event_action_tables>(anpr_event_tables)})
        for (const event_action_tables &t : events)
            for (const RecordKind *kind : {&t.record, t.effective, &t.audible, &t.mail, &t.ptz})
                if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
                    kinds.push_back(kind);

    // The whole fill is one change of the store. The lambda returns -1 at the first failed write,
    // and the assertion wants 0.
    ASSERT_EQ(store_change(PATH_CONFIG_DB, [&] {
        for (const RecordKind *kind : kinds) {
            // The vector zero-fills, so bytes the layout does not describe stay zero in every
            // slot.
            std::vector<unsigned char> record(kind->layout->size);
            fill_fields(*kind->layout, record.data());
            // Account kinds start at key 1 so that the administrator in slot 0 is kept.
            const bool accounts = kind == &user_kind || kind == &user_secret_kind;
            for (int key = accounts ? 1 : 0; key < kind->slots; ++key)
                if (store_write(PATH_CONFIG_DB, *kind, key, record.data()))
                    return -1;
        }
        // Every listed parameter is set to "3", off its factory value.
        for (const char *key : {"max_cameras", "alarm_in", "alarm_out", "max_poe_num", "model", "poepsd"})
            if (set_param_value(PATH_CONFIG_DB, key, "3"))
                return -1;
        // "/2008" stores 0 over a 1 in protocol 2's display_model when it
        // shows the protocols (its page asks for that): a device's store
        // holds 0 there after the first look.
        ipc_protocol_record protocol;
        read_ipc_protocol(PATH_CONFIG_DB, 2, &protocol);
        protocol.display_model = 0;
        // The change returns the protocol write's result, so a failed write fails the fill.
        return write_ipc_protocol(PATH_CONFIG_DB, &protocol);
    }), 0);
}

// A file's bytes; a missing file has none.
std::string contents(const std::string &file)
{
    // An unopened stream yields nothing, so the result is an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The database's folder as it is on the flash: each file's name, bytes,
// size and times of change.  The WAL and its shared index stay between
// requests; a read makes no file and neither writes, truncates nor grows
// one (a rewrite of the same bytes still moves the times).
std::string store_bytes()
{
    // The folder that holds the configuration database, where its WAL and shared index sit too.
    const std::filesystem::path folder = std::filesystem::path(ModuleTest::db_file()).parent_path();
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        // Zero-initialised, so a file that stat cannot read shows size and times of 0.
        struct stat st {};
        stat(entry.path().c_str(), &st);
        char meta[96];
        // Size, then modification and status-change times in seconds and nanoseconds. The longest
        // possible line is 20+1+20+1+9+1+20+1+9+1 = 83 characters, which fits the 96 bytes.
        std::snprintf(meta, sizeof meta, "%lld %lld.%09ld %lld.%09ld ", static_cast<long long>(st.st_size),
                      static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec,
                      static_cast<long long>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec);
        // The map sorts by file name, so the snapshot does not depend on the order the directory
        // lists files in.
        files[entry.path().filename()] = meta + contents(entry.path());
    }
    std::string all;
    for (const auto &[name, bytes] : files)
        all += name + "|" + bytes + "|";
    return all;
}

using ReadsWriteNothing = ModuleTest;

} // namespace

// Every binding with the view access class must have a line in READS. Bindings of other classes
// are skipped.
TEST(ReadsWriteNothingTable, HoldsEveryReadBinding)
{
    for (const module_table &m : nvrcgi_modules())
        for (const webreq &binding : m.table) {
            if (binding.access != ACCESS_VIEW)
                continue;
            EXPECT_TRUE(std::any_of(std::begin(READS), std::end(READS),
                                    [&](const Read &r) { return std::string_view(r.path) == binding.path; }))
                << binding.path << " (" << m.name << ") reads: give it a line in READS";
        }
}

TEST_F(ReadsWriteNothing, EveryReadEndpointLeavesTheDatabaseFolderAsItWas)
{
    // The simulator answers as a recorder, so each read gets its daemon replies.
    CoreSim sim(root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());
    // Creates the administrator before any snapshot, so that creation is not blamed on the first
    // read.
    admin_session_id(root()); // the administrator exists before the first look
    // The first pass runs on the fresh store and the second on the store after fill_store.
    for (bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled store" : "fresh store");
        if (filled)
            fill_store();
        // Closes the test's handles so that a handle open in the test does not change the files
        // between snapshots.
        store_close_all();
        for (const Read &r : READS) {
            // A snapshot per request, so a failure names the endpoint that wrote.
            const std::string before = store_bytes();
            ProcResult result = get(r.path, r.query);
            EXPECT_EQ(result.status, 0) << r.path;
            // Entries marked silent must answer nothing. Every other entry must answer something.
            EXPECT_EQ(result.out.empty(), r.silent) << r.path << " answered " << result.out.substr(0, 80);
            EXPECT_TRUE(store_bytes() == before) << r.path << "?" << r.query << " wrote to the store";
        }
    }
    // The comparison sees a change: a save does write.
    const std::string before = store_bytes();
    ASSERT_EQ(post("/6152", R"({"camId": 5, "schedule": [[["08:00", "18:00", 1]]]})").out, TEXT_OK);
    EXPECT_FALSE(store_bytes() == before);
}
