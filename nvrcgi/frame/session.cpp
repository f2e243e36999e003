// The low-level SHA-256 calls of libcrypto are deprecated in favour of the
// EVP interface, but EVP loads its provider machinery first, which costs a
// few milliseconds on every request that carries a cookie; these cost
// microseconds, and this program runs once per request.
#define OPENSSL_SUPPRESS_DEPRECATED 1

#include "session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <openssl/sha.h>

#include "params.h"
#include "paths.h"
#include "secure_random.h"
#include "text.h"

namespace {

session_record current;
bool have_current = false;

bool all_digits(std::string_view text)
{
    if (text.size() != SESSION_ID_DIGITS)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool expired(const session_record &s, uint32_t now)
{
    // Another request of the session may read the clock after this one and
    // stamp its use first: a stamp a little ahead of now is that request's
    // clock.  Stamps further ahead are not of this boot and not trusted.
    const uint32_t latest = std::max(s.created, s.last_used);
    if (latest > now) {
        if (latest - now > SESSION_CLOCK_SLACK_SECONDS)
            return true;
        now = latest;
    }
    return now - s.created >= s.lifetime_seconds || now - s.last_used >= s.idle_seconds;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

uint32_t positive_setting(const char *key, const char *factory)
{
    int def = std::atoi(factory);
    int value = get_param_int(PATH_CONFIG_DB, key, def);
    return static_cast<uint32_t>(value >= 1 ? value : def);
}

uint32_t session_clock()
{
    struct timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<uint32_t>(ts.tv_sec);
}

int new_session_id(session_id_text &id)
{
    id[0] = '\0';
    size_t n = 0;
    while (n < SESSION_ID_DIGITS) {
        unsigned char bytes[48];
        if (secure_random(bytes, sizeof bytes))
            return -1;
        // Bytes from 250 up are dropped, so that every digit is equally likely.
        for (unsigned char b : bytes)
            if (b < 250 && n < SESSION_ID_DIGITS)
                id[n++] = static_cast<char>('0' + b % 10);
    }
    id[n] = '\0';
    return 0;
}

void session_id_hash(std::string_view id, char (&hex)[65])
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, id.data(), id.size());
    SHA256_Final(digest, &ctx);
    hex_text(digest, hex);
}

int session_open(const user_record &user, session_id_text &id)
{
    session_record s{};
    s.user_id = user.id;
    s.type = user.type;
    s.created = s.last_used = session_clock();
    s.idle_seconds = positive_setting(SESSION_IDLE_KEY, SESSION_IDLE_DEFAULT);
    s.lifetime_seconds = positive_setting(SESSION_LIFETIME_KEY, SESSION_LIFETIME_DEFAULT);
    copy_text(s.user_name, field_text(user.name));
    copy_text(s.local_live_view, field_text(user.local_live_view));
    copy_text(s.local_playback, field_text(user.local_playback));
    copy_text(s.remote_live_view, field_text(user.remote_live_view));
    copy_text(s.remote_playback, field_text(user.remote_playback));
    if (new_session_id(id))
        return -1;
    session_id_hash(id, s.id_hash);
    if (add_session(PATH_SESSION_FILE, &s) < 0) {
        id[0] = '\0';
        return -1;
    }
    return 0;
}

int session_lookup(std::string_view id, uint32_t now, session_record *out)
{
    std::memset(out, 0, sizeof *out);
    if (!all_digits(id))
        return -1;
    char hash[65];
    session_id_hash(id, hash);
    if (read_session_by_hash(PATH_SESSION_FILE, hash, out))
        return -1;
    if (expired(*out, now)) {
        end_session(PATH_SESSION_FILE, out->id, hash);
        std::memset(out, 0, sizeof *out);
        return -1;
    }
    // One write per second at most: the limits count whole seconds.  A use
    // stamped later by another request stays.
    if (out->last_used < now) {
        out->last_used = now;
        touch_session(PATH_SESSION_FILE, out->id, hash, now);
    }
    return 0;
}

int session_admit_cookie(const char *cookie)
{
    have_current = false;
    std::string_view rest = cookie ? cookie : "";
    const uint32_t now = session_clock();
    // A browser may hold several cookies of the name (another path or
    // domain); any one of them that is live admits the request.
    while (!rest.empty()) {
        size_t end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        size_t eq = pair.find('=');
        if (eq == std::string_view::npos || trim(pair.substr(0, eq)) != "sessionId")
            continue;
        if (session_lookup(trim(pair.substr(eq + 1)), now, &current) == 0) {
            have_current = true;
            return 0;
        }
    }
    return -1;
}

const session_record *request_session()
{
    return have_current ? &current : nullptr;
}

void session_end_request()
{
    if (have_current)
        end_session(PATH_SESSION_FILE, current.id, current.id_hash);
}

void session_end_user(int32_t user_id)
{
    end_user_sessions(PATH_SESSION_FILE, user_id);
}
