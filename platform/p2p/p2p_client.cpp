/*
 * Carries blocks between recorder and relay over one TCP socket, each connect, send and receive
 * bounded by poll using conn.timeout_ms divided by host_time_scale. A key exchange comes first:
 * each end sends an X25519 public key, and derive_session_key turns the shared secret into a
 * 32-byte key with HKDF-SHA256, after which p2p_send and p2p_recv work. Each block is sealed with
 * AES-256-GCM under a nonce built from its direction and a per-direction counter in conn, so both
 * ends must handle blocks in the same order.
 */
#include "p2p_client.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/pem.h>

#include "time_scale.h"
#include "openssl_ptr.h"
#include "unique_fd.h"

namespace {

constexpr int TAG_BYTES = 16;
constexpr int PUBLIC_BYTES = 32; // X25519
constexpr unsigned char SESSION_INFO[] = "nvr p2p relay session v1";

int limit_ms(const p2p_conn &conn)
{
    // A quotient below 1 becomes 1, since a poll timeout of 0 would return at once instead of
    // waiting.
    const long ms = conn.timeout_ms / host_time_scale();
    return ms < 1 ? 1 : static_cast<int>(ms);
}

// Waits until fd is ready for events within the limit.
bool ready(const p2p_conn &conn, short events)
{
    pollfd p{conn.fd, events, 0};
    int rc;
    do
        rc = poll(&p, 1, limit_ms(conn));
    while (rc < 0 && errno == EINTR);
    // A hang-up or error also counts as ready, so the following send or receive reports the
    // failure instead of waiting out the limit; a timeout returns 0 and fails.
    return rc == 1 && (p.revents & (events | POLLHUP | POLLERR));
}

// Sends (sending) or receives exactly length bytes, each step within the limit.
int transfer(const p2p_conn &conn, unsigned char *data, size_t length, bool sending)
{
    while (length > 0) {
        if (!ready(conn, sending ? POLLOUT : POLLIN))
            return -1;
        // MSG_DONTWAIT keeps each call from blocking, so poll alone sets the wait; EAGAIN goes
        // back to poll.
        const ssize_t n = sending ? send(conn.fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT)
                                  : recv(conn.fd, data, length, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // A receive of 0 means the peer closed before all length bytes arrived.
        if (n <= 0)
            return -1;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

int send_all(const p2p_conn &conn, unsigned char *data, size_t length)
{
    return transfer(conn, data, length, true);
}

int recv_all(const p2p_conn &conn, unsigned char *data, size_t length)
{
    return transfer(conn, data, length, false);
}

// The nonce of a block: who sealed it (1 the recorder, 2 the relay) and its
// number in that direction, so no nonce repeats under one session key.
void nonce_of(bool relay_sealed, uint64_t number, unsigned char (&nonce)[12])
{
    std::memset(nonce, 0, sizeof nonce);
    // Bytes 0 to 2 stay zero, byte 3 is the sealer and bytes 4 to 11 the number, most significant
    // first; the relay's block 5 is 00 00 00 02 followed by 00 00 00 00 00 00 00 05.
    nonce[3] = relay_sealed ? 2 : 1;
    for (int i = 0; i < 8; ++i)
        nonce[4 + i] = static_cast<unsigned char>(number >> (8 * (7 - i)));
}

// Agrees on the session key: own private key, the peer's public key,
// HKDF-SHA256 over the shared secret.
int derive_session_key(p2p_conn *conn, EVP_PKEY *own, const unsigned char (&peer_public)[PUBLIC_BYTES])
{
    pkey_ptr peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer_public, PUBLIC_BYTES));
    pkey_ctx_ptr agree(EVP_PKEY_CTX_new(own, nullptr));
    unsigned char secret[32];
    size_t secret_length = sizeof secret;
    if (!peer || !agree || EVP_PKEY_derive_init(agree.get()) <= 0 ||
        EVP_PKEY_derive_set_peer(agree.get(), peer.get()) <= 0 ||
        EVP_PKEY_derive(agree.get(), secret, &secret_length) <= 0)
        return -1;
    // No salt is set; the fixed info text and an output length of sizeof conn->key, 32 bytes,
    // shape the result.
    pkey_ctx_ptr kdf(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    size_t key_length = sizeof conn->key;
    const bool ok = kdf && EVP_PKEY_derive_init(kdf.get()) > 0 &&
                    EVP_PKEY_CTX_set_hkdf_md(kdf.get(), EVP_sha256()) > 0 &&
                    EVP_PKEY_CTX_set1_hkdf_key(kdf.get(), secret, static_cast<int>(secret_length)) > 0 &&
                    EVP_PKEY_CTX_add1_hkdf_info(kdf.get(), SESSION_INFO, sizeof SESSION_INFO - 1) > 0 &&
                    EVP_PKEY_derive(kdf.get(), conn->key, &key_length) > 0;
    // Wiped whether or not HKDF succeeded; only the derived key stays in conn.
    OPENSSL_cleanse(secret, sizeof secret);
    if (!ok)
        return -1;
    conn->keyed = true;
    // Both counters restart at 0 with each new key.
    conn->sealed = conn->opened = 0;
    return 0;
}

// Sends own public key, takes the peer's (recorder first), and derives.
int exchange(p2p_conn *conn, EVP_PKEY *own)
{
    unsigned char mine[PUBLIC_BYTES], theirs[PUBLIC_BYTES];
    size_t length = sizeof mine;
    if (!own || EVP_PKEY_get_raw_public_key(own, mine, &length) <= 0 || length != sizeof mine)
        return -1;
    // The relay receives first and the recorder sends first, so the two ends never both wait to
    // receive.
    if (conn->relay_side) {
        if (recv_all(*conn, theirs, sizeof theirs) || send_all(*conn, mine, sizeof mine))
            return -1;
    } else if (send_all(*conn, mine, sizeof mine) || recv_all(*conn, theirs, sizeof theirs)) {
        return -1;
    }
    return derive_session_key(conn, own, theirs);
}

EVP_PKEY *fresh_key()
{
    return EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
}

} // namespace

int socket_create(p2p_conn *conn)
{
    // Non-blocking, so connect returns EINPROGRESS and its wait is bounded by poll.
    conn->fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    return conn->fd >= 0 ? 0 : -1;
}

int socket_connect(p2p_conn *conn, const char *host, int port)
{
    if (conn->fd < 0 || !host || !*host || port < 1 || port > 65535)
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return -1;
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    // Only the first address is used; the port is set here because the lookup was given no
    // service.
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(conn->fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return 0;
    if (errno != EINPROGRESS || !ready(*conn, POLLOUT))
        return -1;
    int error = 0;
    socklen_t size = sizeof error;
    // A writable socket is not yet a success: SO_ERROR tells whether the pending connect failed.
    return getsockopt(conn->fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 ? 0 : -1;
}

void socket_destroy(p2p_conn *conn)
{
    if (conn->fd >= 0)
        close(conn->fd);
    conn->fd = -1;
    OPENSSL_cleanse(conn->key, sizeof conn->key);
    conn->keyed = false;
}

int p2p_create_keyfile(const char *path)
{
    pkey_ptr key(fresh_key());
    if (!key)
        return -1;
    // Removing the old file lets O_EXCL create a new one; a file or link appearing in between
    // makes open fail rather than be written through.
    unlink(path);
    unique_fd fd(open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd || fchmod(fd.get(), 0600) != 0)
        return -1;
    FILE *file = fdopen(fd.get(), "w");
    if (!file)
        return -1;
    fd.release();
    const bool written = PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose flushes the buffered PEM text, so its result counts as much as the write's.
    return std::fclose(file) == 0 && written ? 0 : -1;
}

int p2p_cli_switch_keyfile(p2p_conn *conn, const char *path)
{
    unique_fd fd(open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    FILE *file = fd ? fdopen(fd.get(), "r") : nullptr;
    if (!file)
        return -1;
    fd.release();
    pkey_ptr key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    conn->relay_side = false;
    // A key of any type other than X25519 is refused before anything is sent.
    return key && EVP_PKEY_get_id(key.get()) == EVP_PKEY_X25519 ? exchange(conn, key.get()) : -1;
}

int p2p_relay_switch(p2p_conn *conn)
{
    pkey_ptr key(fresh_key());
    conn->relay_side = true;
    return exchange(conn, key.get());
}

int rsa_cal_ensize(int length)
{
    // GCM output is as long as its input plus the 16-byte tag: a 568-byte registration becomes 584
    // bytes on the wire.
    return length + TAG_BYTES;
}

int p2p_send(p2p_conn *conn, const void *data, int length, unsigned char *work, int work_size)
{
    if (!conn->keyed || length < 0 || rsa_cal_ensize(length) > work_size)
        return -1;
    unsigned char nonce[12];
    // The counter advances once per sealed block, matching opened on the peer.
    nonce_of(conn->relay_side, conn->sealed++, nonce);
    cipher_ctx_ptr ctx(EVP_CIPHER_CTX_new());
    int out = 0, tail = 0;
    // Ciphertext fills work from the start for length bytes, and the tag follows at work + length.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, conn->key, nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), work, &out, static_cast<const unsigned char *>(data), length) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), work + out, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_BYTES, work + length) != 1)
        return -1;
    return send_all(*conn, work, static_cast<size_t>(rsa_cal_ensize(length)));
}

int p2p_recv(p2p_conn *conn, void *out, int sealed, unsigned char *work, int work_size)
{
    if (!conn->keyed || sealed < TAG_BYTES || sealed > work_size ||
        recv_all(*conn, work, static_cast<size_t>(sealed)))
        return -1;
    const int length = sealed - TAG_BYTES;
    unsigned char nonce[12];
    // !relay_side selects the peer's direction, rebuilding the nonce the peer sealed this block
    // with.
    nonce_of(!conn->relay_side, conn->opened++, nonce);
    cipher_ctx_ptr ctx(EVP_CIPHER_CTX_new());
    int opened = 0, tail = 0;
    // The tag must be set before the final step, which fails when the block was altered, sealed
    // under another key or opened out of order.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, conn->key, nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), static_cast<unsigned char *>(out), &opened, work, length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAG_BYTES, work + length) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), static_cast<unsigned char *>(out) + opened, &tail) != 1)
        return -1;
    return length;
}
