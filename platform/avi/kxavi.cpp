#include "kxavi.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// RIFF layouts, little-endian like the machines this runs on.
struct chunk_head {
    char id[4];
    uint32_t size;
};
static_assert(sizeof(chunk_head) == 8);

struct main_header {
    uint32_t micro_sec_per_frame;
    uint32_t max_bytes_per_sec;
    uint32_t padding_granularity;
    uint32_t flags;
    uint32_t total_frames;
    uint32_t initial_frames;
    uint32_t streams;
    uint32_t suggested_buffer_size;
    uint32_t width;
    uint32_t height;
    uint32_t reserved[4];
};
static_assert(sizeof(main_header) == 56);

struct stream_header {
    char type[4];
    char handler[4];
    uint32_t flags;
    uint16_t priority;
    uint16_t language;
    uint32_t initial_frames;
    uint32_t scale;
    uint32_t rate; // rate / scale = frames per second
    uint32_t start;
    uint32_t length; // in frames
    uint32_t suggested_buffer_size;
    uint32_t quality;
    uint32_t sample_size;
    int16_t frame[4]; // left, top, right, bottom
};
static_assert(sizeof(stream_header) == 56);

struct bitmap_info {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bit_count;
    char compression[4];
    uint32_t size_image;
    int32_t x_pels_per_meter;
    int32_t y_pels_per_meter;
    uint32_t colors_used;
    uint32_t colors_important;
};
static_assert(sizeof(bitmap_info) == 40);

// Everything in front of the first frame: RIFF AVI, the header list of one
// video stream, and the head of the movi list.
struct file_head {
    chunk_head riff;
    char form[4];
    chunk_head hdrl_list;
    char hdrl[4];
    chunk_head avih_head;
    main_header avih;
    chunk_head strl_list;
    char strl[4];
    chunk_head strh_head;
    stream_header strh;
    chunk_head strf_head;
    bitmap_info strf;
    chunk_head movi_list;
    char movi[4];
};
static_assert(sizeof(file_head) == 224);
static_assert(offsetof(file_head, riff) + offsetof(chunk_head, size) == 4);
static_assert(offsetof(file_head, avih) + offsetof(main_header, total_frames) == 48);
static_assert(offsetof(file_head, strh) + offsetof(stream_header, length) == 140);
static_assert(offsetof(file_head, movi_list) + offsetof(chunk_head, size) == 216);

struct index_entry {
    char id[4];
    uint32_t flags;
    uint32_t offset; // of the chunk's head, from the "movi" word
    uint32_t size;   // of the chunk's data
};
static_assert(sizeof(index_entry) == 16);

constexpr uint32_t AVIF_HASINDEX = 0x10;
constexpr uint32_t AVIIF_KEYFRAME = 0x10;
constexpr char FRAME_CHUNK[4] = {'0', '0', 'd', 'c'};
// Frames come at 1 to 240 per second; a rate outside that is taken as 25.
constexpr int32_t DEFAULT_FPS = 25;
constexpr int32_t MAX_FPS = 240;

void set_id(char (&id)[4], const char *text)
{
    std::memcpy(id, text, 4);
}

const char *codec_fourcc(int32_t codec)
{
    return codec == KX_AVI_H265 ? "HEVC" : "H264";
}

bool codec_known(int32_t codec)
{
    return codec == KX_AVI_H264 || codec == KX_AVI_H265;
}

} // namespace

struct kx_avi {
    FILE *out;
    bool failed = false;
    bool head_written = false;
    off_t head_at = -1; // where the head lies in out, -1 when out cannot seek
    file_head head{};
    int32_t codec = KX_AVI_H264;
    // The frame whose descriptor came last: its data is due next.
    bool data_due = false;
    bool carried = false; // written (video of the stream's codec) or skipped
    kx_avi_frame frame{};
    // Bytes of the movi list after its "movi" word, and the index.  An
    // index entry holds 32-bit offsets: once the list outgrows them the
    // index can no longer be written and is dropped.
    uint64_t movi_bytes = 0;
    uint32_t frames = 0;
    bool index_lost = false;
    std::vector<index_entry> index;
};

namespace {

void put(kx_avi *avi, const void *bytes, size_t size)
{
    if (!avi->failed && size && std::fwrite(bytes, 1, size, avi->out) != size)
        avi->failed = true;
}

// The head for a stream of this frame's format; totals left 0 (unknown).
file_head make_head(const kx_avi_frame &f)
{
    const int32_t fps = f.fps >= 1 && f.fps <= MAX_FPS ? f.fps : DEFAULT_FPS;
    const int32_t width = f.width > 0 ? f.width : 0;
    const int32_t height = f.height > 0 ? f.height : 0;
    file_head h{};
    set_id(h.riff.id, "RIFF");
    set_id(h.form, "AVI ");
    set_id(h.hdrl_list.id, "LIST");
    h.hdrl_list.size = offsetof(file_head, movi_list) - offsetof(file_head, hdrl);
    set_id(h.hdrl, "hdrl");
    set_id(h.avih_head.id, "avih");
    h.avih_head.size = sizeof h.avih;
    h.avih.micro_sec_per_frame = static_cast<uint32_t>(1000000 / fps);
    h.avih.flags = AVIF_HASINDEX;
    h.avih.streams = 1;
    h.avih.width = static_cast<uint32_t>(width);
    h.avih.height = static_cast<uint32_t>(height);
    set_id(h.strl_list.id, "LIST");
    h.strl_list.size = offsetof(file_head, movi_list) - offsetof(file_head, strl);
    set_id(h.strl, "strl");
    set_id(h.strh_head.id, "strh");
    h.strh_head.size = sizeof h.strh;
    set_id(h.strh.type, "vids");
    std::memcpy(h.strh.handler, codec_fourcc(f.codec), 4);
    h.strh.scale = 1;
    h.strh.rate = static_cast<uint32_t>(fps);
    h.strh.quality = UINT32_MAX; // the default quality
    h.strh.frame[2] = static_cast<int16_t>(width > INT16_MAX ? INT16_MAX : width);
    h.strh.frame[3] = static_cast<int16_t>(height > INT16_MAX ? INT16_MAX : height);
    set_id(h.strf_head.id, "strf");
    h.strf_head.size = sizeof h.strf;
    h.strf.size = sizeof h.strf;
    h.strf.width = width;
    h.strf.height = height;
    h.strf.planes = 1;
    h.strf.bit_count = 24;
    std::memcpy(h.strf.compression, codec_fourcc(f.codec), 4);
    h.strf.size_image = static_cast<uint32_t>(static_cast<uint64_t>(width) * height * 3);
    set_id(h.movi_list.id, "LIST");
    set_id(h.movi, "movi");
    return h;
}

void write_head(kx_avi *avi, const kx_avi_frame &format)
{
    avi->head = make_head(format);
    avi->codec = format.codec;
    avi->head_at = ftello(avi->out);
    put(avi, &avi->head, sizeof avi->head);
    avi->head_written = true;
}

bool take_descriptor(kx_avi *avi, const void *buf)
{
    std::memcpy(&avi->frame, buf, sizeof avi->frame);
    const kx_avi_frame &f = avi->frame;
    if (f.length <= 0)
        return false;
    avi->carried = f.kind == KX_AVI_VIDEO && codec_known(f.codec) && (!avi->head_written || f.codec == avi->codec);
    if (avi->carried && !avi->head_written)
        write_head(avi, f);
    avi->data_due = true;
    return true;
}

void write_frame(kx_avi *avi, const void *data, uint32_t size)
{
    const bool pad = size % 2 != 0; // chunks start on even offsets
    if (avi->movi_bytes + 4 > UINT32_MAX) {
        avi->index_lost = true;
        std::vector<index_entry>().swap(avi->index);
    }
    if (!avi->index_lost) {
        index_entry e{};
        set_id(e.id, "00dc");
        e.flags = avi->frame.key == 1 ? AVIIF_KEYFRAME : 0;
        e.offset = static_cast<uint32_t>(avi->movi_bytes + 4);
        e.size = size;
        avi->index.push_back(e);
    }
    chunk_head chunk{};
    std::memcpy(chunk.id, FRAME_CHUNK, 4);
    chunk.size = size;
    put(avi, &chunk, sizeof chunk);
    put(avi, data, size);
    if (pad)
        put(avi, "", 1);
    avi->movi_bytes += sizeof chunk + size + (pad ? 1 : 0);
    avi->frames++;
}

// Writes a 32-bit total at offset within the head; out is left at its end.
void patch(kx_avi *avi, size_t offset, uint32_t value)
{
    if (fseeko(avi->out, avi->head_at + static_cast<off_t>(offset), SEEK_SET) != 0)
        return;
    put(avi, &value, sizeof value);
    fseeko(avi->out, 0, SEEK_END);
}

// The sizes and counts the head left unknown, when out can seek and the
// file is small enough for them.
void fill_totals(kx_avi *avi)
{
    const off_t end = ftello(avi->out);
    if (avi->head_at < 0 || end < 0 || avi->index_lost)
        return;
    const uint64_t riff_size = static_cast<uint64_t>(end - avi->head_at) - sizeof(chunk_head);
    if (riff_size > UINT32_MAX)
        return;
    patch(avi, offsetof(file_head, riff) + offsetof(chunk_head, size), static_cast<uint32_t>(riff_size));
    patch(avi, offsetof(file_head, avih) + offsetof(main_header, total_frames), avi->frames);
    patch(avi, offsetof(file_head, strh) + offsetof(stream_header, length), avi->frames);
    patch(avi, offsetof(file_head, movi_list) + offsetof(chunk_head, size),
          static_cast<uint32_t>(avi->movi_bytes + 4));
}

} // namespace

kx_avi *kx_avi_open_fp(FILE *out)
{
    if (!out)
        return nullptr;
    kx_avi *avi = new (std::nothrow) kx_avi;
    if (avi)
        avi->out = out;
    return avi;
}

int kx_avi_write_fp_ex(kx_avi *avi, const void *buf, size_t length)
{
    if (!avi || !buf || avi->failed)
        return -1;
    if (!avi->data_due) {
        if (length != sizeof(kx_avi_frame) || !take_descriptor(avi, buf))
            return -1;
        return 0;
    }
    if (length != static_cast<size_t>(avi->frame.length))
        return -1;
    avi->data_due = false;
    if (avi->carried)
        write_frame(avi, buf, static_cast<uint32_t>(length));
    return avi->failed ? -1 : 0;
}

int kx_avi_close_fp(kx_avi *avi)
{
    if (!avi)
        return -1;
    if (!avi->head_written)
        write_head(avi, kx_avi_frame{.fps = DEFAULT_FPS});
    if (!avi->index_lost) {
        const chunk_head idx1{{'i', 'd', 'x', '1'}, static_cast<uint32_t>(avi->index.size() * sizeof(index_entry))};
        put(avi, &idx1, sizeof idx1);
        put(avi, avi->index.data(), avi->index.size() * sizeof(index_entry));
    }
    fill_totals(avi);
    if (std::fflush(avi->out) != 0)
        avi->failed = true;
    const int result = avi->failed ? -1 : 0;
    delete avi;
    return result;
}
