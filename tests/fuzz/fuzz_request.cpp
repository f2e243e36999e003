// Fuzz target: request capture and the method branch, from CGI variables to
// the handler's one text.  Input: lines NAME=VALUE (CGI variables; others
// are ignored), an empty line, then the request body.  CONTENT_LENGTH, when
// not given, is the body's size.
//
// The upload branch ends the process (status 255) when a body does not
// parse; this target is linked with exit wrapped, so such a run returns here
// instead.  rename is wrapped too, to know which files were moved: after
// every request "/tmp" may hold only those, every temporary file is gone,
// and "/dev/shm" no more than the two firmware images.
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "paths.h"
#include "registry.h"
#include "request_env.h"

static jmp_buf *exit_jump;
static int exit_status;

extern "C" [[noreturn]] void __real_exit(int status);

// Every exit() of the code under test lands here.  Nothing the frame owns
// is alive when it exits (its form entries are released first), so leaving
// its frames behind loses nothing.
extern "C" [[noreturn]] void __wrap_exit(int status)
{
    if (exit_jump) {
        exit_status = status;
        std::longjmp(*exit_jump, 1);
    }
    __real_exit(status);
}

static std::set<std::string> moved;  // names the request moved files to

extern "C" int __real_rename(const char *from, const char *to);

extern "C" int __wrap_rename(const char *from, const char *to)
{
    const char *name = std::strrchr(to, '/');
    moved.insert(name ? name + 1 : to);
    return __real_rename(from, to);
}

static std::string handed;  // the last handler argument

static void handler(const char *arg)
{
    handed = arg;
    std::string named = handed.substr(0, handed.find(" & "));
    struct stat st;
    // Only files this request uploaded: a query may name any path ("/tmp/").
    const bool uploaded = named.rfind("/tmp/", 0) == 0 && moved.count(named.substr(named.rfind('/') + 1)) > 0;
    if (uploaded && stat(device_path(named).c_str(), &st) == 0)
        fuzz_check((st.st_mode & 07777) == 0600, "an uploaded file has mode 0600");
    std::printf("Content-type: text/plain\r\n\r\n%zu", handed.size());
}

static const webreq table[] = {
    {"/echo", handler}, {"/2001", handler}, {"/1010", handler}, {"/6082", handler}, {"/1019", handler},
};

static const char *const variables[] = {
    "SERVER_SOFTWARE", "SERVER_NAME", "GATEWAY_INTERFACE", "SERVER_PROTOCOL", "SERVER_PORT",
    "REQUEST_METHOD", "PATH_INFO", "PATH_TRANSLATED", "SCRIPT_NAME", "QUERY_STRING", "REMOTE_HOST",
    "REMOTE_ADDR", "AUTH_TYPE", "REMOTE_USER", "REMOTE_IDENT", "HTTP_HOST", "CONTENT_TYPE",
    "CONTENT_LENGTH", "HTTP_ACCEPT", "HTTP_USER_AGENT", "HTTP_REFERER", "HTTP_COOKIE",
};

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_make_root();
    // Responses go nowhere; the fuzzer reports on standard error.
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    webreq_register(table, sizeof table / sizeof table[0]);
    return 0;
}

// Sets the variables named in the head of the input; returns the body.
static std::string_view set_variables(std::string_view input)
{
    for (const char *v : variables)
        unsetenv(v);
    bool length_given = false;
    while (!input.empty()) {
        size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        if (line.empty())
            break;
        size_t eq = line.find('=');
        std::string name(line.substr(0, eq));
        std::string value(eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1));
        for (const char *v : variables)
            if (name == v && value.find('\0') == std::string::npos) {
                setenv(v, value.c_str(), 1);
                length_given |= name == "CONTENT_LENGTH";
            }
    }
    if (!length_given)
        setenv("CONTENT_LENGTH", std::to_string(input.size()).c_str(), 1);
    return input;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view body = set_variables({reinterpret_cast<const char *>(data), size});
    FILE *in = fuzz_input(reinterpret_cast<const uint8_t *>(body.data()), body.size());
    FILE *saved_stdin = stdin;
    stdin = in;
    handed.clear();
    moved.clear();

    jmp_buf here;
    exit_jump = &here;
    exit_status = 0;
    if (setjmp(here) == 0)
        exit_status = cgi_entry();
    exit_jump = nullptr;
    std::fflush(stdout);
    stdin = saved_stdin;
    std::fclose(in);

    fuzz_check(exit_status == 0 || exit_status == 255, "exit status 0 or 255");
    fuzz_check(exit_status == 0 || handed.empty(), "nothing dispatched when the body does not parse");
    // Only a moved upload may stay, whether or not a handler took it.
    std::set<std::string> left = fuzz_tmp_files();
    for (const std::string &name : moved)
        left.erase(name);
    fuzz_check(left.empty(), "no temporary file after the request");
    fuzz_clear_tmp();
    // Firmware images go whole to their fixed files in "/dev/shm", their
    // temporary files never stay.
    std::set<std::string> images = fuzz_tmp_files("/dev/shm");
    images.erase("updateFM.bin");
    images.erase("updateIPCFM.bin");
    fuzz_check(images.empty(), "no temporary file in /dev/shm after the request");
    fuzz_clear_tmp("/dev/shm");
    return 0;
}
