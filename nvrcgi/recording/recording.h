// Recording: holidays, record schedules, record modes and record settings
// (module 6), and the record calendar that the camera module serves.
#pragma once

#include <cstdint>
#include <span>

#include "kxsocket.h"
#include "messaging.h"
#include "registry.h"

extern const std::span<const webreq> recording_webreqs;

// The module's reply callback: every message of this module names it.
void recording_reply(void *unused, const kx_msg_header *header, const void *payload);

// A channel id query ("5"): the channel 0 to 63, or -1 for anything else.
int query_channel(const char *arg);

// Holidays (holidays.cpp).
void on_holiday_list(const char *arg);
void on_holiday_change(const char *arg);

// Record schedules (record_schedule.cpp).
void on_record_schedule_read(const char *arg);
void on_record_schedule_write(const char *arg);

// Record modes (record_modes.cpp).
void on_record_modes_read(const char *arg);
void on_record_modes_write(const char *arg);

// Record settings and ANR (record_settings.cpp).
void on_record_settings_read(const char *arg);
void on_record_settings_write(const char *arg);
void print_anr_result(int count, const void *payload, uint32_t length);

// ANR support and stream list (record_streams.cpp).
void on_anr_support(const char *arg);
void on_stream_list(const char *arg);
void print_anr_support(int count, const void *payload, uint32_t length);
void print_stream_list(int count, const void *payload, uint32_t length);

// The record calendar "/2013" of the camera module (record_calendar.cpp): its
// question goes through the camera module's reply callback, whose reply
// table binds print_record_calendar to reply 8493.
void on_record_calendar(const char *arg);
void print_record_calendar(int count, const void *payload, uint32_t length);
