// Our stand-in for the P2P relay client library of the device.
//
// The recorder registers with the maker's relay over one TCP connection:
// a key exchange (the key file), then blocks sealed with the session key,
// each announced by a 40-byte exchange header.  The real library is not on
// this machine; this layer keeps its calls (socket_create, socket_connect,
// socket_destroy, p2p_create_keyfile, p2p_cli_switch_keyfile, p2p_send,
// p2p_recv, rsa_cal_ensize) with our own protocol beneath them, built on
// OpenSSL only: an X25519 key agreement, HKDF-SHA256, AES-256-GCM
// (docs/p2p.md).  The relay stand-in (p2prelay) speaks the other side.
//
// Every connect, send and receive has a time limit, so a silent relay ends
// an exchange instead of holding the request.  Results are 0 (or a length)
// for success and -1 for failure.
#pragma once

#include <cstddef>
#include <cstdint>

// One connection to the relay, with its session key once switched.
struct p2p_conn {
    int fd = -1;
    int timeout_ms = 5000;    // each connect, send and receive; device time
    bool relay_side = false;  // which direction's nonces this end seals with
    bool keyed = false;
    unsigned char key[32] = {};
    uint64_t sealed = 0;      // blocks sent
    uint64_t opened = 0;      // blocks received
};

// The header before each block, both directions: 32-bit little-endian words.
inline constexpr int32_t P2P_HEADER_VERSION = 2;
inline constexpr int32_t P2P_HEADER_TRAILER = 1;
inline constexpr int32_t P2P_ACCEPTED = 0;
inline constexpr int32_t P2P_REFUSED = 2;
struct p2p_exchange_header {
    int32_t version;   // P2P_HEADER_VERSION
    int32_t zero;
    int32_t length;    // sealed bytes of the block that follows (0: none)
    int32_t result;    // the relay's: P2P_ACCEPTED, P2P_REFUSED, ...
    int32_t trailer;   // P2P_HEADER_TRAILER
    int32_t reserved[5];
};
static_assert(sizeof(p2p_exchange_header) == 40);
static_assert(offsetof(p2p_exchange_header, length) == 8);
static_assert(offsetof(p2p_exchange_header, trailer) == 16);

// What the recorder tells the relay about itself; texts NUL-padded.
struct p2p_registration {
    char mac[24]; // eth0's, "%02X:%02X:%02X:%02X:%02X:%02X"
    char device_name[32];
    char sn[64];
    char company[128];
    char email[128];
    char uuid[128];
    char uuid_key[64];
};
static_assert(sizeof(p2p_registration) == 568);
static_assert(offsetof(p2p_registration, device_name) == 24);
static_assert(offsetof(p2p_registration, sn) == 56);
static_assert(offsetof(p2p_registration, company) == 120);
static_assert(offsetof(p2p_registration, email) == 248);
static_assert(offsetof(p2p_registration, uuid) == 376);
static_assert(offsetof(p2p_registration, uuid_key) == 504);

// A TCP socket for conn (IPv4).
int socket_create(p2p_conn *conn);
// Resolves host (its first IPv4 address) and connects within the limit.
int socket_connect(p2p_conn *conn, const char *host, int port);
// Closes the socket and forgets the session key.
void socket_destroy(p2p_conn *conn);

// Writes a fresh private key to path (a host path), mode 0600; a file
// already there is replaced, a link is not followed.
int p2p_create_keyfile(const char *path);
// The key exchange: sends the public half of the key in path, takes the
// relay's, and derives the session key.  The caller removes the file.
int p2p_cli_switch_keyfile(p2p_conn *conn, const char *path);
// The relay's side of the exchange, with a key of its own for the session.
int p2p_relay_switch(p2p_conn *conn);

// Bytes on the wire for a block of length bytes.
int rsa_cal_ensize(int length);
// Seals length bytes in work (at least rsa_cal_ensize(length) bytes) and
// sends them.
int p2p_send(p2p_conn *conn, const void *data, int length, unsigned char *work, int work_size);
// Receives exactly sealed bytes into work and opens them into out (room
// for sealed - 16 bytes): the opened length, or -1 (short, forged, late).
int p2p_recv(p2p_conn *conn, void *out, int sealed, unsigned char *work, int work_size);
