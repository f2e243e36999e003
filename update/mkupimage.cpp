// mkupimage [--sign KEY] OUT PART...: writes an upgrade image.  Each PART is
//   name=file[,version=a.b.c.d][,date=y/m/d][,addr=0x..][,flag=0x..]
// where name is a slot's usual name (bld, ker, fs, cmd, param, jpg, bld2,
// tool); KEY is a PEM private key (RSA or EC) to sign the image with; see
// docs/update.md.
#include "image_build.h"
#include "signature.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

static int usage()
{
    fprintf(stderr, "usage: mkupimage [--sign KEY] OUT name=file[,version=a.b.c.d][,date=y/m/d][,addr=N][,flag=N]...\n"
                    "  names: bld ker fs cmd param jpg bld2 tool\n");
    // Every argument error ends with status 2.
    return 2;
}

static int read_whole(const std::string &path, std::string &data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    // Reads the whole file into memory; an ordinary end of file does not set bad(), a read error
    // does.
    data.assign(std::istreambuf_iterator<char>(in), {});
    return in.bad() ? -1 : 0;
}

// One "key=value" setting after the file.
static int apply_setting(image_build_part &part, const std::string &key, const std::string &value)
{
    char *end = nullptr;
    if (key == "version")
        return parse_version_text(value.c_str(), part.version);
    if (key == "date")
        return parse_date_text(value.c_str(), part.date);
    if (key == "addr" || key == "flag") {
        // Base 0: a "0x" prefix reads hexadecimal, a leading 0 octal, anything else decimal. An
        // empty value or trailing characters are refused.
        unsigned long n = strtoul(value.c_str(), &end, 0);
        if (value.empty() || *end || n > UINT32_MAX)
            return -1;
        (key == "addr" ? part.addr : part.flag) = static_cast<uint32_t>(n);
        return 0;
    }
    // An unknown key fails the part.
    return -1;
}

static int parse_part(const std::string &arg, image_build_part &part)
{
    std::istringstream fields(arg);
    std::string field;
    bool first = true;
    while (std::getline(fields, field, ',')) {
        size_t eq = field.find('=');
        if (eq == std::string::npos)
            return -1;
        std::string key = field.substr(0, eq), value = field.substr(eq + 1);
        if (first) {
            int slot = slot_for_name(key);
            if (slot < 0 || read_whole(value, part.data) != 0) {
                fprintf(stderr, "mkupimage: %s: no such part name or file\n", field.c_str());
                return -1;
            }
            part.slot = static_cast<unsigned>(slot);
            first = false;
        } else if (apply_setting(part, key, value) != 0) {
            fprintf(stderr, "mkupimage: bad setting %s\n", field.c_str());
            return -1;
        }
    }
    // An empty argument never sets the name, so it fails.
    return first ? -1 : 0;
}

int main(int argc, char **argv)
{
    const char *key = nullptr;
    int first = 1;
    // "--sign" is recognised only as the first argument.
    if (argc > 2 && std::string(argv[1]) == "--sign") {
        key = argv[2];
        first = 3;
    }
    // At least OUT and one PART are needed.
    if (argc - first < 2)
        return usage();
    const char *out_path = argv[first];
    // One part per remaining argument; the argument order decides where each part's data lies in
    // the image.
    std::vector<image_build_part> parts(static_cast<size_t>(argc - first - 1));
    for (int i = first + 1; i < argc; i++) {
        if (parse_part(argv[i], parts[static_cast<size_t>(i - first - 1)]) != 0)
            return usage();
    }
    std::string image = image_build(parts);
    if (image.empty()) {
        fprintf(stderr, "mkupimage: a part is too large or a slot is used twice\n");
        return 1;
    }
    // The output file is not opened yet, so a signing failure creates no new output file.
    if (key && sign_image(image, key) != 0)
        return 1;
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    // Closing before testing the stream also catches a failure while the last bytes are flushed.
    out.close();
    if (!out) {
        fprintf(stderr, "mkupimage: cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}
