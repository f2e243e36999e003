/*
 * Simulates searching and playing recorded video. A search takes the first channel marked in its
 * mask, stores the search under a new id in a ring of 64 slots and replies with the first page.
 * Later page requests regenerate the sections from DAY_PATTERN, for each day that day_recorded
 * reports. Play, jump and mask play create or move a session, storing a position and the real time
 * it was set, so the current play time is the position plus the seconds elapsed since then. All
 * shared state lives in playback_memory under its mutex, and searches and mask-play sessions draw
 * ids from one counter.
 */
#include "playback_answers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "recorder.h"
#include "text.h"
#include "wire/playback.h"

namespace {

// A stretch of every recorded day.
struct day_part {
    // Minutes from local midnight; minute_of_day turns them into instants.
    int start_minute;
    int end_minute;
    int32_t record_type;
};
// The parts cover the whole day without gaps, for example minutes 420 to 445 (07:00 to 07:25) and
// 1080 to 1120 (18:00 to 18:40) with record type 2, and type 1 for the rest.
constexpr day_part DAY_PATTERN[] = {
    {0, 420, 1}, {420, 445, 2}, {445, 1080, 1}, {1080, 1120, 2}, {1120, MINUTES_PER_DAY, 1},
};

constexpr int SECTIONS_PER_PAGE = 20;
constexpr int MAX_SEARCH_DAYS = 366;
// Each ring has this many slots; next_search and next_session move on in turn whether or not a
// slot is free, so the 65th new entry lands in the first slot.
constexpr int REMEMBERED = 64;
constexpr int32_t STREAM_PORT = 554;

struct search_state {
    int32_t id = -1; // -1: a free slot
    int32_t channel = 0;
    std::time_t from = 0;
    std::time_t to = 0;
};

struct session_state {
    int32_t id = -1; // -1: a free slot
    std::time_t position = 0; // the recording time played at `since`
    std::time_t since = 0;
};

// What the recorder remembers; connections are served on threads of their
// own, so every use holds the lock.  The oldest entry makes room for a new one.
struct playback_memory {
    std::mutex lock;
    // Shared by searches and mask-play sessions. It starts at 1, so a new id never equals the -1
    // that marks a free slot.
    int32_t next_id = 1;
    std::array<search_state, REMEMBERED> searches;
    std::array<session_state, REMEMBERED> sessions;
    size_t next_search = 0;
    size_t next_session = 0;
};

playback_memory &memory()
{
    static playback_memory m;
    return m;
}

bool parse_time(std::string_view text, std::time_t *when)
{
    // strptime needs a NUL-terminated string, so the fixed-width field is copied into a buffer one
    // byte longer.
    char buf[TIME_TEXT_WIDTH + 1];
    copy_text(buf, text);
    std::tm tm{};
    if (!strptime(buf, "%Y-%m-%d %H:%M:%S", &tm))
        return false;
    // With tm_isdst at -1, mktime works out daylight saving itself; a result of -1 counts as a
    // failed parse.
    tm.tm_isdst = -1;
    *when = std::mktime(&tm);
    return *when != static_cast<std::time_t>(-1);
}

void format_time(std::time_t when, char (&out)[TIME_TEXT_WIDTH])
{
    std::tm tm{};
    localtime_r(&when, &tm);
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &tm);
}

// The instant of a minute of the local day that date lies in.
std::time_t minute_of_day(std::tm date, int minute)
{
    // Minutes past 59 are normalised by mktime: minute 1080 gives 18:00, and MINUTES_PER_DAY gives
    // the next day's midnight.
    date.tm_hour = 0;
    date.tm_min = minute;
    date.tm_sec = 0;
    date.tm_isdst = -1;
    return std::mktime(&date);
}

// Every recorded section of the channel between from and to (and not
// later than now), oldest first.
std::vector<section_record> recorded_sections(const search_state &search)
{
    std::vector<section_record> found;
    // The end is clamped to now, so no section lies in the future.
    const std::time_t to = std::min(search.to, std::time(nullptr));
    std::tm day{};
    localtime_r(&search.from, &day);
    // The loop stops at the first day whose midnight is not before the end, after 366 days at
    // most. ++tm_mday can produce day 32, which is normalised below.
    for (int d = 0; d < MAX_SEARCH_DAYS && minute_of_day(day, 0) < to; ++d, ++day.tm_mday) {
        // Normalise the date, so that the calendar sees a real day.
        std::time_t noon = minute_of_day(day, 12 * 60);
        // The date is rebuilt from noon rather than midnight, so the normalised day is the
        // intended one even when midnight is the edge of a time change.
        localtime_r(&noon, &day);
        if (!day_recorded(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, search.channel))
            continue;
        for (const day_part &part : DAY_PATTERN) {
            // The first and last parts are clipped to the search range: a search from 07:10 turns
            // part 420 to 445 into a section from 07:10 to 07:25.
            const std::time_t start = std::max(minute_of_day(day, part.start_minute), search.from);
            const std::time_t end = std::min(minute_of_day(day, part.end_minute), to);
            if (start >= end)
                continue;
            section_record s{};
            s.channel = search.channel;
            // Each section carries the search id, which the client then sends back to ask for more
            // pages.
            s.session_id = search.id;
            s.record_type = part.record_type;
            format_time(start, s.start_time);
            format_time(end, s.end_time);
            found.push_back(s);
        }
    }
    return found;
}

// The reply to message id with a page of the search's sections; a page
// without any is a payload too short for a section, which the client shows
// as "no matches".
sim_reply sections_page(uint32_t id, const search_state *search, int32_t page)
{
    std::vector<section_record> sections;
    if (search)
        sections = recorded_sections(*search);
    // Pages count from 0, so page 2 starts at section 40. A negative page starts past the end and
    // gets the empty reply.
    const size_t first = page >= 0 ? static_cast<size_t>(page) * SECTIONS_PER_PAGE : sections.size();
    if (first >= sections.size())
        return record_reply(id, int32_t{0});
    const size_t n = std::min(sections.size() - first, static_cast<size_t>(SECTIONS_PER_PAGE));
    // The records are contiguous and trivially copyable, so up to 20 of them are copied as raw
    // bytes.
    const auto *bytes = reinterpret_cast<const uint8_t *>(sections.data() + first);
    return {id + REPLY_TYPE_OFFSET, std::vector<uint8_t>(bytes, bytes + n * sizeof(section_record)), 0};
}

search_state *find_search(playback_memory &m, int32_t id)
{
    auto it = std::find_if(m.searches.begin(), m.searches.end(), [&](const search_state &s) { return s.id == id; });
    // The id >= 0 check stops a request for -1 from matching a free slot.
    return it != m.searches.end() && id >= 0 ? &*it : nullptr;
}

session_state *find_session(playback_memory &m, int32_t id)
{
    auto it = std::find_if(m.sessions.begin(), m.sessions.end(), [&](const session_state &s) { return s.id == id; });
    return it != m.sessions.end() && id >= 0 ? &*it : nullptr;
}

// The session id, playing from position from now on.
void play_session(playback_memory &m, int32_t id, std::time_t position)
{
    session_state *s = find_session(m, id);
    // A known session is restarted in its own slot; an unknown id takes over the next slot in the
    // ring.
    if (!s) {
        s = &m.sessions[m.next_session];
        m.next_session = (m.next_session + 1) % m.sessions.size();
    }
    *s = {id, position, std::time(nullptr)};
}

} // namespace

void answer_record_search(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const search_request asked = request_record<search_request>(request);
    // The offset of the first '1' byte is the channel: "0010..." gives channel 2. Any other
    // channels marked are ignored.
    const char *mark = static_cast<const char *>(std::memchr(asked.channel_mask, '1', sizeof asked.channel_mask));
    search_state search;
    if (!mark || !parse_time(field_text(asked.start_time), &search.from) ||
        !parse_time(field_text(asked.end_time), &search.to)) {
        // A request without a marked channel or with an unreadable time is answered with an empty
        // page, and nothing is stored.
        replies->push_back(sections_page(id, nullptr, 0));
        return;
    }
    search.channel = static_cast<int32_t>(mark - asked.channel_mask);
    playback_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    // The id is taken and the slot filled under the lock; the reply is built from the local copy
    // of the search.
    search.id = m.next_id++;
    m.searches[m.next_search] = search;
    m.next_search = (m.next_search + 1) % m.searches.size();
    replies->push_back(sections_page(id, &search, 0));
}

void answer_search_page(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const search_page_request asked = request_record<search_page_request>(request);
    playback_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    // An unknown or released id gives a null search and so an empty page.
    replies->push_back(sections_page(id, find_search(m, asked.session_id), asked.page));
}

void answer_search_release(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    playback_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    if (search_state *s = find_search(m, request_record<session_id_msg>(request).session_id))
        *s = search_state{};
}

void answer_sessions_close(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    const session_list_msg list = request_record<session_list_msg>(request);
    playback_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    // The count is clamped, so a negative or oversized count never reads beyond session_ids.
    for (int i = 0; i < std::clamp(list.count, 0, MAX_SESSIONS); ++i) {
        if (session_state *s = find_session(m, list.session_ids[i]))
            *s = session_state{};
    }
}

void answer_play(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const play_request asked = request_record<play_request>(request);
    std::time_t position;
    int32_t result = -1;
    // The session id comes from the client, and a session it has not seen before is created.
    if (asked.session_id >= 0 && asked.channel >= 0 && asked.channel < CHANNEL_MASK_BYTES &&
        parse_time(field_text(asked.play_time), &position)) {
        playback_memory &m = memory();
        std::lock_guard<std::mutex> hold(m.lock);
        play_session(m, asked.session_id, position);
        result = 0;
    }
    replies->push_back(record_reply(id, result));
}

void answer_mask_play(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const mask_play_request asked = request_record<mask_play_request>(request);
    // A mask playback needs at least one non-zero word in its channel masks.
    const bool any_channel = std::any_of(std::begin(asked.masks), std::end(asked.masks), [](uint32_t w) { return w; });
    session_started started{};
    copy_text(started.start_time, field_text(asked.play_time_text));
    // Here the play time is numeric and is used directly as the position; the text form is only
    // echoed back as start_time.
    if (!any_channel || asked.play_time <= 0) {
        started.error = 1;
    } else {
        playback_memory &m = memory();
        std::lock_guard<std::mutex> hold(m.lock);
        // A mask playback gets a fresh id from the counter that searches also use.
        started.session_id = m.next_id++;
        play_session(m, started.session_id, asked.play_time);
    }
    // The daemon answers a mask playback as a started session, not as 8109.
    sim_reply reply = record_reply(id, started);
    reply.type = REPLY_SESSION_STARTED;
    replies->push_back(std::move(reply));
}

void answer_session_open(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t session = request_record<session_id_msg>(request).session_id;
    playback_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    if (!find_session(m, session))
        return; // no such session: no answer
    // One stream port is reported three times, and the source path names the session: session 5
    // gives "/playback/session5".
    session_opened opened{session, STREAM_PORT, STREAM_PORT, STREAM_PORT, {}};
    std::snprintf(opened.source_path, sizeof opened.source_path, "/playback/session%d", session);
    replies->push_back(record_reply(id, opened));
}

void answer_play_time(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    playback_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    const session_state *s = find_session(m, request_record<session_id_msg>(request).session_id);
    // Real seconds since the last play or jump are added to the stored position: position P set 10
    // seconds ago answers P + 10, truncated to 32 bits. An unknown session answers 0.
    const int32_t now = s ? static_cast<int32_t>(s->position + (std::time(nullptr) - s->since)) : 0;
    replies->push_back(record_reply(id, now));
}

void answer_jump(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const jump_request asked = request_record<jump_request>(request);
    std::time_t position;
    int32_t result = 1;
    // Only sessions that are already known are moved, and the reply is 0 even when none of the ids
    // matched.
    if (asked.count > 0 && parse_time(field_text(asked.jump_time), &position)) {
        playback_memory &m = memory();
        std::lock_guard<std::mutex> hold(m.lock);
        for (int i = 0; i < std::min(asked.count, MAX_SESSIONS); ++i) {
            if (find_session(m, asked.session_ids[i]))
                play_session(m, asked.session_ids[i], position);
        }
        result = 0;
    }
    replies->push_back(record_reply(id, result));
}

// The ids are written as numbers; each maps to the answer whose reply layout it expects.
static const recorder_answer answers[] = {
    {1159, answer_record_search},
    {1161, answer_search_page},
    {1903, answer_search_release},
    {1160, answer_sessions_close},
    {1162, answer_play},
    {3109, answer_mask_play},
    {3502, answer_session_open},
    {1153, answer_play_time},
    {1171, answer_jump},
};
const std::span<const recorder_answer> playback_recorder_answers = answers;
