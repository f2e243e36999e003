// The administration messages to the core daemon and their replies:
// maintenance (reboot, factory reset), device information, display, UPnP,
// language, and the quick-setup notices.
#pragma once

#include <cstddef>
#include <cstdint>

enum admin_message : int32_t {
    MSG_RESOLUTION = 1001,     // resolution_msg, sent once per output
    MSG_AUDIO = 1002,          // audio_msg
    MSG_SUB_OUTPUT = 1016,     // int32: the sub output switched (0 = off)
    MSG_REBOOT = 1703,         // no payload
    MSG_DEVICE_NUMBER = 1705,  // int32 device number
    MSG_DB_STATE = 3265,       // no payload, waited: reply 8265, int32
    MSG_DB_STATE_CLEAR = 3267, // no payload
    MSG_DEVICE_INFO = 3400,    // no payload, waited: reply 8400, device_info_record
    MSG_RESET = 3311,          // reset_request
    MSG_RESET_DEFAULTS = 3410, // no payload
    MSG_UPNP = 3720,           // upnp_record (records/admin_settings.h)
    MSG_SET_LANGUAGE = 4000,   // int32 language number
};

enum admin_reply_type : uint32_t {
    REPLY_DB_STATE = 8265,
    REPLY_DEVICE_INFO = 8400,
};

// Operation-log sub types of maintenance (parameter type OP_LOG_PARAM_NONE).
inline constexpr int64_t OP_REBOOT = 200;
inline constexpr int64_t OP_EXPORT = 213;
inline constexpr int64_t OP_IMPORT = 214;
inline constexpr int64_t OP_RESET = 215;
// The parameter type of a display change (sub type OP_SETTINGS_CHANGED).
inline constexpr int32_t PARAM_DISPLAY = 913;

// What a factory reset keeps.
struct reset_request {
    int32_t keepIp;
    int32_t keepUser;
};
static_assert(sizeof(reset_request) == 8);
static_assert(offsetof(reset_request, keepUser) == 4);

// A resolution of one output: 0 main (HDMI/VGA), 1 sub.
struct resolution_msg {
    int32_t output;
    int32_t resolution;
};
static_assert(sizeof(resolution_msg) == 8);
static_assert(offsetof(resolution_msg, resolution) == 4);

struct audio_msg {
    int32_t hdmiAudioOn;
    int32_t audioOutputOn;
    int32_t audioVolume;
};
static_assert(sizeof(audio_msg) == 12);
static_assert(offsetof(audio_msg, audioVolume) == 8);

// Reply 8400: what the recorder is.  Texts fill their fields and may lack
// their NUL.
struct device_info_record {
    int32_t deviceId;
    int32_t maxCameras;
    int32_t other0[2];
    int32_t maxSensor;
    int32_t maxAlarm;
    int32_t other1;
    int32_t maxAudioOut;
    int32_t displayNum;
    int32_t other2[2];
    int32_t masRs485;
    int32_t other3;
    int32_t maxNetworkLan;
    int32_t other4;
    int32_t oemversion;
    int32_t other5;
    int32_t kxddns;
    char sn[32];
    char prefix[16];
    char deviceName[32];
    char software[32];
    char hwver[32];
    char other6[160];
    char macAddress[32];
};
static_assert(sizeof(device_info_record) == 408);
static_assert(offsetof(device_info_record, maxCameras) == 4);
static_assert(offsetof(device_info_record, maxSensor) == 16);
static_assert(offsetof(device_info_record, maxAlarm) == 20);
static_assert(offsetof(device_info_record, maxAudioOut) == 28);
static_assert(offsetof(device_info_record, displayNum) == 32);
static_assert(offsetof(device_info_record, masRs485) == 44);
static_assert(offsetof(device_info_record, maxNetworkLan) == 52);
static_assert(offsetof(device_info_record, oemversion) == 60);
static_assert(offsetof(device_info_record, kxddns) == 68);
static_assert(offsetof(device_info_record, sn) == 72);
static_assert(offsetof(device_info_record, prefix) == 104);
static_assert(offsetof(device_info_record, deviceName) == 120);
static_assert(offsetof(device_info_record, software) == 152);
static_assert(offsetof(device_info_record, hwver) == 184);
static_assert(offsetof(device_info_record, macAddress) == 376);
