/*
 * Builds the shared H.264 fixture by running ffmpeg into a folder of its own and cutting the Annex
 * B output into access units, reads an AVI file byte by byte into its header fields, frame chunks
 * and idx1 entries, and asks ffprobe and ffmpeg for their verdict on a clip. Each tool runs
 * through run_process with only a PATH in its environment. read_avi returns at the first part it
 * does not find where it expects, and ok is set only after every check has passed.
 */
#include "clip_files.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "annexb.h"
#include "harness.h"

namespace testing_nvr {

namespace {

// Absolute paths, because run_process hands argv[0] to execve, which does not search PATH.
constexpr const char *FFMPEG = "/usr/bin/ffmpeg";
constexpr const char *FFPROBE = "/usr/bin/ffprobe";

std::vector<std::string> tool_env()
{
    return {"PATH=/usr/bin:/bin"};
}

// Copies the four bytes at at straight into a uint32_t, so the value comes out in host byte order.
uint32_t le32(std::string_view b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

} // namespace

const ClipFixture &h264_fixture()
{
    // A static root lives until the program exits, so fixture.path stays valid for every test of
    // the binary; the lambda below runs only at the first call.
    static TempRoot folder;
    static const ClipFixture fixture = [] {
        ClipFixture f{folder.path() + "/fixture.h264", 160, 120, 10, {}};
        // -f h264 writes a bare Annex B stream with no container, which annexb_frames can split
        // directly.
        const ProcResult made = run_process({FFMPEG, "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10",
                                             "-frames:v", "12", "-c:v", "libx264", "-g", "4", "-bf", "0", "-pix_fmt",
                                             "yuv420p", "-f", "h264", "-y", f.path},
                                            tool_env());
        // On failure the fixture keeps its path and sizes but has no frames, which is what a test
        // can check.
        if (made.status != 0)
            return f;
        const std::string stream = read_file(f.path);
        // Each access unit is copied out by its offset and size together with its key flag.
        for (const annexb_frame &a : annexb_frames({reinterpret_cast<const uint8_t *>(stream.data()), stream.size()}))
            f.frames.push_back({stream.substr(a.offset, a.size), a.key});
        return f;
    }();
    return fixture;
}

AviFile read_avi(std::string_view b)
{
    AviFile avi;
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "AVI ")
        return avi;
    avi.riff_size = le32(b, 4);
    size_t at = 12;
    // LIST hdrl: avih, then LIST strl with strh and strf.
    if (b.size() < at + 12 || b.substr(at, 4) != "LIST" || b.substr(at + 8, 4) != "hdrl")
        return avi;
    // A list's size counts from its type word, so the list ends at at + 8 + size; a size of 192 at
    // offset 12 ends hdrl at 212.
    const size_t hdrl_end = at + 8 + le32(b, at + 4);
    for (size_t p = at + 12; p + 8 <= hdrl_end && p + 8 <= b.size();) {
        const std::string_view id = b.substr(p, 4);
        const uint32_t size = le32(b, p + 4);
        if (id == "LIST") {
            // A nested LIST (strl) is entered rather than skipped by stepping over its 12-byte
            // head, so its strh and strf chunks are visited by this same loop.
            p += 12; // into strl
            continue;
        }
        // In strh data the handler fourcc sits at offset 4 and the rate field at offset 24; the
        // rate is taken alone as frames per second.
        if (id == "strh" && p + 8 + 24 <= b.size()) {
            avi.handler = std::string(b.substr(p + 12, 4));
            avi.rate = le32(b, p + 8 + 24);
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        p += 8 + size + (size & 1);
    }
    at = hdrl_end;
    if (b.size() < at + 12 || b.substr(at, 4) != "LIST" || b.substr(at + 8, 4) != "movi")
        return avi;
    avi.movi_size = le32(b, at + 4);
    // Frame offsets and the movi size are counted from the "movi" word, so they can be compared
    // with the idx1 offsets.
    const size_t movi = at + 8; // the "movi" word
    at += 12;
    // Only consecutive 00dc chunks are taken as frames; any other chunk ends the list and the
    // checks below decide.
    while (at + 8 <= b.size() && b.substr(at, 4) == "00dc") {
        const uint32_t size = le32(b, at + 4);
        if (at + 8 + size > b.size())
            return avi;
        avi.frame_offsets.push_back(static_cast<uint32_t>(at - movi));
        avi.frames.emplace_back(b.substr(at + 8, size));
        at += 8 + size + (size & 1);
    }
    // A movi size of 0 is accepted as unknown; any other must end exactly where the last frame
    // chunk ended.
    if (avi.movi_size != 0 && avi.movi_size != at - movi)
        return avi;
    if (b.size() < at + 8 || b.substr(at, 4) != "idx1")
        return avi;
    const uint32_t index_size = le32(b, at + 4);
    // idx1 must hold whole 16-byte entries and end the file exactly, so trailing bytes leave ok
    // false.
    if (index_size % 16 != 0 || at + 8 + index_size != b.size())
        return avi;
    for (size_t p = at + 8; p < b.size(); p += 16)
        avi.index.push_back({std::string(b.substr(p, 4)), le32(b, p + 4), le32(b, p + 8), le32(b, p + 12)});
    // A RIFF size of 0 is accepted; otherwise it must count every byte after the 8-byte RIFF head.
    avi.ok = avi.riff_size == 0 || avi.riff_size == b.size() - 8;
    return avi;
}

ClipProbe probe_clip(const std::string &path, int fps)
{
    ClipProbe probe;
    const ProcResult stream = run_process({FFPROBE, "-v", "error", "-select_streams", "v:0", "-show_entries",
                                           "stream=codec_name", "-of", "default=nw=1:nk=1", path},
                                          tool_env());
    // Only the first line; empty when ffprobe printed nothing.
    probe.codec = stream.out.substr(0, stream.out.find('\n'));
    const ProcResult packets = run_process({FFPROBE, "-v", "error", "-select_streams", "v:0", "-show_entries",
                                            "packet=dts_time", "-of", "default=nw=1:nk=1", path},
                                           tool_env());
    std::istringstream times(packets.out);
    double t = 0;
    // Reset from the struct's -1, so a clip for which ffprobe printed no times counts 0 packets.
    probe.packets = 0;
    probe.evenly_spaced = true;
    while (times >> t) {
        probe.evenly_spaced = probe.evenly_spaced && std::fabs(t - probe.packets / static_cast<double>(fps)) < 1e-6;
        probe.packets++;
    }
    probe.errors = stream.err + packets.err;
    if (stream.status != 0 || packets.status != 0)
        probe.errors += "ffprobe failed";
    // A clip without a frame has nothing to decode.
    if (probe.packets > 0) {
        const ProcResult decoded = run_process({FFMPEG, "-v", "error", "-i", path, "-f", "null", "-"}, tool_env());
        probe.errors += decoded.err;
        if (decoded.status != 0)
            probe.errors += "the decode failed";
    }
    return probe;
}

} // namespace testing_nvr
