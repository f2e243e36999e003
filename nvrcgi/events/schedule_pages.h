// Pages that read or store the weekly schedules of an event family, shared
// by every family of the module (motion, the recorder's alarm inputs, video
// loss, ...).  A family's endpoint is a one-line call with its store kind
// and its change notice; the notice carries a channel_id_msg (one channel)
// or a channel_mask_msg (several), as each function says.
#pragma once

#include <cstdint>
#include <json-c/json.h>

#include "action_set.h"
#include "record_layout.h"

// A reader page: the argument is the bare channel number, 0 to
// last_channel; the stored schedule of kind is printed in its JSON form.
// A number the kind has no slot for reads as an empty schedule; anything
// else prints nothing.
void schedule_page_print(const char *arg, const RecordKind &kind, int32_t last_channel = INT32_MAX);

// A writer page: body {"camId", "schedule"}.  The schedule is stored for
// camId, notice (channel_id_msg) tells the daemon, "OK".  A camId the kind
// has no slot for answers "CGI ERROR" and changes nothing; a body that is
// not JSON prints nothing; a body without a schedule keeps the stored one.
void schedule_page_save(const char *arg, const RecordKind &kind, int32_t notice);

// Stores the body's "schedule" as the schedule of kind of every channel of
// mask; a body without one changes nothing.
void schedule_copy_from_body(json_object *body, const RecordKind &kind, uint64_t mask);

// The PTZ schedule page for many channels of a family: "/6165" of video
// loss and "/6167" of the recorder's alarm inputs (ALARM_IN_ACTIONS,
// alarms/alarm_in_family.h, notice 1415).  The family gives the channels
// (its record's slots), the PTZ linkage kind and the PTZ schedule (its
// "ptz" schedule item).  Body {"camId" (the source), "schedule", "cnt",
// "chnid" (the list)}:
//   - the listed channels (the first cnt entries that name a channel of
//     the family; others are skipped) other than the source get the
//     source's PTZ linkage entries in use, as their own;
//   - the body's schedule is stored as the PTZ schedule of every listed
//     channel, the source included when listed;
//   - notice (channel_mask_msg of the listed channels), then "OK".
// A source that names no channel of the family answers "CGI ERROR" and
// changes nothing (copying from it would empty the targets' linkage); a
// body that is not JSON prints nothing.
void ptz_schedule_page_save_many(const char *arg, const action_family &family, int32_t notice);
