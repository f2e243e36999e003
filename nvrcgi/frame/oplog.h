// Sending operation-log records (wire/oplog.h) to the core daemon.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kxsocket.h"
#include "wire/oplog.h"

// Clears the record and fills main type, remote flag, user and client address.
int op_log_init(op_log_record *rec);
// Sends the record as message 3485 without waiting; never decides an answer.
void op_log_send(kx_reply_callback module_callback, const op_log_record *rec);
// op_log_init, then sub type, parameter type and channel, then send.
void op_log_simple(kx_reply_callback module_callback, int64_t sub_type, int32_t param_type, int32_t channel);
// The same record followed by the channels of mask, sent as message 3509:
// a change applied to several channels.
void op_log_batch_send(kx_reply_callback module_callback, int64_t sub_type, int32_t param_type, int32_t channel,
                       uint64_t mask);

// The user name of the request cookie ("userName=...").  0, or -1 when
// there is no buffer or the cookie names no user.
int cookie_user_name(char *buf, size_t size);
