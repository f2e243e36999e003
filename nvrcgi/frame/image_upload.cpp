/*
 * Receives firmware image uploads for two endpoints. Each endpoint maps to a fixed image file and
 * a size limit read from the configuration store. The declared length is checked before parsing,
 * and a parsed file part is then renamed over the fixed file.
 */
#include "image_upload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "form.h"
#include "multipart.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "records/upload_limits.h"
#include "request_env.h"

namespace {

struct image_target {
    const char *path;        // the endpoint
    const char *image;       // the fixed file
    const char *limit_key;   // the largest upload, in MiB
    const char *limit_default;
};
constexpr image_target TARGETS[] = {
    {"/1010", PATH_RECORDER_IMAGE, RECORDER_IMAGE_LIMIT_KEY, RECORDER_IMAGE_LIMIT_DEFAULT},
    {"/6082", PATH_CAMERA_IMAGE, CAMERA_IMAGE_LIMIT_KEY, CAMERA_IMAGE_LIMIT_DEFAULT},
};

constexpr char IMAGE_FIELD[] = "file";

const image_target *target_of(const char *path)
{
    for (const image_target &t : TARGETS) {
        if (std::strcmp(t.path, path) == 0)
            return &t;
    }
    return nullptr;
}

long long limit_bytes(const image_target &t)
{
    int def = std::atoi(t.limit_default);
    int mib = get_param_int(PATH_CONFIG_DB, t.limit_key, def);
    // The store holds MiB; a value below 1 falls back to the default, and the shift turns MiB into
    // bytes: 64 becomes 67108864.
    return static_cast<long long>(mib >= 1 ? mib : def) << 20;
}

} // namespace

int receive_image_upload(const char *path)
{
    const image_target *t = target_of(path);
    // A path outside the table is reported as PARSE_IO, with nothing printed.
    if (!t)
        return PARSE_IO;
    // The check uses CONTENT_LENGTH as sent, before any body byte is read.
    if (g_request.content_length > limit_bytes(*t)) {
        std::fputs("Status: 413 Payload Too Large\r\n", g_request.out ? g_request.out : stdout);
        cgi_error(0);
        return IMAGE_UPLOAD_REFUSED;
    }
    // In the same folder as the fixed file, so that the rename is one step:
    // the upgrade never sees half an image.
    int rc = parse_multipart_body(PATH_SHM_DIR);
    const form_entry *image = form_find_entry(IMAGE_FIELD);
    // The rename happens only for a fully parsed body whose "file" part went to a temporary file;
    // the parser's result is returned either way.
    if (rc == PARSE_OK && image && image->temp_path[0] != '\0')
        std::rename(device_path(image->temp_path).c_str(), device_path(t->image).c_str());
    return rc;
}
