// The firmware upgrade messages to the core daemon and its replies, byte
// for byte: 32-bit little-endian words, texts NUL-terminated in their
// fields (a reply may fill a field without one).  Requests are zeroed
// before they are filled.  The stand-in daemon (coresim) answers from the
// same layouts.
#pragma once

#include <cstddef>
#include <cstdint>

enum upgrade_message : int32_t {
    MSG_UPGRADE_STOPPING_1174 = 1174, // no payload: sent before an upgrade starts
    MSG_UPGRADE_STOPPING_1309 = 1309, // no payload: sent before an upgrade starts
    MSG_REBOOT = 1703,                // no payload
    MSG_UPGRADE = 1713,               // upgrade_request, waited: result word
    MSG_ONLINE_CHECK = 1715,          // no payload, waited: online_version
    MSG_DOWNLOAD = 1716,              // download_request, waited: result word
    MSG_DOWNLOAD_CANCEL = 1717,       // no payload, waited: result word
    MSG_CAMERA_UPGRADE = 3350,        // camera_upgrade_request, waited: camera_upgrade_status
    MSG_CAMERA_IMAGE_DROPPED = 3351,  // no payload
    MSG_CAMERA_ONLINE_CHECK = 3365,   // camera_selection, waited: camera_versions
};

enum upgrade_reply_type : uint32_t {
    REPLY_UPGRADE = 6713,              // int32 result: 0 done, else the failure
    REPLY_ONLINE_CHECK = 6715,         // online_version
    REPLY_DOWNLOAD = 6716,             // int32 result
    REPLY_DOWNLOAD_CANCEL = 6717,      // int32 result
    REPLY_CAMERA_UPGRADE = 8350,       // camera_upgrade_status
    REPLY_CAMERA_ONLINE_CHECK = 8365,  // camera_versions
};

struct upgrade_request {
    int32_t reset; // 1: restore the factory settings with the upgrade
};
static_assert(sizeof(upgrade_request) == 4);

struct camera_upgrade_request {
    int32_t chnid;
    int32_t reset;
    char image_path[256];
};
static_assert(sizeof(camera_upgrade_request) == 264);
static_assert(offsetof(camera_upgrade_request, reset) == 4);
static_assert(offsetof(camera_upgrade_request, image_path) == 8);

// The daemon downloads url into target ("/dev/shm/updateFM.bin" or
// "/dev/shm/updateIPCFM.bin").
struct download_request {
    char url[128];
    char target[128];
};
static_assert(sizeof(download_request) == 256);
static_assert(offsetof(download_request, target) == 128);

// Channel c is bit c; the mask goes as two words, low word first.
struct camera_selection {
    uint32_t low;
    uint32_t high;
};
static_assert(sizeof(camera_selection) == 8);

// What the vendor's server offers for the recorder or one camera.
struct online_version {
    int32_t state;
    char softversion[64];
    char url[128];
    char description[128];
};
static_assert(sizeof(online_version) == 324);
static_assert(offsetof(online_version, softversion) == 4);
static_assert(offsetof(online_version, url) == 68);
static_assert(offsetof(online_version, description) == 196);

struct camera_upgrade_status {
    int32_t chnid;
    int32_t status;
};
static_assert(sizeof(camera_upgrade_status) == 8);

inline constexpr int UPGRADE_CHANNELS = 64;
struct camera_versions {
    online_version channels[UPGRADE_CHANNELS];
};
static_assert(sizeof(camera_versions) == 20736);
