// nvrctl: accounts of the configuration store from the command line, for
// the first administrator of a fresh device (which has no users and no
// built-in password) and for scripts.  Works on the store under $NVR_ROOT
// on a host build, like every program here.
//
//   nvrctl user add NAME --type N [--permission P] [--remote-permission R]
//       adds a user; the password is the first line of standard input
//   nvrctl session new NAME
//       opens a session of the user and prints its identifier
//   nvrctl session list
//       prints the live sessions: slot, user, account type, boot-clock
//       seconds of login and of last use (never their identifiers, which
//       the device does not keep)
//   nvrctl param set KEY VALUE
//       stores a parameter (the maker's settings, such as the P2P relay's
//       "p2p_server_host" and "p2p_server_port")
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "admin/password.h"
#include "params.h"
#include "paths.h"
#include "records/session.h"
#include "records/user_secret.h"
#include "session.h"
#include "text.h"

namespace {

constexpr int EXIT_USAGE = 2;
constexpr size_t PASSWORD_MAX = 1024;
constexpr size_t MAX_CHANNELS = 64;

int usage()
{
    std::fputs("usage: nvrctl user add NAME --type 0-3 [--permission P] [--remote-permission R]\n"
               "           (the password is read from standard input)\n"
               "       nvrctl session new NAME\n"
               "       nvrctl session list\n"
               "       nvrctl param set KEY VALUE\n",
               stderr);
    return EXIT_USAGE;
}

int fail(const char *what)
{
    std::fprintf(stderr, "nvrctl: %s\n", what);
    return EXIT_FAILURE;
}

// A whole decimal integer; false for anything else.
bool parse_int(const char *text, int *out)
{
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < -1000000 || v > 1000000)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// The first line of standard input, without its line end.
bool read_password(std::string *password)
{
    if (!std::getline(std::cin, *password) && password->empty())
        return false;
    if (!password->empty() && password->back() == '\r')
        password->pop_back();
    return !password->empty() && password->size() <= PASSWORD_MAX;
}

// Rights of an account made here: everything, on every channel; the user
// pages narrow them later.
void grant_all(user_record *user, int permission, int remote_permission)
{
    user->permission = permission;
    user->remote_permission = remote_permission;
    const std::string all(MAX_CHANNELS, '1');
    for (char *text : {user->local_live_view, user->local_playback, user->remote_live_view, user->remote_playback})
        copy_text(text, sizeof user->local_live_view, all);
    user->local_live_mask = user->local_playback_mask = user->remote_live_mask = user->remote_playback_mask =
        0xffffffffu;
}

int user_add(int argc, char **argv)
{
    if (argc < 1)
        return usage();
    std::string_view name = argv[0];
    int type = -1, permission = -1, remote_permission = -1;
    for (int i = 1; i < argc; i += 2) {
        std::string_view option = argv[i];
        int *target = option == "--type"                ? &type
                      : option == "--permission"        ? &permission
                      : option == "--remote-permission" ? &remote_permission
                                                        : nullptr;
        if (!target || i + 1 >= argc || !parse_int(argv[i + 1], target))
            return usage();
    }
    if (type < 0 || type > MAX_USER_TYPE || permission < -1 || remote_permission < -1)
        return usage();
    user_record user{};
    if (name.empty() || name.size() >= sizeof user.name)
        return fail("the name must have 1 to 63 characters");
    std::string password;
    if (!read_password(&password))
        return fail("no password on standard input (one line, at most 1024 characters)");

    user_record same;
    if (read_user_by_name(PATH_CONFIG_DB, name, &same) == 0)
        return fail("a user of that name exists");
    user.enable = 1;
    copy_text(user.name, name);
    user.type = type;
    grant_all(&user, permission, remote_permission);
    // Stored exactly as the user pages store a password the browser sent.
    char digest[33];
    user_secret_record secret;
    if (password_digest(password, digest) || make_password_secret(0, digest, &secret))
        return fail("the password could not be hashed");
    int id = add_user_with_secret(PATH_CONFIG_DB, &user, &secret);
    if (id < 0)
        return fail("the store is full or cannot be written");
    std::printf("id=%d\n", id);
    return EXIT_SUCCESS;
}

int session_new(int argc, char **argv)
{
    if (argc != 1)
        return usage();
    user_record user;
    if (read_user_by_name(PATH_CONFIG_DB, argv[0], &user))
        return fail("no such user");
    if (user.type == USER_TYPE_NO_WEB_LOGIN)
        return fail("this account type may not log in through the web interface");
    session_id_text id;
    if (session_open(user, id))
        return fail("the session store cannot be written");
    std::printf("%s\n", id);
    return EXIT_SUCCESS;
}

int session_list(int argc, char **)
{
    if (argc != 0)
        return usage();
    session_record sessions[MAX_SESSION_COUNT];
    int count = 0;
    if (read_sessions(PATH_SESSION_FILE, sessions, MAX_SESSION_COUNT, &count))
        return fail("the session store cannot be read");
    for (int i = 0; i < count; i++) {
        const session_record &s = sessions[i];
        if (s.id_hash[0] != '\0')
            std::printf("%d %s %d %u %u\n", s.id, s.user_name, s.type, s.created, s.last_used);
    }
    return EXIT_SUCCESS;
}

int param_set(int argc, char **argv)
{
    if (argc != 2 || argv[0][0] == '\0')
        return usage();
    if (set_param_value(PATH_CONFIG_DB, argv[0], argv[1]))
        return fail("the store cannot be written");
    return EXIT_SUCCESS;
}

struct command {
    const char *noun, *verb;
    int (*run)(int argc, char **argv);
};

constexpr command COMMANDS[] = {
    {"user", "add", user_add},
    {"session", "new", session_new},
    {"session", "list", session_list},
    {"param", "set", param_set},
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    for (const command &c : COMMANDS)
        if (std::strcmp(argv[1], c.noun) == 0 && std::strcmp(argv[2], c.verb) == 0)
            return c.run(argc - 3, argv + 3);
    return usage();
}
