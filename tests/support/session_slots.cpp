/*
 * Reads and writes a session slots file laid out as one header followed by MAX_SESSION_COUNT
 * fixed-size session records. slots_bytes loads the whole file and accepts it only when its size
 * is exact and it starts with the magic; otherwise it yields an empty string. live_sessions walks
 * the records after the header, and put_session rewrites the whole file with one slot replaced.
 */
#include "session_slots.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace testing_nvr {

namespace {

constexpr size_t FILE_SIZE = sizeof(session_slots_header) + MAX_SESSION_COUNT * sizeof(session_record);

std::string slots_bytes(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file of the wrong size or without the magic counts as absent, so callers see it as empty.
    if (bytes.size() != FILE_SIZE || std::memcmp(bytes.data(), SESSION_SLOTS_MAGIC, sizeof SESSION_SLOTS_MAGIC) != 0)
        return "";
    return bytes;
}

} // namespace

std::vector<session_record> live_sessions(const std::string &file)
{
    std::vector<session_record> live;
    const std::string bytes = slots_bytes(file);
    // On an empty string the loop never runs, which gives no sessions.
    for (size_t at = sizeof(session_slots_header); at < bytes.size(); at += sizeof(session_record)) {
        session_record s;
        std::memcpy(&s, bytes.data() + at, sizeof s);
        // A slot whose id_hash starts with a NUL byte is free.
        if (s.id_hash[0] != '\0')
            live.push_back(s);
    }
    return live;
}

bool put_session(const std::string &file, const session_record &s)
{
    // The id picks the slot offset, so it is range-checked before any offset arithmetic.
    if (s.id < 0 || s.id >= MAX_SESSION_COUNT)
        return false;
    std::string bytes = slots_bytes(file);
    // A missing or invalid file is replaced by a fresh zeroed one, which drops anything it held.
    if (bytes.empty()) {
        bytes.assign(FILE_SIZE, '\0');
        session_slots_header header{};
        std::memcpy(header.magic, SESSION_SLOTS_MAGIC, sizeof header.magic);
        header.record_size = sizeof(session_record);
        header.slot_count = MAX_SESSION_COUNT;
        std::memcpy(bytes.data(), &header, sizeof header);
    }
    std::memcpy(bytes.data() + sizeof(session_slots_header) + static_cast<size_t>(s.id) * sizeof s, &s, sizeof s);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(out);
}

} // namespace testing_nvr
