// What the camera endpoints tell the core daemon after a change: channel
// notices and operation-log records, all sent without waiting.
#pragma once

#include <cstdint>

#include "records/camera.h"

// Operation-log sub types and parameter types of the channel table.
enum camera_log_type : int32_t {
    OP_CAMERA_CHANGE = 204,
    OP_CAMERA_ADD = 210,
    OP_CAMERA_DELETE = 211,
    OP_CAMERA_STREAMS = 212,
    PARAM_CAMERA_ADD = 901,
    PARAM_CAMERA_DELETE = 902,
    PARAM_CAMERA_CHANGE = 903,
};

// Notice msg_id (1201, 1202, 1203) carrying the channel id.
void notify_channel(int32_t msg_id, int32_t channel);
// Notice 1206: the channel and its PoE flag.
void notify_poe(int32_t channel, int32_t other_poe);

// An operation-log record for channel (counted from 1 in the record) with
// the camera detail built from the stored record cam.
void log_camera(int64_t sub_type, int32_t param_type, int32_t channel, const camera_record &cam);
