// Clip downloads through the built nvrcgi, with coresim streaming the
// frames of an H.264 fixture: the AVI file that comes out, what was asked
// of the daemon, replies the daemon could not have meant, and the ways a
// download ends.
#include "playback_test.h"

#include <sys/stat.h>
#include <unistd.h>

#include "clip_files.h"
#include "oplog.h"
#include "paths.h"

using namespace testing_nvr;

namespace {

constexpr const char DOWNLOAD[] = R"({"sessionId": 2, "id": 3, "streamType": 1,)"
                                  R"( "startTime": "2023-05-01T10:00:00Z", "endTime": "2023-05-01T11:00:00Z"})";

kx_avi_frame descriptor(const FixtureFrame &f)
{
    const ClipFixture &fixture = h264_fixture();
    kx_avi_frame d{};
    d.kind = KX_AVI_VIDEO;
    d.codec = KX_AVI_H264;
    d.key = f.key ? 1 : 0;
    d.width = fixture.width;
    d.height = fixture.height;
    d.fps = fixture.fps;
    d.length = static_cast<int32_t>(f.data.size());
    return d;
}

// One clip reply: its head, then data; length as the head says it.
std::string chunk(const kx_avi_frame &d, int32_t continuation, const std::string &data, int32_t length)
{
    clip_chunk_head head{};
    head.frame = d;
    head.continuation = continuation;
    head.length = length;
    return hex_frame(REPLY_CLIP_DATA, bytes_of(head) + data);
}

std::string chunk(const kx_avi_frame &d, int32_t continuation, const std::string &data)
{
    return chunk(d, continuation, data, static_cast<int32_t>(data.size()));
}

std::string clip_end(int32_t length = CLIP_END)
{
    return chunk(kx_avi_frame{}, 0, "", length);
}

// Frame i of the fixture in the given number of chunks.
std::string frame(size_t i, int pieces = 1)
{
    const FixtureFrame &f = h264_fixture().frames.at(i);
    const size_t piece = (f.data.size() + pieces - 1) / pieces;
    std::string replies;
    for (size_t done = 0; done < f.data.size(); done += piece)
        replies += (replies.empty() ? "" : ", ") + chunk(descriptor(f), done == 0 ? 0 : 1, f.data.substr(done, piece));
    return replies;
}

std::string clip_script(const std::vector<std::string> &replies)
{
    std::string joined;
    for (const std::string &r : replies)
        joined += (joined.empty() ? "" : ", ") + r;
    return script({{MSG_CLIP, joined}});
}

struct Download {
    std::string headers; // up to the empty line
    std::string avi;
};

Download split(const ProcResult &r)
{
    const size_t end = r.out.find("\r\n\r\n");
    if (end == std::string::npos)
        return {r.out, ""};
    return {r.out.substr(0, end + 4), r.out.substr(end + 4)};
}

std::vector<std::string> fixture_data(std::initializer_list<size_t> frames)
{
    std::vector<std::string> data;
    for (size_t i : frames)
        data.push_back(h264_fixture().frames.at(i).data);
    return data;
}

// The download's file is what ffprobe and a decode accept, with exactly
// these frames.
void expect_playable(const std::string &avi, size_t frames, const char *what)
{
    const std::string file = ModuleTest::root().at("/tmp/clip.avi");
    ASSERT_TRUE(write_file(file, avi)) << what;
    const ClipProbe probe = probe_clip(file, h264_fixture().fps);
    EXPECT_EQ(probe.codec, "h264") << what;
    EXPECT_EQ(probe.packets, static_cast<int>(frames)) << what;
    EXPECT_TRUE(probe.evenly_spaced) << what;
    EXPECT_EQ(probe.errors, "") << what;
}

std::string marker()
{
    return ModuleTest::root().at(PATH_CLIP_DOWNLOAD_MARKER);
}

class ClipTest : public PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        ASSERT_EQ(h264_fixture().frames.size(), 12u) << "ffmpeg made no fixture";
        unlink(marker().c_str());
    }
};

} // namespace

// A clip of every fixture frame, key frames in three chunks: the headers,
// the request, the log, and a file that ffprobe and a decode accept.
TEST_F(ClipTest, WholeClip)
{
    std::vector<std::string> replies;
    for (size_t i = 0; i < h264_fixture().frames.size(); ++i)
        replies.push_back(frame(i, h264_fixture().frames[i].key ? 3 : 1));
    replies.push_back(clip_end());
    CoreSim sim(root(), clip_script(replies));
    ASSERT_TRUE(sim.ready());
    const ProcResult r = post("/4013", DOWNLOAD);
    ASSERT_EQ(r.status, 0) << r.err;
    const Download d = split(r);
    EXPECT_EQ(d.headers, "Content-Type:application/octet-stream\r\n"
                         "Content-Disposition: attachment; filename= "
                         "8DDD2023_5_1_10_0_0_1682935200-2023_5_1_11_0_0_1682938800_3.avi\r\n\r\n");

    const std::vector<LoggedMessage> log = sent(sim, 2);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3485, MSG_CLIP}));
    const op_log_record rec = payload_as<op_log_record>(log[0]);
    EXPECT_EQ(rec.sub_type, 209);
    EXPECT_EQ(rec.param_type, 900);
    EXPECT_EQ(rec.channel, 4);
    clip_request want{3, 1, {}, {}};
    set_text(want.start_time, "2023-5-1 10:0:0");
    set_text(want.end_time, "2023-5-1 11:0:0");
    EXPECT_EQ(bytes_of(log[1]), bytes_of(want));

    const AviFile avi = read_avi(d.avi);
    ASSERT_TRUE(avi.ok);
    EXPECT_EQ(avi.handler, "H264");
    EXPECT_EQ(avi.rate, 10u);
    EXPECT_EQ(avi.riff_size, 0u); // a pipe: the totals stay unknown
    EXPECT_EQ(avi.frames, fixture_data({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    ASSERT_EQ(avi.index.size(), avi.frames.size());
    for (size_t i = 0; i < avi.index.size(); ++i) {
        EXPECT_EQ(avi.index[i].id, "00dc") << i;
        EXPECT_EQ(avi.index[i].size, avi.frames[i].size()) << i;
        EXPECT_EQ(avi.index[i].offset, avi.frame_offsets[i]) << i;
        EXPECT_EQ(avi.index[i].flags, h264_fixture().frames[i].key ? 0x10u : 0u) << i;
    }
    expect_playable(d.avi, 12, "whole clip");
}

// Replies the daemon could not have meant, between two good frames: each is
// dropped, the clip goes on, and the file holds exactly the good frames.
TEST_F(ClipTest, HostileRepliesAreDropped)
{
    const FixtureFrame &one = h264_fixture().frames.at(1);
    const FixtureFrame &two = h264_fixture().frames.at(2);
    kx_avi_frame empty = descriptor(two);
    empty.length = 0;
    kx_avi_frame negative = descriptor(two);
    negative.length = -5;
    kx_avi_frame huge = descriptor(two);
    huge.length = (10 << 20) + 1;
    struct Case {
        const char *what;
        std::vector<std::string> between;
        std::string second = frame(1);
    } cases[] = {
        {"shorter than its head", {hex_frame(REPLY_CLIP_DATA, std::string(95, '\x01'))}},
        {"a chunk longer than the reply carries", {chunk(descriptor(two), 0, two.data.substr(0, 10), 1000)}},
        {"a negative length that is no end", {chunk(descriptor(two), 0, two.data, -3)}},
        {"a continuation with no frame started", {chunk(descriptor(two), 1, two.data)}},
        {"a frame of length 0", {chunk(empty, 0, "abc")}},
        {"a frame of negative length", {chunk(negative, 0, "abc")}},
        {"a frame above 10 MiB, and its continuation", {chunk(huge, 0, "abc"), chunk(huge, 1, "def")}},
        {"a frame left for a new one", {chunk(descriptor(two), 0, two.data.substr(0, 10))}},
        {"a chunk past its frame's end is cut", {}, chunk(descriptor(one), 0, one.data + "junk")},
    };
    for (const Case &c : cases) {
        std::vector<std::string> replies{frame(0, 3)};
        replies.insert(replies.end(), c.between.begin(), c.between.end());
        replies.push_back(c.second);
        replies.push_back(clip_end());
        CoreSim sim(root(), clip_script(replies));
        ASSERT_TRUE(sim.ready());
        const ProcResult r = post("/4013", DOWNLOAD);
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        const std::string avi = split(r).avi;
        const AviFile read = read_avi(avi);
        EXPECT_TRUE(read.ok) << c.what;
        EXPECT_EQ(read.frames, fixture_data({0, 1})) << c.what;
        EXPECT_EQ(read.index.size(), 2u) << c.what;
        expect_playable(avi, 2, c.what);
    }
}

// A download ends when the daemon breaks the clip off, and when no frame
// comes for a minute; the file is still a whole AVI.
TEST_F(ClipTest, EndsWithoutTheClipsEnd)
{
    struct Case {
        const char *what;
        std::string script;
        const char *time_scale; // the abort must end it long before the idle limit
    } cases[] = {
        {"broken off", clip_script({frame(0), frame(1), frame(2), clip_end(CLIP_ABORTED)}), "NVR_TIME_SCALE=1"},
        {"no frame for a minute", "{}", "NVR_TIME_SCALE=1000"},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        const ProcResult r = ModuleTest::post("/4013", DOWNLOAD, {"TZ=UTC0", c.time_scale});
        EXPECT_FALSE(r.timed_out) << c.what;
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        const std::string avi = split(r).avi;
        const AviFile read = read_avi(avi);
        EXPECT_TRUE(read.ok) << c.what;
        EXPECT_LE(read.frames.size(), 3u) << c.what;
        EXPECT_EQ(read.index.size(), read.frames.size()) << c.what;
        expect_playable(avi, read.frames.size(), c.what);
    }
}

TEST_F(ClipTest, RefusedDownloadsPrintAndSendNothing)
{
    const char *bodies[] = {
        R"({"sessionId": 2, "streamType": 1, "startTime": "2023-05-01T10:00:00Z", "endTime": "2023-05-01T11:00:00Z"})",
        R"({"id": 32, "startTime": "2023-05-01T10:00:00Z", "endTime": "2023-05-01T11:00:00Z"})",
        R"({"id": -1, "startTime": "2023-05-01T10:00:00Z", "endTime": "2023-05-01T11:00:00Z"})",
        R"({"sessionId": 64, "id": 3, "startTime": "2023-05-01T10:00:00Z", "endTime": "2023-05-01T11:00:00Z"})",
        R"({"sessionId": -1, "id": 3, "startTime": "2023-05-01T10:00:00Z", "endTime": "2023-05-01T11:00:00Z"})",
        R"({"id": 3, "startTime": "2023-05-01 10:00:00", "endTime": "2023-05-01T11:00:00Z"})",
        R"({"id": 3, "startTime": "2023-05-01T10:00:00Z"})",
        "not json",
    };
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const char *body : bodies)
        EXPECT_EQ(post("/4013", body).out, "") << body;
    EXPECT_EQ(sim.wait_messages(1, 200).size(), 0u);
}

// The daemon's marker: tested without being followed, removed by the
// cancel without touching what it may point at; the old place in "/tmp"
// means nothing.
TEST_F(ClipTest, DownloadMarker)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    ASSERT_TRUE(write_file(root().at("/tmp/pbdownload"), ""));
    EXPECT_EQ(post("/4019", "{}").out, std::string(TEXT_HEADER) + R"({"isOK":1})");

    const std::string target = root().at("/tmp/kept");
    ASSERT_TRUE(write_file(target, "kept"));
    ASSERT_EQ(symlink(root().at("/tmp/nowhere").c_str(), marker().c_str()), 0);
    EXPECT_EQ(post("/4013", DOWNLOAD).out, std::string(TEXT_HEADER) + "BUSY NOW");
    EXPECT_EQ(post("/4019", "{}").out, std::string(TEXT_HEADER) + R"({"isOK":0})");
    EXPECT_EQ(post("/4019", "not json").out, "");
    EXPECT_EQ(sim.wait_messages(1, 200).size(), 0u);

    ASSERT_EQ(unlink(marker().c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), marker().c_str()), 0);
    EXPECT_EQ(get("/4027", "").out, TEXT_OK);
    struct stat st;
    EXPECT_NE(lstat(marker().c_str(), &st), 0);
    EXPECT_EQ(read_file(target), "kept");
    const std::vector<LoggedMessage> log = sim.wait_messages(1);
    ASSERT_EQ(ids_of(log), std::vector<uint32_t>{MSG_CLIP_CANCEL});
    EXPECT_EQ(log[0].length, 0u);
    EXPECT_EQ(post("/4019", "{}").out, std::string(TEXT_HEADER) + R"({"isOK":1})");
}
