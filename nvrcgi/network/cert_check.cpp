#include "cert_check.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "openssl_ptr.h"
#include "paths.h"
#include "unique_fd.h"

namespace {

// Far beyond any certificate chain; a larger upload is not one.
constexpr off_t MAX_FILE_BYTES = 1 << 20;

// The regular file at path as a memory BIO (nullptr: missing, a link, too big).
bio_ptr file_bio(const std::string &path)
{
    unique_fd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MAX_FILE_BYTES)
        return nullptr;
    std::string data(static_cast<size_t>(st.st_size), '\0');
    if (pread(fd.get(), data.data(), data.size(), 0) != static_cast<ssize_t>(data.size()))
        return nullptr;
    bio_ptr bio(BIO_new(BIO_s_mem()));
    if (!bio || BIO_write(bio.get(), data.data(), static_cast<int>(data.size())) != static_cast<int>(data.size()))
        return nullptr;
    return bio;
}

// The first certificate when every PEM block of the file is a certificate
// (so no private key or other data ends up in the public certificate file).
x509_ptr first_certificate(BIO *bio)
{
    x509_ptr first;
    for (;;) {
        char *name = nullptr, *header = nullptr;
        unsigned char *data = nullptr;
        long length = 0;
        if (PEM_read_bio(bio, &name, &header, &data, &length) != 1) {
            ERR_clear_error(); // the end of the file, not a fault
            break;
        }
        const bool certificate = std::strcmp(name, PEM_STRING_X509) == 0;
        if (certificate && !first) {
            const unsigned char *p = data;
            first.reset(d2i_X509(nullptr, &p, length));
        }
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
        if (!certificate || !first)
            return nullptr;
    }
    return first;
}

bool key_fits(X509 *certificate, const char *key_path)
{
    bio_ptr bio = file_bio(device_path(key_path));
    if (!bio)
        return false;
    pkey_ptr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    return key && X509_check_private_key(certificate, key.get()) == 1;
}

} // namespace

cert_key_match certificate_key(const std::string &file)
{
    bio_ptr bio = file_bio(file);
    x509_ptr certificate = bio ? first_certificate(bio.get()) : nullptr;
    if (!certificate)
        return cert_key_match::none;
    if (key_fits(certificate.get(), PATH_SSL_REQUEST_KEY))
        return cert_key_match::pending;
    if (key_fits(certificate.get(), PATH_SSL_KEY))
        return cert_key_match::installed;
    return cert_key_match::none;
}
