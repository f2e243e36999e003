// P2P: the registration against our relay stand-in (accepted, refused,
// silent, absent), the two branches of a change with the daemon's result
// texts, and the state the daemon reports.
#include "module_test.h"

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "params.h"
#include "records/p2p.h"
#include "text.h"
#include "wire/network.h"

using namespace testing_nvr;
namespace fs = std::filesystem;

// The relay is spawned with this process's environment through this pointer.
extern char **environ;

namespace {

using P2pTest = ModuleTest;

// The relay stand-in (build/bin/p2prelay) on a free loopback port.
class Relay {
public:
    // Starts the relay with its port file and log under the test root's relay directory, plus the
    // mode flags. Both files are removed first so that a port or log line from an earlier case
    // cannot be read. port stays 0 if the spawn fails or no port appears within 500 polls of 10 ms
    // (about five seconds); callers check port before using the relay.
    explicit Relay(std::vector<std::string> mode)
    {
        const std::string dir = ModuleTest::root().at("/relay");
        fs::create_directories(dir);
        port_file_ = dir + "/port";
        log_ = dir + "/log";
        fs::remove(port_file_);
        fs::remove(log_);
        // argv[0] is a full path because posix_spawn does not search PATH.
        std::vector<std::string> args = {bin_path("p2prelay"), "--port-file", port_file_, "--log", log_};
        args.insert(args.end(), mode.begin(), mode.end());
        // The pointers point into the strings in args, so args must stay alive and unchanged until
        // posix_spawn returns; the argument list must end in a null pointer.
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        for (int i = 0; i < 500 && pid_ > 0 && port == 0; ++i) {
            // atoi gives 0 for a missing, empty or half-written file, so the loop keeps waiting
            // until a whole number is there.
            port = std::atoi(read_file(port_file_).c_str());
            if (port == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // SIGTERM followed by waitpid reaps the child, so no relay from one case is still running
    // during the next one. Nothing is done when the spawn failed.
    ~Relay()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Reads the relay's log as it stands when called, so call it only after the request has been
    // answered.
    std::string registrations() const { return read_file(log_); }
    int port = 0;

private:
    pid_t pid_ = -1;
    std::string port_file_, log_;
};

// Stores an enabled owner record whose company, e-mail, uuid and key the later tests expect to see
// again: in the relay's log, in the 3700 and 3701 payloads and in the record read back. An ASSERT
// failure here leaves only this helper, not the calling test.
void store_owner()
{
    p2p_record rec{};
    rec.enable = 1;
    copy_text(rec.company, "Acme");
    copy_text(rec.email, "owner@example.org");
    copy_text(rec.uuid, "dev-uuid");
    copy_text(rec.uuid_key, "dev-key");
    ASSERT_EQ(write_p2p_info(PATH_CONFIG_DB, &rec), 0);
}

// Writes the relay's host and port parameters, then closes all stores before the CGI is run.
void point_at_relay(const std::string &host, int port)
{
    ASSERT_EQ(set_param_value(PATH_CONFIG_DB, "p2p_server_host", host), 0);
    ASSERT_EQ(set_param_int(PATH_CONFIG_DB, "p2p_server_port", port), 0);
    store_close_all();
}

// Lists the names of the .key files in the private directory under the test root. The list is
// empty when that directory does not exist.
std::vector<std::string> key_files()
{
    std::vector<std::string> keys;
    const std::string dir = ModuleTest::root().at(PATH_PRIVATE_DIR);
    if (fs::exists(dir))
        for (const auto &e : fs::directory_iterator(dir))
            if (e.path().extension() == ".key")
                keys.push_back(e.path().filename());
    return keys;
}

// Closes the stores before and after the read, so the record comes from what the CGI wrote and no
// store is left open for the next request.
p2p_record stored()
{
    store_close_all();
    p2p_record rec;
    read_p2p_info(PATH_CONFIG_DB, &rec);
    store_close_all();
    return rec;
}

// The relay's log line is expected to carry deviceName and then sn from this body, followed by the
// owner's company and e-mail.
const char REGISTRATION_BODY[] = R"({"sn": "SN123", "deviceName": "front-door"})";

} // namespace

// Each case starts a relay in one mode, or none at all. With no relay, the host is either left
// empty or points at a free port that nobody holds. The answer is the status digit, and 3700 is
// sent only when the relay accepted. In that case the relay's answer goes out as the 3700 text.
TEST_F(P2pTest, RegistersWithTheRelay)
{
    store_owner();
    const std::string long_answer(200, 'u');
    struct Case {
        const char *name;
        std::vector<std::string> mode; // empty: no relay at all
        const char *host;
        std::string status;
        std::string text; // sent as 3700; empty: nothing sent
    };
    // A 200-byte answer must arrive cut to its first 128 bytes. A refusal gives status 2; silence,
    // no host and a closed port all give status 3.
    const Case cases[] = {
        {"accepted, text cut at 128 bytes", {"--answer", long_answer}, "127.0.0.1", "0", std::string(128, 'u')},
        {"accepted, short text", {"--answer", "id-42"}, "localhost", "0", "id-42"},
        {"refused", {"--refuse"}, "127.0.0.1", "2", ""},
        {"silent", {"--silent"}, "127.0.0.1", "3", ""},
        {"no relay host set", {}, "", "3", ""},
        {"nothing listening", {}, "127.0.0.1", "3", ""},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Relay> relay;
        if (!c.mode.empty()) {
            relay = std::make_unique<Relay>(c.mode);
            ASSERT_GT(relay->port, 0) << c.name;
        }
        // With no relay, free_port() gives a port with no listener, so the connection fails rather
        // than reaching some other service.
        point_at_relay(c.host, relay ? relay->port : free_port());
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/7062", REGISTRATION_BODY).out, std::string(TEXT_HEADER) + c.status) << c.name;
        if (c.text.empty()) {
            // This waits briefly for any message; an empty result shows that nothing reached the
            // daemon.
            EXPECT_TRUE(sim.wait_messages(1, 300).empty()) << c.name;
        } else {
            auto log = sent(sim, 1);
            ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3700})) << c.name;
            EXPECT_EQ(bytes_of(log[0]), c.text) << c.name;
        }
        if (relay) {
            const std::string line = relay->registrations();
            // The first 17 characters, a MAC address in colon notation such as aa:bb:cc:dd:ee:ff,
            // are skipped. The min keeps substr from throwing when the log is shorter than that.
            EXPECT_EQ(line.substr(std::min<size_t>(17, line.size())), "\tfront-door\tSN123\tAcme\towner@example.org\n")
                << c.name;
            EXPECT_EQ(line[2], ':') << "the MAC address leads: " << line;
        }
        // No key file may be left in the private directory after any case.
        EXPECT_EQ(key_files(), std::vector<std::string>{}) << c.name << ": the key file stays behind";
    }
}

// Switching off (enableP2P 0) stores the new company and e-mail and keeps the stored uuid and key.
// The record sent as 3701 is exactly the record read back. A body without an e-mail, or with
// enableP2P 2, is refused with empty output.
TEST_F(P2pTest, SwitchingOffStoresTheOwnerAndKeepsTheDaemonsTexts)
{
    store_owner();
    store_close_all();
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(post("/7061", R"({"enableP2P": 0, "company": "NewCo", "email": "new@example.org"})").out, TEXT_OK);
    const p2p_record rec = stored();
    EXPECT_EQ(rec.enable, 0);
    EXPECT_EQ(std::string(rec.company), "NewCo");
    EXPECT_EQ(std::string(rec.email), "new@example.org");
    EXPECT_EQ(std::string(rec.uuid), "dev-uuid");
    EXPECT_EQ(std::string(rec.uuid_key), "dev-key");
    // The expected 3701 payload is built from the record read back, so all its fields, not only
    // the four checked above, must match.
    expect_sent(sent(sim, 1), {msg(3701, rec)}, "switch off");

    EXPECT_EQ(post("/7061", R"({"enableP2P": 0, "company": "NoMail"})").out, "") << "email is required";
    EXPECT_EQ(post("/7061", R"({"enableP2P": 2, "company": "a", "email": "b"})").out, "");
}

// For each case, coresim answers 3700 with an 8700 frame carrying an int32 result code, and the
// CGI prints that code's name. Code 1 and any code not in the table give ERR_UNKNOWN; no reply at
// all gives CGI ERROR. In every case the request carries the posted company together with the
// stored uuid.
TEST_F(P2pTest, SwitchingOnAnswersTheDaemonsResult)
{
    store_owner();
    store_close_all();
    const struct {
        std::string reply;
        std::string answer;
    } cases[] = {
        {reply_frame(8700, int32_t{0}), "ERR_OK"},          {reply_frame(8700, int32_t{2}), "ERR_NOTFOUND"},
        {reply_frame(8700, int32_t{3}), "ERR_NETWORK"},     {reply_frame(8700, int32_t{5}), "ERR_MAC_FORMAT"},
        {reply_frame(8700, int32_t{6}), "ERR_AUTH_FAILED"}, {reply_frame(8700, int32_t{7}), "ERR_NO_UUID"},
        {reply_frame(8700, int32_t{1}), "ERR_UNKNOWN"},     {"", "CGI ERROR"},
    };
    for (const auto &c : cases) {
        CoreSim sim(root(), answer_script(3700, c.reply));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/7061", R"({"enableP2P": 1, "company": "OnCo", "email": "on@example.org"})").out,
                  std::string(TEXT_HEADER) + c.answer);
        auto log = sent(sim, 1);
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3700}));
        const p2p_record asked = payload_as<p2p_record>(log[0]);
        // The 3700 payload must be exactly 484 bytes long.
        EXPECT_EQ(log[0].payload.size(), 484u);
        EXPECT_EQ(asked.enable, 1);
        EXPECT_EQ(std::string(asked.company), "OnCo");
        EXPECT_EQ(std::string(asked.uuid), "dev-uuid");
    }
    // After all cases the stored company is still Acme, so switching on never writes the record
    // itself.
    EXPECT_EQ(std::string(stored().company), "Acme") << "the daemon stores what it takes";
}

// The state's company is filled to its full width with no terminating NUL. The whole answer must
// print exactly 128 c's and then stop at the field's end.
TEST_F(P2pTest, ShowsTheDaemonsState)
{
    p2p_state_reply state{};
    state.record.enable = 1;
    std::memset(state.record.company, 'c', sizeof state.record.company); // full width, no NUL
    copy_text(state.record.email, "a@example.org");
    state.status = 1;
    const std::string full = R"({"enable":1,"company":")" + std::string(128, 'c') +
                             R"(","email":"a@example.org","p2pstatus":1})";
    // The "short" case hands reply_frame 487 as a third argument and, like silence, must give
    // JSON_CGI_ERROR rather than a partial object.
    const struct {
        const char *name;
        std::string reply;
        std::string answer;
    } cases[] = {
        {"whole", reply_frame(8702, state), std::string(JSON_HEADER) + full},
        {"short", reply_frame(8702, state, 487), JSON_CGI_ERROR},
        {"silence", "", JSON_CGI_ERROR},
    };
    for (const auto &c : cases) {
        // answer_script makes coresim answer request 3702 with the given frame. An empty frame
        // means no answer.
        CoreSim sim(root(), answer_script(3702, c.reply));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(get("/7060").out, c.answer) << c.name;
    }
}
