/*
 * Signs and verifies upgrade images over SHA-256, using a copy of the header whose signature block
 * is zeroed. Both sides build that copy with signed_form, so signer and checker hash the same
 * bytes. check_image_signature decides by whether the key file exists. It then checks the block's
 * magic, length and zero tail, and feeds the header copy and the file's remaining bytes to a
 * verify context. sign_image hashes the in-memory bytes the same way and writes the signature,
 * magic and length into the header. OpenSSL objects sit in unique_ptrs, so every early return
 * frees them.
 */
#include "signature.h"

#include "paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct pkey_free {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct md_ctx_free {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
using pkey_ptr = std::unique_ptr<EVP_PKEY, pkey_free>;
using md_ctx_ptr = std::unique_ptr<EVP_MD_CTX, md_ctx_free>;

// The header as the signature covers it: the signature block zeroed.
image_header signed_form(const image_header &header)
{
    image_header h = header;
    // The whole block is zeroed, including magic and length. The signer can therefore fill them in
    // after signing without changing what was hashed.
    std::memset(&h.signature, 0, sizeof h.signature);
    return h;
}

using pem_reader = EVP_PKEY *(*)(FILE *, EVP_PKEY **, pem_password_cb *, void *);

pkey_ptr read_key(const std::string &path, pem_reader reader)
{
    // The "e" mode letter opens the file close-on-exec.
    FILE *f = std::fopen(path.c_str(), "re");
    if (!f)
        return nullptr;
    pkey_ptr key(reader(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return key;
}

void report(const char *what)
{
    // Only the earliest queued error is shown. Clearing the queue keeps stale errors out of later
    // reports.
    unsigned long e = ERR_get_error();
    char text[256] = "";
    if (e)
        ERR_error_string_n(e, text, sizeof text);
    fprintf(stderr, "%s%s%s\n", what, e ? ": " : "", text);
    ERR_clear_error();
}

// Feeds the file after its header into the verification, through the
// image's own descriptor.
int verify_rest(EVP_MD_CTX *ctx, const upgrade_image &image)
{
    static constexpr size_t PIECE = 64 * 1024;
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[PIECE]);
    if (!piece)
        return -1;
    // Hashing starts after the header, which went in separately in its signed form. Because pread
    // leaves the descriptor's offset alone, other readers of image.fd are unaffected. With 100000
    // bytes after the header, the pieces are 65536 and 34464.
    for (uint64_t pos = IMAGE_HEADER_SIZE; pos < image.size;) {
        size_t want = image.size - pos < PIECE ? static_cast<size_t>(image.size - pos) : PIECE;
        ssize_t n = pread(image.fd.get(), piece.get(), want, static_cast<off_t>(pos));
        // An interrupted read retries at the same position.
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte read means the file ended before image.size, which fails the check.
        if (n <= 0) {
            perror("read output imager");
            return -1;
        }
        if (EVP_DigestVerifyUpdate(ctx, piece.get(), static_cast<size_t>(n)) != 1)
            return -1;
        pos += static_cast<uint64_t>(n);
    }
    return 0;
}

} // namespace

int check_image_signature(const upgrade_image &image)
{
    std::string key_path = device_path(PATH_UPGRADE_KEY);
    struct stat st;
    // Only ENOENT means there is no key. Other stat failures fall through to read_key, which then
    // reports.
    if (stat(key_path.c_str(), &st) != 0 && errno == ENOENT)
        return 0; // a device without a key checks the CRCs only
    pkey_ptr key = read_key(key_path, PEM_read_PUBKEY);
    if (!key) {
        report("cannot read the upgrade key /opt/app/bin/upgrade_key.pem");
        return -1;
    }
    const image_signature &sig = image.header.signature;
    if (std::memcmp(sig.magic, IMAGE_SIGNATURE_MAGIC, sizeof sig.magic) != 0 || sig.length == 0 ||
        sig.length > IMAGE_SIGNATURE_MAX) {
        fprintf(stderr, "\"%s\" is not signed\n", image.path.c_str());
        return -1;
    }
    // The block is left out of the hash; what follows the signature must be
    // zero, so that no byte of a signed image can change unnoticed.
    for (uint32_t i = sig.length; i < IMAGE_SIGNATURE_MAX; i++) {
        if (sig.bytes[i] != 0) {
            fprintf(stderr, "\"%s\": bytes after the signature\n", image.path.c_str());
            return -1;
        }
    }
    // The header hashed is the one read at open, which is the one every
    // later step acts on.
    image_header header = signed_form(image.header);
    md_ctx_ptr ctx(EVP_MD_CTX_new());
    // The chain stops at the first failed step, and a null context makes ok 0. Header first, then
    // the rest: the same order sign_image uses.
    int ok = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
             EVP_DigestVerifyUpdate(ctx.get(), &header, sizeof header) == 1 && verify_rest(ctx.get(), image) == 0 &&
             EVP_DigestVerifyFinal(ctx.get(), sig.bytes, sig.length) == 1;
    if (!ok) {
        report("bad signature");
        return -1;
    }
    return 0;
}

int sign_image(std::string &image, const char *key_path)
{
    // This guarantees the bytes cover the header before it is copied out.
    if (image.size() < IMAGE_HEADER_SIZE)
        return -1;
    pkey_ptr key = read_key(key_path, PEM_read_PrivateKey);
    if (!key) {
        report("cannot read the private key");
        return -1;
    }
    image_header header;
    std::memcpy(&header, image.data(), sizeof header);
    header = signed_form(header);
    md_ctx_ptr ctx(EVP_MD_CTX_new());
    size_t length = 0;
    // The first DigestSignFinal, with a null buffer, only reports the largest signature size. That
    // size is checked against the block before anything is written into it.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSignUpdate(ctx.get(), &header, sizeof header) != 1 ||
        EVP_DigestSignUpdate(ctx.get(), image.data() + IMAGE_HEADER_SIZE, image.size() - IMAGE_HEADER_SIZE) != 1 ||
        EVP_DigestSignFinal(ctx.get(), nullptr, &length) != 1 || length > IMAGE_SIGNATURE_MAX) {
        report("cannot sign");
        return -1;
    }
    // This call writes the signature and sets length to its actual size, which can be below the
    // first figure.
    if (EVP_DigestSignFinal(ctx.get(), header.signature.bytes, &length) != 1) {
        report("cannot sign");
        return -1;
    }
    std::memcpy(header.signature.magic, IMAGE_SIGNATURE_MAGIC, sizeof header.signature.magic);
    header.signature.length = static_cast<uint32_t>(length);
    // Bytes past length stay zero from signed_form, as check_image_signature requires.
    std::memcpy(image.data(), &header, sizeof header);
    return 0;
}
