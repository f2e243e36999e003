/*
 * Makes and checks the stored password secret. Both paths go through derive, which cuts and
 * lower-cases the browser's digest in normalise before running PBKDF2, so a digest in either
 * letter case yields the same key. A secret is kept as hex text, which password_matches turns back
 * into bytes with from_hex.
 */
#include "password.h"

#include <cstring>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "secure_random.h"
#include "text.h"

namespace {

constexpr size_t SALT_BYTES = 16;
constexpr size_t HASH_BYTES = 32;

// The digest as it is hashed: at most 32 characters, letters in lower case.
size_t normalise(std::string_view digest, char (&out)[PASSWORD_DIGEST_MAX + 1])
{
    size_t n = copy_text(out, digest.substr(0, PASSWORD_DIGEST_MAX));
    for (size_t i = 0; i < n; i++)
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
    return n;
}

int derive(std::string_view digest, const unsigned char *salt, int iterations, unsigned char (&key)[HASH_BYTES])
{
    char text[PASSWORD_DIGEST_MAX + 1];
    size_t n = normalise(digest, text);
    return PKCS5_PBKDF2_HMAC(text, static_cast<int>(n), salt, SALT_BYTES, iterations, EVP_sha256(), HASH_BYTES, key) == 1
               ? 0
               : -1;
}

// Needs exactly two lower-case hex digits per byte: "0aff" gives 0x0a 0xff, while "0aFf" or a
// three-digit text fails.
int from_hex(std::string_view hex, unsigned char *bytes, size_t size)
{
    if (hex.size() != 2 * size)
        return -1;
    for (size_t i = 0; i < size; i++) {
        unsigned v = 0;
        for (char ch : hex.substr(2 * i, 2)) {
            int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
            if (d < 0)
                return -1;
            v = v * 16 + static_cast<unsigned>(d);
        }
        bytes[i] = static_cast<unsigned char>(v);
    }
    return 0;
}

} // namespace

int make_password_secret(int32_t user_id, std::string_view digest, user_secret_record *out)
{
    std::memset(out, 0, sizeof *out);
    out->id = user_id;
    // The secret stays zeroed with iterations 0, which password_matches counts as unusable, so
    // this user can never match.
    if (digest.empty())
        return 0;
    unsigned char salt[SALT_BYTES], key[HASH_BYTES];
    // Either helper's nonzero result fails the whole call, and out keeps only its id.
    if (secure_random(salt, sizeof salt) || derive(digest, salt, PASSWORD_ITERATIONS, key))
        return -1;
    out->iterations = PASSWORD_ITERATIONS;
    hex_text(salt, out->salt);
    hex_text(key, out->hash);
    return 0;
}

bool password_matches(const user_secret_record &secret, std::string_view digest)
{
    unsigned char salt[SALT_BYTES] = {}, stored[HASH_BYTES] = {}, key[HASH_BYTES];
    bool usable = secret.iterations > 0 && from_hex(field_text(secret.salt), salt, sizeof salt) == 0 &&
                  from_hex(field_text(secret.hash), stored, sizeof stored) == 0;
    // Without a usable secret the derivation still runs, on a zero salt, and
    // its result is thrown away.
    int iterations = usable ? secret.iterations : PASSWORD_ITERATIONS;
    // A failed derivation is a mismatch whether or not the secret was usable.
    if (derive(digest, salt, iterations, key))
        return false;
    // The comparison runs before usable is tested, against the zeroed stored bytes when parsing
    // failed, so both cases do the same work.
    return CRYPTO_memcmp(key, stored, sizeof key) == 0 && usable;
}

int password_digest(std::string_view password, char (&hex)[33])
{
    hex[0] = '\0';
    unsigned char md[16];
    unsigned int size = 0;
    if (EVP_Digest(password.data(), password.size(), md, &size, EVP_md5(), nullptr) != 1 || size != sizeof md)
        return -1;
    hex_text(md, hex);
    return 0;
}
