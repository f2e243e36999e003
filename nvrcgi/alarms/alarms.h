// Alarm inputs and outputs (module 2): the recorder's own alarm inputs with
// their event action sets, its alarm outputs with their schedules, switching
// an output by hand, and the names of every output.
#pragma once

#include <cstdint>
#include <span>

#include <json-c/json.h>

#include "kxsocket.h"
#include "messaging.h"
#include "registry.h"

extern const std::span<const webreq> alarms_webreqs;

// Operation-log parameter types of alarm input and alarm output settings.
inline constexpr int32_t PARAM_ALARM_IN = 910;
inline constexpr int32_t PARAM_ALARM_OUT = 911;

// The module's reply callback: every message of this module names it.
void alarms_reply(void *unused, const kx_msg_header *header, const void *payload);

// Alarm inputs (alarm_inputs.cpp).
void on_alarm_in_list(const char *arg);
void on_alarm_in_read(const char *arg);
void on_alarm_in_save(const char *arg);
void on_alarm_in_name_save(const char *arg);
void on_alarm_in_trigger_save(const char *arg);

// An alarm input's event action set (alarm_in_actions.cpp).
void on_alarm_in_actions_read(const char *arg);
void on_alarm_in_actions_save(const char *arg);

// Alarm outputs (alarm_outputs.cpp).
void on_alarm_out_list(const char *arg);
void on_alarm_out_read(const char *arg);
void on_alarm_out_save(const char *arg);
void on_alarm_out_switch(const char *arg);
void on_alarm_out_names(const char *arg);

// What the save pages of a camera channel's alarm inputs and outputs send:
// the channel, the index of the input or output the page shows, and the
// settings of up to two inputs or outputs for the camera.
struct camera_alarm_request {
    int channel;          // "chnid", 0 to 63
    int index;            // "alarmId", 0 or 1
    int count;            // "alarmCnt", 0 to 2; 0 when absent
    bool has_count;       // whether "alarmCnt" is there (the camera is told)
    json_object *alarms;  // "alarm": at least count objects
};

// False, for the JSON error, when body is missing or any of the above does
// not hold: the count travels in a message with two slots.
bool read_camera_alarm_request(json_object *body, camera_alarm_request *r);

// A save page of a camera channel's alarm inputs or outputs.
struct camera_alarm_page {
    // Stores what body carries for the request's alarm and, when it
    // carries "alarmCnt", the first count alarms' stored settings and the
    // copies of them to the channels of copies.
    void (*store)(const camera_alarm_request &req, json_object *body, uint64_t copies);
    // Tells the camera the first count alarms' settings for the channels.
    void (*send)(const camera_alarm_request &req, uint64_t channels);
    int32_t notice; // the change notice (channel mask)
};

// Serves a save page: a request that fails read_camera_alarm_request gets
// the JSON error and changes nothing; else the page's store changes are one
// change of the store, the camera is told (with "alarmCnt"), the notice
// names the channel and its copies, and "OK".
void save_camera_alarms(const char *arg, const camera_alarm_page &page);

// Asks the daemon for the live state of the alarm inputs or outputs of the
// body's "chnid"; the reply callback prints it.
void ask_camera_alarms(const char *arg, int32_t msg_id);

// Camera alarm inputs (camera_alarm_ins.cpp).
void on_camera_alarm_ins_read(const char *arg);
void on_camera_alarm_in_save(const char *arg);
void print_camera_alarm_ins(int count, const void *payload, uint32_t length);

// Camera alarm outputs (camera_alarm_outs.cpp).
void on_camera_alarm_outs_read(const char *arg);
void on_camera_alarm_out_save(const char *arg);
void on_camera_alarm_out_switch(const char *arg);
void print_camera_alarm_outs(int count, const void *payload, uint32_t length);
