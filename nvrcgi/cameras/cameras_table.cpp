/*
 * Routes the cameras module's web requests and daemon replies. The request table maps each path to
 * its handler and the access level it needs, and is exported as cameras_webreqs. The reply table
 * binds each daemon reply message to a size and a printer. cameras_reply is the callback that
 * every message of this module names, and it passes each incoming header and payload to
 * reply_dispatch along with that table. A handler therefore sends its request naming
 * cameras_reply, and the bound printer writes the answer.
 */
#include "cameras.h"

#include "recording/recording.h"
#include "reply.h"
#include "wire/cameras.h"
#include "wire/ptz.h"
#include "wire/recording.h"

// Each entry pairs a request path with the handler that receives the request argument, and with
// the access level needed to call it. Two paths, /2001 and /2007, reach the same on_camera_list
// handler. /2013 is served by the recording module's calendar handler, which is why recording.h is
// included. The connection tests (/2014, /2015) need ACCESS_OPERATE. /2026, the daemon command, is
// the only entry that needs ACCESS_ADMINISTER.
static const webreq table[] = {
    {"/2001", on_camera_list, ACCESS_VIEW},
    {"/2003", on_camera_change, ACCESS_CONFIGURE},
    {"/2004", on_camera_add, ACCESS_CONFIGURE},
    {"/2005", on_camera_delete, ACCESS_CONFIGURE},
    {"/2006", on_camera_search, ACCESS_VIEW},
    {"/2007", on_camera_list, ACCESS_VIEW},
    {"/2008", on_camera_protocols, ACCESS_VIEW},
    {"/2000", on_camera_read, ACCESS_VIEW},
    {"/2009", on_stream_read, ACCESS_VIEW},
    {"/2010", on_stream_set, ACCESS_CONFIGURE},
    {"/2011", on_camera_address, ACCESS_CONFIGURE},
    {"/2012", on_camera_names, ACCESS_VIEW},
    {"/2013", on_record_calendar, ACCESS_VIEW},
    {"/2014", on_camera_test, ACCESS_OPERATE},
    {"/2015", on_camera_test_wide, ACCESS_OPERATE},
    {"/2018", on_poe_ports, ACCESS_VIEW},
    {"/2016", on_poe_password, ACCESS_CONFIGURE},
    {"/2017", on_camera_credentials, ACCESS_CONFIGURE},
    {"/2019", on_image_a_read, ACCESS_VIEW},
    {"/2020", on_image_a_write, ACCESS_CONFIGURE},
    {"/2021", on_image_b_read, ACCESS_VIEW},
    {"/2022", on_image_b_write, ACCESS_CONFIGURE},
    {"/2023", on_camera_param_read, ACCESS_VIEW},
    {"/2024", on_camera_param_write, ACCESS_CONFIGURE},
    {"/2025", on_channel_device_type, ACCESS_VIEW},
    {"/2026", on_daemon_command, ACCESS_ADMINISTER},
    {"/2027", on_chip_code, ACCESS_VIEW},
    {"/2028", on_motion_state, ACCESS_VIEW},
    {"/2029", on_channel_devices, ACCESS_VIEW},
    {"/2030", on_stream_set_many, ACCESS_CONFIGURE},
    {"/2031", on_camera_transport, ACCESS_CONFIGURE},
    {"/2032", on_camera_address_batch, ACCESS_CONFIGURE},
    {"/2033", on_camera_address_results, ACCESS_VIEW},
    {"/2034", on_have_ipv6, ACCESS_VIEW},
    {"/2035", on_arming_schedules_read, ACCESS_VIEW},
    {"/2036", on_arming_schedules_write, ACCESS_CONFIGURE},
    {"/2037", on_image_profiles_read, ACCESS_VIEW},
    {"/2038", on_image_profile_write, ACCESS_CONFIGURE},
    {"/2039", on_image_areas_read, ACCESS_VIEW},
    {"/2040", on_image_areas_write, ACCESS_CONFIGURE},
    {"/2041", on_camera_schedule_a_read, ACCESS_VIEW},
    {"/2042", on_camera_schedule_a_write, ACCESS_CONFIGURE},
    {"/2043", on_exposure_schedule_read, ACCESS_VIEW},
    {"/2044", on_exposure_schedule_write, ACCESS_CONFIGURE},
    {"/2045", on_camera_schedule_c_read, ACCESS_VIEW},
    {"/2046", on_camera_schedule_c_write, ACCESS_CONFIGURE},
    {"/2047", on_image_profiles_write_many, ACCESS_CONFIGURE},
    {"/2050", on_image_area_command, ACCESS_CONFIGURE},
    {"/2048", on_exposure_write, ACCESS_CONFIGURE},
    {"/2049", on_exposure_read, ACCESS_VIEW},
    {"/2051", on_camera_motion_settings_read, ACCESS_VIEW},
    {"/2052", on_camera_motion_settings_write, ACCESS_CONFIGURE},
    {"/2053", on_camera_event_query, ACCESS_VIEW},
    {"/2054", on_auto_tracking_read, ACCESS_VIEW},
    {"/2055", on_auto_tracking_write, ACCESS_CONFIGURE},
    {"/2056", on_ptz_capability_query, ACCESS_VIEW},
};
// The span views the static table, so it stays valid for the whole program and needs no copy or
// count kept beside it.
const std::span<const webreq> cameras_webreqs = table;

// The first four replies are keyed by their request message id plus 5000; the rest use their own
// REPLY_ ids. Both connection-test messages answer with one int32 result word and share
// print_camera_test, which sets reply_received; ask_daemon in camera_test.cpp checks that flag
// after the exchange. Several write replies share print_ok_or_error or print_result_word, because
// their answer is the camera's result word alone.
static const reply_binding replies[] = {
    {MSG_CAMERA_LIST + 5000, sizeof(camera_list_item), print_camera_list},
    {MSG_CAMERA_TEST + 5000, sizeof(int32_t), print_camera_test},
    {MSG_CAMERA_TEST_WIDE + 5000, sizeof(int32_t), print_camera_test},
    {MSG_RECORD_CALENDAR + 5000, sizeof(calendar_reply), print_record_calendar},

    // Discovery, protocols and models, channel devices, and camera streams.
    {REPLY_CAMERA_SEARCH, sizeof(found_camera), print_camera_search},
    {REPLY_CAMERA_ADDRESS, sizeof(int32_t), print_camera_address},
    {REPLY_CAMERA_ADDRESS_RESULTS, sizeof(camera_address_results), print_camera_address_results},
    {REPLY_CHANNEL_DEVICES, sizeof(channel_device_list), print_channel_devices},
    {REPLY_CHANNEL_DEVICE_TYPE, sizeof(int32_t), print_channel_device_type},
    {REPLY_DAEMON_COMMAND, 1, print_daemon_command},
    {REPLY_DAEMON_COMMAND_OTHER, 1, print_daemon_command},
    {REPLY_CHIP_CODE, 1, print_chip_code},
    {REPLY_STREAM_READ, sizeof(stream_capability), print_stream_read},
    {REPLY_STREAM_SET, sizeof(int32_t), print_ok_or_error},
    {REPLY_STREAM_SET_MANY, 1, print_stream_set_many},

    // Image settings, profiles, areas and the camera's own schedules.
    {REPLY_IMAGE_A, sizeof(image_a_reply), print_image_a},
    {REPLY_IMAGE_B, sizeof(image_b_message), print_image_b},
    {REPLY_IMAGE_B_WRITE, sizeof(int32_t), print_ok_or_error},
    {REPLY_CAMERA_PARAM_READ, sizeof(camera_param_reply), print_camera_param},
    {REPLY_CAMERA_PARAM, sizeof(int32_t), print_ok_or_error},
    {REPLY_IMAGE_PROFILES, sizeof(image_profiles_reply), print_image_profiles},
    {REPLY_IMAGE_AREAS, sizeof(image_areas_reply), print_image_areas},
    {REPLY_CAMERA_SCHEDULE_A, sizeof(camera_schedule_reply), print_camera_schedule_a},
    {REPLY_EXPOSURE_SCHEDULE, sizeof(exposure_schedule_reply), print_exposure_schedule},
    {REPLY_CAMERA_SCHEDULE_C, sizeof(camera_schedule_reply), print_camera_schedule_c},

    // Camera-side detection.
    {REPLY_MOTION_STATE, sizeof(channel_mask_msg), print_motion_state},
    {REPLY_CAMERA_MOTION_SETTINGS, sizeof(camera_motion_settings), print_camera_motion_settings},
    {REPLY_CAMERA_MOTION_SETTINGS_WRITE, sizeof(int32_t), print_result_word},
    {REPLY_CAMERA_EVENT_QUERY, 1, print_camera_event_text},
    {REPLY_AUTO_TRACKING, sizeof(auto_tracking), print_auto_tracking},
    {REPLY_AUTO_TRACKING_WRITE, sizeof(int32_t), print_result_word},
    {REPLY_PTZ_CAPABILITY, sizeof(int32_t), print_result_word},
};

// The first argument is ignored; only the header and payload are passed on.
void cameras_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}
