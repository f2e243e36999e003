// Alarm inputs and outputs (module 2): the recorder's own alarm inputs with
// their event action sets, its alarm outputs with their schedules, switching
// an output by hand, and the names of every output.
#pragma once

#include <cstdint>
#include <span>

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
