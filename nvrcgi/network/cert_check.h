// Whether an uploaded file is a certificate the recorder can serve: PEM
// X.509 certificates only (the first one is the device's, a chain may
// follow), whose first certificate belongs to a key the recorder holds.
#pragma once

#include <string>

enum class cert_key_match {
    none,      // not PEM certificates, or no key of ours fits
    pending,   // the key of the certificate request (PATH_SSL_REQUEST_KEY)
    installed, // the key in use (PATH_SSL_KEY)
};

// file: a host path; neither it nor a key file is followed as a link.
cert_key_match certificate_key(const std::string &file);
