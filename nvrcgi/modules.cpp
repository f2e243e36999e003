#include "modules.h"

#include "admin/admin.h"
#include "alarms/alarms.h"
#include "cameras/cameras.h"
#include "events/events.h"
#include "network/network.h"
#include "playback/playback.h"
#include "ptz/ptz.h"
#include "quicksetup/quicksetup.h"
#include "recording/recording.h"
#include "status/status.h"
#include "storage/storage.h"

// Registration order is slot order.  Modules whose endpoints do not exist
// yet are absent; each takes its place in this order when it arrives:
// 1 quick setup, 2 alarm inputs and outputs, 3 cameras, 4 network and
// services, 5 PTZ, 6 recording, 7 status, 8 storage, 9 playback,
// 10 accounts and administration, 11 events and analytics.
static const module_table modules[] = {
    {"quick setup", quicksetup_webreqs},
    {"alarm inputs and outputs", alarms_webreqs},
    {"cameras", cameras_webreqs},
    {"network and services", network_webreqs},
    {"PTZ", ptz_webreqs},
    {"recording", recording_webreqs},
    {"status", status_webreqs},
    {"storage", storage_webreqs},
    {"playback", playback_webreqs},
    {"accounts and administration", admin_webreqs},
    {"events and analytics", events_webreqs},
};

std::span<const module_table> nvrcgi_modules()
{
    return modules;
}

// Hot: placed with the start-up code rather than after every endpoint module,
// so a request faults in no page of module code it does not run.
[[gnu::hot]] void modules_register()
{
    for (const module_table &m : modules)
        webreq_register(m.table.data(), static_cast<int>(m.table.size()));
}

[[gnu::hot]] void modules_unregister()
{
    for (const module_table &m : modules)
        webreq_unregister(m.table.data(), static_cast<int>(m.table.size()));
}
