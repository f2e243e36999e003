// Login sessions: a file of MAX_SESSION_COUNT fixed slots (PATH_SESSION_FILE)
// in the program's private folder, which is RAM on the device: the last-use
// stamp that every request updates wears no flash, and every session ends
// with a reboot.  Every request but a few public ones looks its session up,
// so the look-up is one open, one shared lock and a read-only mapping of the
// 27 KiB (no copy); a change takes the lock exclusively and writes the slots
// it changes.  No sync: the file is in RAM.
//
// A session is known by the SHA-256 of its identifier only; the identifier
// itself exists nowhere but in the client's cookie.  An empty hash marks a
// free slot.  Times are seconds of the boot clock, which settings of the
// wall clock do not move.
#pragma once

#include "paths.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The limits of a session are parameters of the configuration database
// (PATH_CONFIG_DB), read when a session is opened: seconds without a request
// after which it ends, and seconds after its login after which it ends
// however busy it is.  Missing or below 1: these factory values.
inline constexpr char SESSION_IDLE_KEY[] = "session_idle_seconds";
inline constexpr char SESSION_IDLE_DEFAULT[] = "1800";
inline constexpr char SESSION_LIFETIME_KEY[] = "session_lifetime_seconds";
inline constexpr char SESSION_LIFETIME_DEFAULT[] = "43200";

// Logins beyond this many live sessions push out the least recently used.
inline constexpr int MAX_SESSION_COUNT = 64;

struct session_record {
    int32_t id;                 // slot 0 to MAX_SESSION_COUNT - 1
    int32_t user_id;            // the user's slot, -1 for the automatic-login user
    int32_t type;               // account type of the user at login; what it may run
    uint32_t created;           // boot-clock seconds
    uint32_t last_used;
    uint32_t idle_seconds;      // the limits in force when it was opened
    uint32_t lifetime_seconds;
    char user_name[64];
    char id_hash[65];           // lower-case hex SHA-256 of the identifier; empty: free slot
    // The user's channel texts at login ('1' at c: channel c allowed).
    char local_live_view[66];
    char local_playback[66];
    char remote_live_view[66];
    char remote_playback[66];
    char reserved[3];
};
static_assert(sizeof(session_record) == 424);
static_assert(offsetof(session_record, id) == 0);
static_assert(offsetof(session_record, user_id) == 4);
static_assert(offsetof(session_record, type) == 8);
static_assert(offsetof(session_record, created) == 12);
static_assert(offsetof(session_record, last_used) == 16);
static_assert(offsetof(session_record, idle_seconds) == 20);
static_assert(offsetof(session_record, lifetime_seconds) == 24);
static_assert(offsetof(session_record, user_name) == 28);
static_assert(offsetof(session_record, id_hash) == 92);
static_assert(offsetof(session_record, local_live_view) == 157);
static_assert(offsetof(session_record, local_playback) == 223);
static_assert(offsetof(session_record, remote_live_view) == 289);
static_assert(offsetof(session_record, remote_playback) == 355);
static_assert(offsetof(session_record, reserved) == 421);

// The file: this header, then MAX_SESSION_COUNT records, slot i at
// sizeof(session_slots_header) + i * sizeof(session_record).  A file of
// another size or header holds no session; the next change starts it anew.
struct session_slots_header {
    char magic[8];        // SESSION_SLOTS_MAGIC
    uint32_t record_size; // sizeof(session_record)
    uint32_t slot_count;  // MAX_SESSION_COUNT
};
static_assert(sizeof(session_slots_header) == 16);
inline constexpr char SESSION_SLOTS_MAGIC[8] = {'N', 'V', 'R', 'S', 'E', 'S', 'S', '1'};

// The session in slot; a free slot reads as a zero record but its id.
// 0, or -1 when slot is outside the table or the file cannot be read.
int read_session(std::string_view path, int slot, session_record *out);

// Every slot in order into out (room for capacity records; free ones too);
// *count gets the number read.  0 or -1.
int read_sessions(std::string_view path, session_record *out, int capacity, int *count);

// Stores session in a free slot, or else in the least recently used one;
// sets session->id.  Returns the slot, or -1.
int add_session(std::string_view path, session_record *session);

// Reads the session whose id_hash equals hash (not empty).  0, or -1 with
// out cleared when there is none.
int read_session_by_hash(std::string_view path, std::string_view hash, session_record *out);

// The calls below change a session only while its slot still holds it (the
// same id_hash): a request that read a session never revives one that a
// logout ended meanwhile, nor ends a newer one that took over the slot.
// Each holds the file's lock from its read to its write; 0 or -1.

// Moves the last use of the session in slot to now.
int touch_session(std::string_view path, int slot, std::string_view hash, uint32_t now);

// Frees slot if it holds the session of hash.
int end_session(std::string_view path, int slot, std::string_view hash);

// Frees every slot that holds a session of the user in slot user_id.
int end_user_sessions(std::string_view path, int32_t user_id);
