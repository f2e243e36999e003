/*
 * Helpers shared by the fuzz targets: a private root made once, read-only memory streams over
 * input bytes, listing and clearing folders of that root, and checks that abort. fuzz_make_root
 * must run first, because every other helper builds its paths from root_dir.
 */
#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "paths.h"

namespace fs = std::filesystem;

static std::string root_dir;

static void remove_root()
{
    std::error_code ec;
    fs::remove_all(root_dir, ec);
}

void fuzz_make_root()
{
    std::string tmpl = (fs::temp_directory_path() / "nvr-fuzz-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why it gets the string's own buffer.
    if (!mkdtemp(tmpl.data()))
        std::abort();
    root_dir = tmpl;
    fs::create_directories(root_dir + "/tmp");
    fs::create_directories(root_dir + "/dev/shm");
    setenv("NVR_ROOT", root_dir.c_str(), 1);
    fuzz_check(device_path("/tmp") == root_dir + "/tmp", "device paths resolve inside the fuzz root");
    std::atexit(remove_root);
}

FILE *fuzz_input(const uint8_t *data, size_t size)
{
    static const char nothing[1] = "";
    // An empty input gets a one-byte static buffer instead of the fuzzer's pointer; the stream
    // still yields no bytes.
    FILE *f = fmemopen(const_cast<void *>(size ? static_cast<const void *>(data) : nothing), size, "rb");
    fuzz_check(f != nullptr, "input stream");
    return f;
}

std::set<std::string> fuzz_tmp_files(const char *folder)
{
    std::set<std::string> names;
    std::error_code ec;
    // With the error_code overload, a missing folder gives an empty set instead of throwing.
    for (const auto &e : fs::directory_iterator(root_dir + folder, ec))
        names.insert(e.path().filename().string());
    return names;
}

void fuzz_clear_tmp(const char *folder)
{
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(root_dir + folder, ec))
        fs::remove_all(e.path(), ec);
}

void fuzz_check(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
