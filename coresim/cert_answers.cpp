/*
 * Answers the two certificate messages of the recorder. A create request makes a fresh RSA key,
 * then builds a self-signed certificate or a certificate signing request from the message's
 * subject fields. It writes that and its key as PEM files under the device paths, then stores the
 * subject and validity in the config store's SSL parameters. An install request reloads the stored
 * certificate and key, checks that they belong together, and records the certificate's parameters
 * again. The create reply is 0 or -1, and the install reply is 1 or 0.
 */
#include "cert_answers.h"

#include <cstdio>
#include <ctime>
#include <string>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include "files.h"
#include "openssl_ptr.h"
#include "paths.h"
#include "records/ssl_params.h"
#include "text.h"
#include "wire/network.h"

namespace {

constexpr int KEY_BITS = 2048;
// Used to turn the requested validity in days into seconds: a validity of 30 gives 30 × 86,400 =
// 2,592,000 seconds past the start.
constexpr long DAY = 24 * 60 * 60;

std::string text_of(const char *field, size_t width)
{
    return std::string(field_text(field, width));
}

// Each field an entry of its own: the bytes are data, never parsed for
// separators.
bool fill_subject(X509_NAME *name, const ssl_create_msg &m)
{
    // Empty fields are skipped, so a message with no subject text yields an empty name. A field
    // the library rejects fails the whole request. The length -1 means the value's C-string
    // length, and location -1 appends each entry as a new RDN.
    const struct {
        const char *name;
        std::string value;
    } fields[] = {
        {"C", text_of(m.country, sizeof m.country)},
        {"ST", text_of(m.province, sizeof m.province)},
        {"L", text_of(m.region, sizeof m.region)},
        {"O", text_of(m.organization, sizeof m.organization)},
        {"OU", text_of(m.company, sizeof m.company)},
        {"CN", text_of(m.common_name, sizeof m.common_name)},
        {"emailAddress", text_of(m.email, sizeof m.email)},
    };
    for (const auto &f : fields) {
        if (!f.value.empty() &&
            X509_NAME_add_entry_by_txt(name, f.name, MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char *>(f.value.c_str()), -1, -1, 0) != 1)
            return false;
    }
    return true;
}

// Writes into a memory BIO and copies the bytes out before the BIO is freed, since the data
// pointer points into the BIO's own buffer. An empty result means failure, and write_pair treats
// it that way.
template <typename Write>
std::string pem_text(Write &&write)
{
    bio_ptr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        return "";
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(length));
}

// Same memory BIO pattern, giving the library's printed time text, or an empty string on failure.
std::string time_text(const ASN1_TIME *t)
{
    bio_ptr bio(BIO_new(BIO_s_mem()));
    if (!bio || ASN1_TIME_print(bio.get(), t) != 1)
        return "";
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(length));
}

// "YYYY-MM-DD" (a time of day may follow) as UTC seconds, or fallback.
time_t day_or(const char *text, size_t width, time_t fallback)
{
    // Only the leading three numbers are read, so a trailing time of day is ignored and the time
    // is midnight. An empty or malformed field gives the fallback. tm_year counts from 1900 and
    // tm_mon from 0, hence the two adjustments, and timegm reads the fields as UTC rather than
    // local time.
    const std::string day = text_of(text, width);
    std::tm tm{};
    if (std::sscanf(day.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3)
        return fallback;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    const time_t t = timegm(&tm);
    return t == static_cast<time_t>(-1) ? fallback : t;
}

std::string name_entry(const X509_NAME *name, int nid)
{
    // The buffer starts empty, so a name without that entry gives an empty string; longer text is
    // cut to fit 255 characters.
    char text[256] = "";
    X509_NAME_get_text_by_NID(name, nid, text, sizeof text);
    return text;
}

ssl_params_record params_of(int32_t kind, const X509_NAME *subject, const std::string &dates)
{
    ssl_params_record p{};
    p.kind = kind;
    copy_text(p.country, name_entry(subject, NID_countryName));
    copy_text(p.common_name, name_entry(subject, NID_commonName));
    copy_text(p.email, name_entry(subject, NID_pkcs9_emailAddress));
    copy_text(p.dates, dates);
    copy_text(p.province, name_entry(subject, NID_stateOrProvinceName));
    copy_text(p.region, name_entry(subject, NID_localityName));
    copy_text(p.organization, name_entry(subject, NID_organizationName));
    copy_text(p.company, name_entry(subject, NID_organizationalUnitName));
    return p;
}

std::string dates_of(X509 *certificate)
{
    // Produces "notBefore - notAfter" in the printed time form, stored as the record's dates.
    return time_text(X509_get0_notBefore(certificate)) + " - " + time_text(X509_get0_notAfter(certificate));
}

int write_pair(const char *file, const std::string &pem, const char *key_file, EVP_PKEY *key, mode_t mode)
{
    // The private key is written without a cipher or passphrase.
    const std::string key_pem = pem_text([&](BIO *b) {
        return PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
    const std::string path = device_path(file), key_path = device_path(key_file);
    if (pem.empty() || key_pem.empty() || make_parent_folders(path) != 0)
        return -1;
    // The key goes first with mode 0600; a failed key write short-circuits and leaves the
    // certificate unwritten. Either failure returns -1.
    return write_file_atomic(key_path, key_pem, 0600) || write_file_atomic(path, pem, mode) ? -1 : 0;
}

int self_signed(const ssl_create_msg &m, EVP_PKEY *key)
{
    x509_ptr certificate(X509_new());
    // Sixteen random bytes form the serial number.
    unsigned char serial[16];
    BIGNUM *number = nullptr;
    if (!certificate || RAND_bytes(serial, sizeof serial) != 1)
        return -1;
    // Clearing the top bit keeps the DER integer positive without a leading zero byte, so it stays
    // at 16 bytes.
    serial[0] &= 0x7f;
    number = BN_bin2bn(serial, sizeof serial, nullptr);
    const bool numbered = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    // BN_to_ASN1_INTEGER has already stored the value in the certificate's own serial, so the
    // BIGNUM is no longer needed.
    BN_free(number);
    const time_t start = day_or(m.start_time, sizeof m.start_time, std::time(nullptr));
    const long days = m.validity > 0 ? m.validity : 365;
    // With no end_time and a validity of 0 or less, the end is start + 365 days, i.e. 31,536,000
    // seconds later.
    const time_t end = day_or(m.end_time, sizeof m.end_time, start + days * DAY);
    X509_NAME *subject = X509_get_subject_name(certificate.get());
    // Setting the issuer to the subject and signing with the certificate's own key with SHA-256 is
    // what makes it self-signed. Any failing step returns -1 before anything is written.
    if (!numbered || X509_set_version(certificate.get(), X509_VERSION_3) != 1 ||
        !ASN1_TIME_set(X509_getm_notBefore(certificate.get()), start) ||
        !ASN1_TIME_set(X509_getm_notAfter(certificate.get()), end) || !fill_subject(subject, m) ||
        X509_set_issuer_name(certificate.get(), subject) != 1 || X509_set_pubkey(certificate.get(), key) != 1 ||
        X509_sign(certificate.get(), key, EVP_sha256()) <= 0)
        return -1;
    const std::string pem = pem_text([&](BIO *b) { return PEM_write_bio_X509(b, certificate.get()); });
    if (write_pair(PATH_SSL_CERT, pem, PATH_SSL_KEY, key, 0644))
        return -1;
    const ssl_params_record p = params_of(SSL_PARAMS_CERTIFICATE, subject, dates_of(certificate.get()));
    return write_ssl_params(PATH_CONFIG_DB, &p);
}

int certificate_request(const ssl_create_msg &m, EVP_PKEY *key)
{
    x509_req_ptr request(X509_REQ_new());
    // Version 0 is the only request version defined.
    if (!request || X509_REQ_set_version(request.get(), 0) != 1 ||
        !fill_subject(X509_REQ_get_subject_name(request.get()), m) || X509_REQ_set_pubkey(request.get(), key) != 1)
        return -1;
    const std::string password = text_of(m.password, sizeof m.password);
    // The challenge password attribute is added only when the message carries one.
    if (!password.empty() &&
        X509_REQ_add1_attr_by_NID(request.get(), NID_pkcs9_challengePassword, MBSTRING_UTF8,
                                  reinterpret_cast<const unsigned char *>(password.c_str()), -1) != 1)
        return -1;
    if (X509_REQ_sign(request.get(), key, EVP_sha256()) <= 0)
        return -1;
    const std::string pem = pem_text([&](BIO *b) { return PEM_write_bio_X509_REQ(b, request.get()); });
    if (write_pair(PATH_SSL_REQUEST, pem, PATH_SSL_REQUEST_KEY, key, 0644))
        return -1;
    // A request has no validity period, so its record is stored with empty dates.
    const ssl_params_record p =
        params_of(SSL_PARAMS_REQUEST, X509_REQ_get_subject_name(request.get()), std::string());
    return write_ssl_params(PATH_CONFIG_DB, &p);
}

template <typename T, typename Read>
T *read_pem(const char *fixed, Read &&read)
{
    // Returns nullptr when the file is missing or does not parse. The file is closed either way,
    // and the caller owns the returned object.
    FILE *file = std::fopen(device_path(fixed).c_str(), "r");
    if (!file)
        return nullptr;
    T *value = read(file);
    std::fclose(file);
    return value;
}

} // namespace

void answer_cert_create(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const ssl_create_msg m = request_record<ssl_create_msg>(request);
    // A new 2048-bit key is made for every create request. Any install_type other than
    // SSL_SELF_SIGNED produces a signing request instead.
    pkey_ptr key(EVP_RSA_gen(KEY_BITS));
    int rc = -1;
    if (key)
        rc = m.install_type == SSL_SELF_SIGNED ? self_signed(m, key.get()) : certificate_request(m, key.get());
    replies->push_back(record_reply(id, int32_t{rc == 0 ? 0 : -1}));
}

void answer_cert_install(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    x509_ptr certificate(read_pem<X509>(PATH_SSL_CERT, [](FILE *f) { return PEM_read_X509(f, nullptr, nullptr, nullptr); }));
    pkey_ptr key(read_pem<EVP_PKEY>(PATH_SSL_KEY, [](FILE *f) { return PEM_read_PrivateKey(f, nullptr, nullptr, nullptr); }));
    // The parameters are rewritten only when both files load and the key matches the certificate's
    // public key.
    const bool pair = certificate && key && X509_check_private_key(certificate.get(), key.get()) == 1;
    if (pair) {
        const ssl_params_record p =
            params_of(SSL_PARAMS_CERTIFICATE, X509_get_subject_name(certificate.get()), dates_of(certificate.get()));
        write_ssl_params(PATH_CONFIG_DB, &p);
    }
    replies->push_back(record_reply(id, int32_t{pair ? 1 : 0}));
}

// Maps each message id to its handler; cert_recorder_answers exposes the table.
static const recorder_answer answers[] = {
    {MSG_SSL_CREATE, answer_cert_create},
    {MSG_SSL_INSTALL, answer_cert_install},
};
const std::span<const recorder_answer> cert_recorder_answers = answers;
