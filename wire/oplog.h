// The operation-log record: sent to the core daemon as message 3485 after a
// change, and returned in the same form by the log search; message 3509
// carries it with the channels a change was applied to.  The detail field
// holds one kind-tagged structure (platform/logdetail); each area's header
// has the details its records carry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/common.h"

enum op_log_message : int32_t {
    MSG_OP_LOG = 3485,       // op_log_record
    MSG_OP_LOG_BATCH = 3509, // op_log_batch
};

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

inline constexpr int32_t OP_LOG_MAIN_OPERATION = 4;
inline constexpr int32_t OP_LOG_MAIN_EXCEPTION = 32;
inline constexpr int32_t OP_LOG_PARAM_NONE = 900;
// The sub type of a change to stored settings; the parameter type names
// the settings group.
inline constexpr int64_t OP_SETTINGS_CHANGED = 204;

// An operation-log record for a change applied to several channels,
// followed by the channels.
struct op_log_batch {
    op_log_record record;
    channel_mask_msg channels;
};
static_assert(sizeof(op_log_batch) == 680);
static_assert(offsetof(op_log_batch, channels) == 672);
