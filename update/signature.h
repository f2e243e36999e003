// Signed upgrade images.  A device that holds a public key at
// PATH_UPGRADE_KEY installs and unpacks only images signed with the
// matching private key; without the key file the CRCs alone are checked.
//
// The signature is made over the SHA-256 of the whole file with header
// bytes 1024 to 2047 (the signature block) zeroed, and stored in that block
// (image.h, image_signature).  Keys are RSA or EC, in PEM.
#pragma once

#include "image.h"

#include <string>

inline constexpr const char PATH_UPGRADE_KEY[] = "/opt/app/bin/upgrade_key.pem";

// 0 when the device has no key, or when the image carries a good signature
// by it; -1 after a message when the image is unsigned, the signature does
// not verify, or the key file cannot be read.
int check_image_signature(const upgrade_image &image);

// Signs image (its bytes, header first) with the PEM private key at
// key_path, filling in the signature block.  0, or -1 after a message.
int sign_image(std::string &image, const char *key_path);
