#include "cameras.h"

#include "recording/recording.h"
#include "reply.h"
#include "wire/cameras.h"
#include "wire/recording.h"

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
    {"/2025", on_channel_device_type, ACCESS_VIEW},
    {"/2026", on_daemon_command, ACCESS_ADMINISTER},
    {"/2027", on_chip_code, ACCESS_VIEW},
    {"/2029", on_channel_devices, ACCESS_VIEW},
    {"/2030", on_stream_set_many, ACCESS_CONFIGURE},
    {"/2031", on_camera_transport, ACCESS_CONFIGURE},
    {"/2032", on_camera_address_batch, ACCESS_CONFIGURE},
    {"/2033", on_camera_address_results, ACCESS_VIEW},
    {"/2034", on_have_ipv6, ACCESS_VIEW},
};
const std::span<const webreq> cameras_webreqs = table;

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
    {REPLY_STREAM_SET, sizeof(int32_t), print_stream_set},
    {REPLY_STREAM_SET_MANY, 1, print_stream_set_many},
};

void cameras_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}
