// The operation-log record: sent to the core daemon as message 3485 after a
// change, and returned in the same form by the log search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kxsocket.h"

struct op_log_record {
    int32_t main_type;     // 2 event, 4 operation, 8 information, 32 exception, 64 debug
    int32_t reserved0;
    int64_t sub_type;      // the kind of operation, 200-225 for operations
    int32_t time;          // 0 here: the daemon stamps the entry
    int32_t param_type;    // 900 none, 901-924 the settings group changed
    int32_t remote;        // 1: done through the web interface
    int32_t channel;       // 1-based channel, 0 when none
    char client_addr[46];  // REMOTE_ADDR
    char user_name[64];
    char reserved1[2];
    int32_t size;
    char detail[512];      // kind-tagged detail structure
    char reserved2[12];
};
static_assert(sizeof(op_log_record) == 672);
static_assert(offsetof(op_log_record, main_type) == 0);
static_assert(offsetof(op_log_record, reserved0) == 4);
static_assert(offsetof(op_log_record, sub_type) == 8);
static_assert(offsetof(op_log_record, time) == 16);
static_assert(offsetof(op_log_record, param_type) == 20);
static_assert(offsetof(op_log_record, remote) == 24);
static_assert(offsetof(op_log_record, channel) == 28);
static_assert(offsetof(op_log_record, client_addr) == 32);
static_assert(offsetof(op_log_record, user_name) == 78);
static_assert(offsetof(op_log_record, reserved1) == 142);
static_assert(offsetof(op_log_record, size) == 144);
static_assert(offsetof(op_log_record, detail) == 148);
static_assert(offsetof(op_log_record, reserved2) == 660);

inline constexpr int32_t MSG_OP_LOG = 3485;
inline constexpr int32_t OP_LOG_MAIN_OPERATION = 4;
inline constexpr int32_t OP_LOG_PARAM_NONE = 900;

// Clears the record and fills main type, remote flag, user and client address.
int op_log_init(op_log_record *rec);
// Sends the record as message 3485 without waiting; never decides an answer.
void op_log_send(kx_reply_callback module_callback, const op_log_record *rec);
// op_log_init, then sub type, parameter type and channel, then send.
void op_log_simple(kx_reply_callback module_callback, int64_t sub_type, int32_t param_type, int32_t channel);

// The user name of the request cookie ("userName=...").  0, or -1 when
// there is no buffer or the cookie names no user.
int cookie_user_name(char *buf, size_t size);
