// The boot logo: read and decoded once, at start.
#pragma once

#include <QImage>
#include <string>

// The largest width and height of a logo.  A larger one is refused from its
// header, before decoding: the image may come from an uploaded OEM package,
// and a few bytes can claim a size that would need gigabytes.
inline constexpr int LOGO_MAX_SIDE = 4096;

// Decodes the image file at host path `path`; the format comes from the
// file's contents, not its name.  0 with the image, or -1 with `reason` set
// to a short text saying why there is none.
int load_logo(const std::string &path, QImage &image, std::string &reason);
