#include "quicksetup.h"

// They change network access, accounts and every channel: administrators only.
static const webreq table[] = {
    {"/3300", on_ssh_enable, ACCESS_ADMINISTER},
    {"/3301", on_auto_login, ACCESS_ADMINISTER},
    {"/3302", on_record_mode_all, ACCESS_CONFIGURE},
    {"/3303", on_wizard_enable, ACCESS_CONFIGURE},
    {"/3304", on_camera_quick, ACCESS_CONFIGURE},
};
const std::span<const webreq> quicksetup_webreqs = table;

void quicksetup_reply(void *, const kx_msg_header *, const void *) {}
