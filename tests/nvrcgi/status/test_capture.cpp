// Packet capture: the requests it refuses without starting or making
// anything, a capture on "lo" read back from its archive, the one running
// capture ended by the next start or by its time limit, and nothing outside
// the private capture folder touched.
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "module_test.h"

using namespace testing_nvr;
namespace fs = std::filesystem;

namespace {

// The mount path as the device sees it. root().at maps it under the test root, and answers such as
// dirPath give it unmapped.
constexpr const char CAPTURE_DIR[] = "/media/cap";
// The UDP port is both the capture filter and the marker's destination, so the marker is traffic
// the capture keeps.
constexpr int MARKER_PORT = 45678;
// The text sent in the marker datagram, searched for in the capture when tcpdump -A reads it back.
constexpr const char MARKER[] = "nvr-capture-marker";

// Each test starts with no capture state and a fresh /media holding only the mount folder.
// TearDown stops any running capture through /8006, so no tool outlives a test.
class CaptureTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // With the state folder gone, a refusal can be checked by its absence.
        fs::remove_all(root().at(PATH_CAPTURE_STATE_DIR));
        fs::remove_all(root().at("/media"));
        fs::create_directories(root().at(CAPTURE_DIR));
    }
    void TearDown() override { get("/8006"); }

    // The private capture folder nvrcgi keeps inside the mount path.
    static std::string folder() { return root().at(CAPTURE_DIR) + "/.rvpcap"; }

    // Starts a capture on lo into CAPTURE_DIR and passes env to nvrcgi. extra is pasted before the
    // closing brace, so it must begin with a comma.
    static ProcResult start(const std::string &extra = "", std::vector<std::string> env = {})
    {
        return post("/8005", R"({"nic":"lo","mntPath":")" + std::string(CAPTURE_DIR) + R"(")" + extra + "}",
                    std::move(env));
    }
};

// Capturing needs root or CAP_NET_RAW, and the tool.
bool can_capture()
{
    // Opening a raw packet socket is the privilege check; it fails without root or CAP_NET_RAW.
    const int s = socket(AF_PACKET, SOCK_RAW, 0);
    if (s < 0)
        return false;
    close(s);
    return access("/usr/bin/tcpdump", X_OK) == 0 || access("/usr/sbin/tcpdump", X_OK) == 0;
}

#define SKIP_UNLESS_CAPTURING()                                                                            \
    if (!can_capture())                                                                                     \
    GTEST_SKIP() << "packet capture needs root or CAP_NET_RAW and tcpdump; run as root to include these tests"

// The capture tools running in folder (their working folder).
std::vector<pid_t> tools_in(const std::string &folder)
{
    std::vector<pid_t> found;
    const fs::path want = fs::weakly_canonical(folder);
    for (const auto &entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Only the numeric entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code ec;
        const fs::path cwd = fs::read_symlink(entry.path() / "cwd", ec);
        if (!ec && cwd == want && read_file((entry.path() / "comm").string()) == "tcpdump\n")
            found.push_back(std::stoi(name));
    }
    return found;
}

// Polls done every 20 ms, and returns false once the limit passes without done turning true.
bool wait_until(const std::function<bool()> &done, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Sends one loopback datagram to MARKER_PORT, carrying the marker without its terminating NUL.
void send_marker()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(MARKER_PORT);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(s, MARKER, sizeof MARKER - 1, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    close(s);
}

// A text member of the answer; "" when there is none.
std::string text_of(const ProcResult &r, const char *key)
{
    json_ptr answer = json_answer(r);
    json_object *value = answer ? json_object_object_get(answer.get(), key) : nullptr;
    return value ? json_object_get_string(value) : "";
}

std::string file_name_of(const ProcResult &r)
{
    return text_of(r, "fileName");
}

// Every entry under dir with its content (a link as its target).
std::map<std::string, std::string> tree(const std::string &dir)
{
    std::map<std::string, std::string> t;
    for (const auto &e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(e.path(), dir).string();
        t[rel] = e.is_symlink()        ? "-> " + fs::read_symlink(e.path()).string()
                 : e.is_regular_file() ? read_file(e.path().string())
                                       : "/";
    }
    return t;
}

} // namespace

TEST_F(CaptureTest, RefusedRequestsStartAndMakeNothing)
{
    // Traps for the refusals: a path with a semicolon, a .rvpcap that links to a folder that does
    // not exist, and a .rvpcap open to others (0755).
    fs::create_directories(root().at("/media/a;b"));
    fs::create_directories(root().at("/media/linked"));
    fs::create_directories(root().at("/media/open"));
    fs::create_directory_symlink(root().at("/media/elsewhere"), root().at("/media/linked/.rvpcap"));
    fs::create_directories(root().at("/media/open/.rvpcap"));
    fs::permissions(root().at("/media/open/.rvpcap"), fs::perms(0755));
    const auto before = tree(root().at("/media"));

    struct Case {
        const char *what;
        std::string body;
    } cases[] = {
        {"interface with a semicolon", R"({"nic":"lo;x","mntPath":"/media/cap"})"},
        {"no such interface", R"({"nic":"nosuch0","mntPath":"/media/cap"})"},
        {"no interface", R"({"mntPath":"/media/cap"})"},
        {"path with a semicolon", R"({"nic":"lo","mntPath":"/media/a;b"})"},
        {"path that does not exist", R"({"nic":"lo","mntPath":"/media/none"})"},
        {"relative path", R"({"nic":"lo","mntPath":"mnt/cap"})"},
        {"port 0", R"({"nic":"lo","mntPath":"/media/cap","port":"0"})"},
        {"port above 65535", R"({"nic":"lo","mntPath":"/media/cap","port":"65536"})"},
        {"port with a letter", R"({"nic":"lo","mntPath":"/media/cap","port":"80a"})"},
        {"address of three parts", R"({"nic":"lo","mntPath":"/media/cap","ip":"1.2.3"})"},
        {"address with an interface", R"({"nic":"lo","mntPath":"/media/cap","ip":"fe80::1%lo"})"},
        {"address with a filter word", R"({"nic":"lo","mntPath":"/media/cap","ip":"1.2.3.4 or port 22"})"},
        {"capture folder that is a link", R"({"nic":"lo","mntPath":"/media/linked"})"},
        {"capture folder open to others", R"({"nic":"lo","mntPath":"/media/open"})"},
    };
    // Every refusal answers the JSON error and creates no capture state.
    for (const Case &c : cases) {
        EXPECT_EQ(post("/8005", c.body).out, JSON_CGI_ERROR) << c.what;
        EXPECT_FALSE(fs::exists(root().at(PATH_CAPTURE_STATE_DIR))) << c.what;
    }
    // Text that is not JSON gets no output at all, rather than the JSON error.
    EXPECT_EQ(post("/8005", "{not json").out, "");
    EXPECT_EQ(tree(root().at("/media")), before);
    // Nothing was made through the link.
    EXPECT_FALSE(fs::exists(root().at("/media/elsewhere")));
}

TEST_F(CaptureTest, DownloadsAreRefusedOutsideTheFolder)
{
    // A capture file in a 0700 folder. Every malformed download below must leave it as it was.
    fs::create_directories(folder());
    fs::permissions(folder(), fs::perms(0700));
    // A capture name is "rvpcap-" plus 14 digits, 21 characters; the "another form" case has 13
    // digits.
    write_file(folder() + "/rvpcap-20240101000000.pcap", "keep");
    struct Case {
        const char *what;
        std::string query;
        std::string want;
    } cases[] = {
        {"empty", "", TEXT_CGI_ERROR},
        {"no folder part", "rvpcap-20240101000000", TEXT_CGI_ERROR},
        {"a name of another form", "/media/cap/rvpcap-2024010100000", TEXT_CGI_ERROR},
        {"a name with a path", "/media/cap/../rvpcap-20240101000000", TEXT_CGI_ERROR},
        {"a directory that does not exist", "/media/none/rvpcap-20240101000000", TEXT_CGI_ERROR},
        {"a directory without capture folder", "/media/rvpcap-20240101000000", TEXT_CGI_ERROR},
    };
    for (const Case &c : cases)
        EXPECT_EQ(get("/8007", c.query).out, c.want) << c.what;
    EXPECT_EQ(read_file(folder() + "/rvpcap-20240101000000.pcap"), "keep");
}

// A stand-in for the capture tool: it notes its arguments, makes its first
// file and waits to be ended; or it fails at once.
std::string fake_tool_path(bool works)
{
    // The working tool writes each argument on its own line to $NVR_ROOT/tool-args and skips to
    // -w. It then creates the ring's first file (the name plus 0) and sleeps, so it runs until
    // stopped. The failing tool exits 1 at once. The returned PATH puts the chosen tool's folder
    // first.
    const std::string dir = ModuleTest::root().at(works ? "/fake-tool" : "/failing-tool");
    fs::create_directories(dir);
    write_file(dir + "/tcpdump", works ? "#!/bin/sh\n"
                                        "for a in \"$@\"; do echo \"$a\"; done > \"$NVR_ROOT/tool-args\"\n"
                                        "while [ \"$1\" != -w ]; do shift; done\n"
                                        ": > \"${2}0\"\n"
                                        "exec sleep 60\n"
                                       : "#!/bin/sh\nexit 1\n");
    fs::permissions(dir + "/tcpdump", fs::perms(0755));
    return "PATH=" + dir + ":/usr/bin:/bin";
}

TEST_F(CaptureTest, ToolArgumentsAndAToolThatFails)
{
    const ProcResult started = start(R"(,"ip":"10.1.2.3","port":"554")", {fake_tool_path(true)});
    const std::string name = file_name_of(started);
    ASSERT_EQ(name.size(), 21u) << started.out;
    std::string want = "-i\nlo\n-s\n0\n-C\n25\n-W\n2\n--immediate-mode\n-U\n-w\n" + name + "\n";
    if (geteuid() == 0)
        want += "-Z\nroot\n";
    want += "host 127.0.0.1 and host 10.1.2.3 and port 554\n";
    EXPECT_EQ(read_file(root().at("/tool-args")), want);
    EXPECT_EQ(get("/8006").out, TEXT_OK);

    // A tool that exits at once makes the start fail with the JSON error.
    EXPECT_EQ(start("", {fake_tool_path(false)}).out, JSON_CGI_ERROR);
}

TEST_F(CaptureTest, CaptureOnLoopbackReadsBack)
{
    SKIP_UNLESS_CAPTURING();
    // Planted beside the folder: none of it may be touched.
    write_file(root().at("/media/cap/rvpcap-20240101000000"), "old");
    write_file(root().at("/media/cap/other.pcap"), "mine");
    write_file(root().at("/media/outside"), "outside");
    fs::create_symlink(root().at("/media/outside"), root().at("/media/cap/rvpcap-20240101000001"));
    fs::create_symlink(root().at("/media/outside"), root().at("/media/cap/packet.tar"));
    // Snapshot of the mount folder before the capture, planted links and look-alike names
    // included.
    const auto planted = tree(root().at(CAPTURE_DIR));

    const ProcResult started = start(R"(,"port":")" + std::to_string(MARKER_PORT) + R"(")");
    const std::string name = file_name_of(started);
    ASSERT_EQ(name.size(), 21u) << started.out;
    EXPECT_EQ(text_of(started, "dirPath"), CAPTURE_DIR);
    // The capture folder is made private: 0700.
    EXPECT_EQ(fs::status(folder()).permissions(), fs::perms(0700));
    EXPECT_EQ(tools_in(folder()).size(), 1u);
    // tcpdump needs a moment to open the interface, longer on a loaded
    // machine: mark until a packet stands in the file (it writes each one as
    // it comes), beyond the 24 bytes of the file's own header.
    const std::string capture = folder() + "/" + name + "0"; // the ring's first file
    // Up to 200 tries of 50 ms each, about ten seconds.
    for (int tries = 0; tries < 200; ++tries) {
        send_marker();
        std::error_code ec;
        // On error file_size returns the largest uintmax_t, which is above 24, so !ec keeps a
        // missing file from ending the loop.
        if (fs::file_size(capture, ec) > 24 && !ec)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(get("/8006").out, TEXT_OK);
    EXPECT_TRUE(tools_in(folder()).empty());

    const ProcResult download = get("/8007", std::string(CAPTURE_DIR) + "/" + name);
    const std::string headers =
        "Content-Type:application/octet-stream\r\nContent-Disposition: attachment; filename= packet.tar\r\n\r\n";
    // The download headers come before the tar archive in the output.
    ASSERT_EQ(download.out.substr(0, headers.size()), headers);
    const std::string unpacked = root().at("/unpacked");
    fs::create_directories(unpacked);
    write_file(unpacked + "/packet.tar", download.out.substr(headers.size()));
    const ProcResult tar = run_process({"/usr/bin/tar", "-tf", unpacked + "/packet.tar"}, {});
    // The archive holds only the ring's first file, with .pcap added to its name.
    EXPECT_EQ(tar.out, name + "0.pcap\n");
    ASSERT_EQ(run_process({"/usr/bin/tar", "-xf", unpacked + "/packet.tar", "-C", unpacked}, {}).status, 0);
    const ProcResult read = run_process({"/usr/bin/tcpdump", "-r", unpacked + "/" + name + "0.pcap", "-A"}, {});
    EXPECT_NE(read.out.find(MARKER), std::string::npos) << read.out << read.err;

    // Downloaded once: the capture files are gone, and with them the archive.
    EXPECT_TRUE(fs::is_empty(folder()));
    // A second download of the same name gets no output.
    EXPECT_EQ(get("/8007", std::string(CAPTURE_DIR) + "/" + name).out, "");
    auto after = tree(root().at(CAPTURE_DIR));
    // The folder itself is new and empty, so it is dropped before comparing. The planted files and
    // links must be unchanged.
    after.erase(".rvpcap");
    EXPECT_EQ(after, planted);
    EXPECT_EQ(read_file(root().at("/media/outside")), "outside");
}

TEST_F(CaptureTest, OneCaptureAtATime)
{
    SKIP_UNLESS_CAPTURING();
    // Somebody else's capture tool, elsewhere.
    const pid_t unrelated = fork();
    if (unrelated == 0) {
        // The child silences its stderr, and exits 127 if exec fails.
        dup2(open("/dev/null", O_WRONLY), 2);
        execl("/usr/bin/tcpdump", "tcpdump", "-i", "lo", "-w", "/dev/null", "port", "1", static_cast<char *>(nullptr));
        _exit(127);
    }
    ASSERT_GT(unrelated, 0);

    const std::string first = file_name_of(start());
    ASSERT_FALSE(first.empty());
    const std::vector<pid_t> first_tool = tools_in(folder());
    ASSERT_EQ(first_tool.size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // a name of its own
    // The second start replaces the first tool rather than running beside it, and removes the
    // first capture's files.
    const std::string second = file_name_of(start());
    ASSERT_FALSE(second.empty());
    const std::vector<pid_t> second_tool = tools_in(folder());
    ASSERT_EQ(second_tool.size(), 1u);
    EXPECT_NE(second_tool, first_tool);
    EXPECT_FALSE(fs::exists(folder() + "/" + first + "0")) << "the first capture's files are removed";
    EXPECT_TRUE(fs::exists(folder() + "/" + second + "0"));

    EXPECT_EQ(get("/8006").out, TEXT_OK);
    EXPECT_TRUE(tools_in(folder()).empty());
    // WNOHANG returning 0 means the unrelated tool is still running. It is then ended and reaped
    // here.
    EXPECT_EQ(waitpid(unrelated, nullptr, WNOHANG), 0) << "a capture tool that is not ours keeps running";
    kill(unrelated, SIGTERM);
    waitpid(unrelated, nullptr, 0);
}

TEST_F(CaptureTest, ForgottenCaptureEndsByItself)
{
    SKIP_UNLESS_CAPTURING();
    // Five minutes of device time are one second here.
    ASSERT_FALSE(file_name_of(start("", {"NVR_TIME_SCALE=300"})).empty());
    EXPECT_EQ(tools_in(folder()).size(), 1u);
    // Waits up to 60 seconds of real time, far beyond the scaled limit, for the tool to end
    // without any stop request.
    EXPECT_TRUE(wait_until([&] { return tools_in(folder()).empty(); }, std::chrono::seconds(60)));
}
