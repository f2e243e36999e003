// frame_probe: the request frame with endpoints that echo their argument, and
// upload endpoints that report what a handler of an upload sees.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "form.h"
#include "output.h"
#include "paths.h"
#include "registry.h"
#include "request_env.h"

static void echo(const char *arg)
{
    // The length first, so that tests see exactly what the handler got.
    std::printf("Content-type: text/plain\r\n\r\n%zu:%s", std::strlen(arg), arg);
}

// "<mode> <size>:<content>" of a device path, or "none".
static void print_file(const char *label, const std::string &device)
{
    std::string host = device_path(device);
    struct stat st;
    FILE *f = stat(host.c_str(), &st) == 0 ? std::fopen(host.c_str(), "rb") : nullptr;
    if (!f) {
        std::printf("%s=none\n", label);
        return;
    }
    std::printf("%s=%o %lld:", label, static_cast<unsigned>(st.st_mode & 07777), static_cast<long long>(st.st_size));
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        std::fwrite(buf, 1, n, stdout);
    std::fclose(f);
    std::printf("\n");
}

// The argument, the file it names (the text before " & "), every form entry
// with its temporary file, and the bytes still unread on standard input.
static void report_upload(const char *arg)
{
    std::printf("Content-type: text/plain\r\n\r\narg=%s\n", arg);
    std::string named = arg;
    named = named.substr(0, named.find(" & "));
    print_file("file", named);
    for (const form_entry *e = g_form_entries; e; e = e->next) {
        std::printf("entry=%s|%s|%s|%d|", e->name, e->file_name, e->content_type, e->value_length);
        std::fwrite(e->value, 1, e->temp_path[0] ? 0 : static_cast<size_t>(e->value_length), stdout);
        std::printf("\n");
        if (e->temp_path[0])
            print_file("temp", e->temp_path);
    }
    long left = 0;
    while (std::fgetc(g_request.in) != EOF)
        left++;
    std::printf("left=%ld\n", left);
}

static const webreq probe_table[] = {
    {"/echo", echo},
    {"/2001", echo},
    {"/upload", report_upload},
    {"/1010", report_upload},
    {"/6082", report_upload},
    {"/1019", report_upload},
};
static constexpr int probe_count = sizeof probe_table / sizeof probe_table[0];

int main()
{
    webreq_register(probe_table, probe_count);
    int status = cgi_entry();
    webreq_unregister(probe_table, probe_count);
    return status;
}
