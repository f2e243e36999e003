// What the alarm endpoints tell the core daemon after a change: notices and
// operation-log records, all sent without waiting.
#pragma once

#include <cstdint>

// Operation-log parameter types of alarm input and alarm output settings.
inline constexpr int32_t PARAM_ALARM_IN = 910;
inline constexpr int32_t PARAM_ALARM_OUT = 911;

// A notice carrying one input or output id.
void alarms_notify_id(int32_t msg_id, int32_t id);
// A notice carrying a mask of inputs (low word first).
void alarms_notify_mask(int32_t msg_id, uint64_t mask);

// The operation-log record of a change to one input or output (counted
// from 1 in the record).
void alarms_log(int32_t param_type, int32_t id);
// The same record for a change made through id and applied to the outputs
// of mask, followed by the mask.
void alarms_log_batch(int32_t param_type, int32_t id, uint64_t mask);
