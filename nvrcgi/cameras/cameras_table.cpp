#include "cameras.h"

#include "recording/recording.h"
#include "reply.h"
#include "wire/cameras.h"
#include "wire/recording.h"

static const webreq table[] = {
    {"/2001", on_camera_list},
    {"/2003", on_camera_change},
    {"/2004", on_camera_add},
    {"/2005", on_camera_delete},
    {"/2007", on_camera_list},
    {"/2000", on_camera_read},
    {"/2012", on_camera_names},
    {"/2013", on_record_calendar},
    {"/2014", on_camera_test},
    {"/2015", on_camera_test_wide},
    {"/2018", on_poe_ports},
    {"/2016", on_poe_password},
    {"/2017", on_camera_credentials},
    {"/2031", on_camera_transport},
};
const std::span<const webreq> cameras_webreqs = table;

static const reply_binding replies[] = {
    {MSG_CAMERA_LIST + 5000, sizeof(camera_list_item), print_camera_list},
    {MSG_CAMERA_TEST + 5000, sizeof(int32_t), print_camera_test},
    {MSG_CAMERA_TEST_WIDE + 5000, sizeof(int32_t), print_camera_test},
    {MSG_RECORD_CALENDAR + 5000, sizeof(calendar_reply), print_record_calendar},
};

void cameras_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}
