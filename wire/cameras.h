// The camera channel messages exchanged with the core daemon: notices,
// questions and their replies, settings handed through to the camera, the
// camera detail of operation-log records, and (in their own block) camera
// discovery and streams.  All are little-endian fixed layouts, zeroed before
// filling.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/schedule.h"
#include "wire/common.h"

enum camera_message : int32_t {
    MSG_CAMERA_ADDED = 1201,    // channel id
    MSG_CAMERA_DELETED = 1202,  // channel id
    MSG_CAMERA_CHANGED = 1203,  // channel id
    MSG_CAMERA_POE = 1206,      // camera_poe_notice
    MSG_CAMERA_LIST = 3201,     // no payload; reply 8201, camera_list_item each
    MSG_CAMERA_TEST = 3202,     // camera_test_request; reply 8202, result code
    MSG_CAMERA_PARAM = 3226,    // camera_param_request, waited: reply 8226
    MSG_CAMERA_TEST_WIDE = 3227, // camera_test_request_wide; reply 8227, result code
};

enum camera_reply_type : uint32_t {
    REPLY_CAMERA_LIST = 8201,      // camera_list_item each
    REPLY_CAMERA_TEST = 8202,      // int32 camera_test_result
    REPLY_CAMERA_PARAM = 8226,     // int32: 0 the camera took it (the PTZ module does not read it)
    REPLY_CAMERA_TEST_WIDE = 8227, // int32 camera_test_result
};

// After an add: whether the camera came from another PoE source; after a
// delete: 0.
struct camera_poe_notice {
    int32_t channel;
    int32_t other_poe;
};
static_assert(sizeof(camera_poe_notice) == 8);
static_assert(offsetof(camera_poe_notice, channel) == 0);
static_assert(offsetof(camera_poe_notice, other_poe) == 4);

// One channel of reply 8201, as the daemon sees it live.  Texts may fill
// their field without a NUL.
struct camera_list_item {
    int32_t id;
    int32_t managePort;
    int32_t camProtocol;
    int32_t state;          // connection state, the daemon's code
    int32_t mainRtspPort;
    char ipAddr[32];
    char vendor[192];
    char sn[128];
    char fwVersion[64];
    char mac[48];
    char model[324];
    int32_t poechannel;
    int32_t physicalport;
    int32_t alarmin;
    int32_t alarmout;
    int32_t whiteLed;
    int32_t ledAlarm;
    int32_t ledManual;
};
static_assert(sizeof(camera_list_item) == 836);
static_assert(offsetof(camera_list_item, id) == 0);
static_assert(offsetof(camera_list_item, managePort) == 4);
static_assert(offsetof(camera_list_item, camProtocol) == 8);
static_assert(offsetof(camera_list_item, state) == 12);
static_assert(offsetof(camera_list_item, mainRtspPort) == 16);
static_assert(offsetof(camera_list_item, ipAddr) == 20);
static_assert(offsetof(camera_list_item, vendor) == 52);
static_assert(offsetof(camera_list_item, sn) == 244);
static_assert(offsetof(camera_list_item, fwVersion) == 372);
static_assert(offsetof(camera_list_item, mac) == 436);
static_assert(offsetof(camera_list_item, model) == 484);
static_assert(offsetof(camera_list_item, poechannel) == 808);
static_assert(offsetof(camera_list_item, physicalport) == 812);
static_assert(offsetof(camera_list_item, alarmin) == 816);
static_assert(offsetof(camera_list_item, alarmout) == 820);
static_assert(offsetof(camera_list_item, whiteLed) == 824);
static_assert(offsetof(camera_list_item, ledAlarm) == 828);
static_assert(offsetof(camera_list_item, ledManual) == 832);

// Can the recorder reach and log in to this camera?  (message 3202)
struct camera_test_request {
    char ipAddr[32];
    int32_t managePort;
    char userName[64];
    char password[33];
    char zero1[3];
    int32_t camProtocol;
    int32_t zero2;
};
static_assert(sizeof(camera_test_request) == 144);
static_assert(offsetof(camera_test_request, ipAddr) == 0);
static_assert(offsetof(camera_test_request, managePort) == 32);
static_assert(offsetof(camera_test_request, userName) == 36);
static_assert(offsetof(camera_test_request, password) == 100);
static_assert(offsetof(camera_test_request, zero1) == 133);
static_assert(offsetof(camera_test_request, camProtocol) == 136);
static_assert(offsetof(camera_test_request, zero2) == 140);

// The second form of the test (message 3227): a leading zero word, and the
// management port at least 80.
struct camera_test_request_wide {
    int32_t zero;
    camera_test_request test;
};
static_assert(sizeof(camera_test_request_wide) == 148);
static_assert(offsetof(camera_test_request_wide, test) == 4);
static_assert(offsetof(camera_test_request_wide, test.ipAddr) == 4);
static_assert(offsetof(camera_test_request_wide, test.managePort) == 36);
static_assert(offsetof(camera_test_request_wide, test.userName) == 40);
static_assert(offsetof(camera_test_request_wide, test.password) == 104);
static_assert(offsetof(camera_test_request_wide, test.camProtocol) == 140);
static_assert(offsetof(camera_test_request_wide, test.zero2) == 144);

// Result codes of replies 8202 and 8227 (first int32 of the payload).
enum camera_test_result : int32_t {
    CAMERA_TEST_OK = 0,
    CAMERA_TEST_NETWORK_ERROR = 1,
    CAMERA_TEST_USER_ERROR = 2,
    CAMERA_TEST_OK_TOO = 4,
    CAMERA_TEST_BANDWIDTH_ERROR = 5,
};

// A setting handed through the daemon to the camera's own web settings
// (message 3226), or asked for (message 3225: value empty, flag 1 when the
// page name is).
struct camera_param_request {
    int32_t channel;
    char page[64];
    char web_page[64];
    char key[128];
    char value[128];
    int32_t flag;
};
static_assert(sizeof(camera_param_request) == 392);
static_assert(offsetof(camera_param_request, page) == 4);
static_assert(offsetof(camera_param_request, web_page) == 68);
static_assert(offsetof(camera_param_request, key) == 132);
static_assert(offsetof(camera_param_request, value) == 260);
static_assert(offsetof(camera_param_request, flag) == 388);

// The detail of a camera's operation-log record (detail kind 111).
inline constexpr int32_t LOG_DETAIL_CAMERA = 111;
struct camera_log_detail {
    int32_t param_type;     // 901 add, 903 change
    char ipAddr[64];
    int32_t managePort;
    int32_t channel;        // counted from 1
    char zero1[64];
    char protocol[16];      // "ONVIF", "RTSP" or "KXSF"
    char transport[16];     // "TCP" or "UDP"
    uint8_t syncTime;       // low byte
    uint8_t zero2[3];
};
static_assert(sizeof(camera_log_detail) == 176);
static_assert(offsetof(camera_log_detail, param_type) == 0);
static_assert(offsetof(camera_log_detail, ipAddr) == 4);
static_assert(offsetof(camera_log_detail, managePort) == 68);
static_assert(offsetof(camera_log_detail, channel) == 72);
static_assert(offsetof(camera_log_detail, zero1) == 76);
static_assert(offsetof(camera_log_detail, protocol) == 140);
static_assert(offsetof(camera_log_detail, transport) == 156);
static_assert(offsetof(camera_log_detail, syncTime) == 172);
static_assert(offsetof(camera_log_detail, zero2) == 173);

// ---------------------------------------------------------------------------
// Discovery, protocols and models, channel devices, and camera streams.
// ---------------------------------------------------------------------------

enum camera_discovery_message : int32_t {
    MSG_CHANNEL_DEVICE_TYPE = 2503,  // channel_id_msg; reply 7503, int32 type
    MSG_CHANNEL_DEVICES = 2505,      // no payload; reply 7505, channel_device_list
    MSG_CAMERA_SEARCH = 3200,        // int32 protocol; reply 8200, found_camera each
    MSG_STREAM_SET = 3203,           // stream_settings_request; reply 8203, int32 result
    MSG_STREAM_READ = 3204,          // channel_id_msg; reply 8204, stream_capability
    MSG_CAMERA_ADDRESS = 3205,       // camera_address_request; reply 8205, int32 result
    MSG_STREAM_SET_MANY = 3228,      // stream_settings_many; reply 8228, not read
    MSG_CAMERA_ADDRESS_BATCH = 3229, // camera_address_batch_request, not waited
    MSG_CAMERA_ADDRESS_RESULTS = 3230, // no payload; reply 8230, camera_address_results
    MSG_DAEMON_COMMAND = 4002,       // daemon_command; reply 9002: int32, then a text
    MSG_CHIP_CODE = 4004,            // no payload; reply 9004: a text
};

enum camera_discovery_reply_type : uint32_t {
    REPLY_CHANNEL_DEVICE_TYPE = 7503,
    REPLY_CHANNEL_DEVICES = 7505,
    REPLY_CAMERA_SEARCH = 8200,
    REPLY_STREAM_SET = 8203,
    REPLY_STREAM_READ = 8204,
    REPLY_CAMERA_ADDRESS = 8205,
    REPLY_STREAM_SET_MANY = 8228,
    REPLY_CAMERA_ADDRESS_RESULTS = 8230,
    REPLY_DAEMON_COMMAND = 9002,
    REPLY_DAEMON_COMMAND_OTHER = 9003, // printed as 9002
    REPLY_CHIP_CODE = 9004,
};

// The camera search (3200) asks for one protocol.
struct camera_search_request {
    int32_t protocol;
};
static_assert(sizeof(camera_search_request) == 4);

// One camera the search found on the recorder's networks (reply 8200).
// Texts may fill their field without a NUL.
struct found_camera {
    char ipAddr[32];
    char mac[32];
    int32_t managePort;
    int32_t protocol;
    char vendor[192];
    char sn[128];
    char fwVersion[64];
    char model[64];
    int32_t modelId;
    char netmask[32];
    char dns[32];
    char gateway[32];
    char netif[8];
    int32_t active_status;
    char name[64];
};
static_assert(sizeof(found_camera) == 696);
static_assert(offsetof(found_camera, ipAddr) == 0);
static_assert(offsetof(found_camera, mac) == 32);
static_assert(offsetof(found_camera, managePort) == 64);
static_assert(offsetof(found_camera, protocol) == 68);
static_assert(offsetof(found_camera, vendor) == 72);
static_assert(offsetof(found_camera, sn) == 264);
static_assert(offsetof(found_camera, fwVersion) == 392);
static_assert(offsetof(found_camera, model) == 456);
static_assert(offsetof(found_camera, modelId) == 520);
static_assert(offsetof(found_camera, netmask) == 524);
static_assert(offsetof(found_camera, dns) == 556);
static_assert(offsetof(found_camera, gateway) == 588);
static_assert(offsetof(found_camera, netif) == 620);
static_assert(offsetof(found_camera, active_status) == 628);
static_assert(offsetof(found_camera, name) == 632);

// New network settings for one found camera, named by its MAC and its old
// address (message 3205).
struct camera_address_request {
    char macAddr[48];
    char oldIpcAddr[32];
    char newIpcAddr[32];
    char netmask[32];
    char gateway[32];
    char primaryDNS[32];
    int32_t port;
    char username[64];
    char password[33];
    char zero1[3];
    int32_t protocol;
    char zero2[64];
    char netif[6];  // at most 5 characters
    char zero3[2];
};
static_assert(sizeof(camera_address_request) == 388);
static_assert(offsetof(camera_address_request, macAddr) == 0);
static_assert(offsetof(camera_address_request, oldIpcAddr) == 48);
static_assert(offsetof(camera_address_request, newIpcAddr) == 80);
static_assert(offsetof(camera_address_request, netmask) == 112);
static_assert(offsetof(camera_address_request, gateway) == 144);
static_assert(offsetof(camera_address_request, primaryDNS) == 176);
static_assert(offsetof(camera_address_request, port) == 208);
static_assert(offsetof(camera_address_request, username) == 212);
static_assert(offsetof(camera_address_request, password) == 276);
static_assert(offsetof(camera_address_request, zero1) == 309);
static_assert(offsetof(camera_address_request, protocol) == 312);
static_assert(offsetof(camera_address_request, zero2) == 316);
static_assert(offsetof(camera_address_request, netif) == 380);
static_assert(offsetof(camera_address_request, zero3) == 386);

// One camera of a batch of address changes (message 3229, one per camera).
struct camera_address_batch_request {
    camera_address_request address;
    int32_t channelId;
    int32_t modifynum;
};
static_assert(sizeof(camera_address_batch_request) == 396);
static_assert(offsetof(camera_address_batch_request, address.port) == 208);
static_assert(offsetof(camera_address_batch_request, channelId) == 388);
static_assert(offsetof(camera_address_batch_request, modifynum) == 392);

// Result codes of reply 8205 (first int32 of the payload).
enum camera_address_result_code : int32_t {
    CAMERA_ADDRESS_OK = 0,
    CAMERA_ADDRESS_NETWORK_ERROR = 1,
    CAMERA_ADDRESS_INVALID_USER = 2,
    CAMERA_ADDRESS_UNKNOWN_ERROR = 3,
    CAMERA_ADDRESS_PROTOCOL_NOT_SUPPORTED = 4,
};

// The outcome of the last batch of address changes (reply 8230): the first
// count entries are valid.
inline constexpr int CAMERA_ADDRESS_RESULTS = 64;
struct camera_address_result {
    char mac[48];
    int32_t result;  // the daemon's code
};
static_assert(sizeof(camera_address_result) == 52);
static_assert(offsetof(camera_address_result, result) == 48);

struct camera_address_results {
    int32_t unused1;
    int32_t count;
    char unused2[8];
    camera_address_result entries[CAMERA_ADDRESS_RESULTS];
};
static_assert(sizeof(camera_address_results) == 3344);
static_assert(offsetof(camera_address_results, count) == 4);
static_assert(offsetof(camera_address_results, entries) == 16);

// What the recorder knows of the device on each channel (reply 7505),
// entry k for channel k.
struct channel_device {
    int32_t channel;
    char ipAddr[32];
    char model[64];
    char fwVersion[64];
};
static_assert(sizeof(channel_device) == 164);
static_assert(offsetof(channel_device, ipAddr) == 4);
static_assert(offsetof(channel_device, model) == 36);
static_assert(offsetof(channel_device, fwVersion) == 100);

struct channel_device_list {
    channel_device channels[MAX_CHANNELS];
};
static_assert(sizeof(channel_device_list) == 10496);

// A command text for the daemon's diagnostics (message 4002); its meaning
// and its answer are the daemon's.
struct daemon_command {
    char cmd[100];  // at most 99 characters
};
static_assert(sizeof(daemon_command) == 100);

// Replies 9002 and 9003 lead with a word before their text.
inline constexpr size_t DAEMON_COMMAND_TEXT_OFFSET = 4;

// One stream as the camera offers it and uses it now.  The resolution list
// ends at the first pair with a zero width or height.
inline constexpr int STREAM_RESOLUTIONS = 24;
struct stream_resolution {
    int32_t width;
    int32_t height;
};
static_assert(sizeof(stream_resolution) == 8);

struct stream_offer {
    stream_resolution resolutions[STREAM_RESOLUTIONS];
    int32_t framerateMax;
    int32_t framerateMin;
    int32_t bitrateMax;
    int32_t bitrateMin;
    int32_t videoType;
    int32_t width;  // current resolution
    int32_t height;
    int32_t framerate;
    int32_t bitrate;
    int32_t iframeInterval;
};
static_assert(sizeof(stream_offer) == 232);
static_assert(offsetof(stream_offer, framerateMax) == 192);
static_assert(offsetof(stream_offer, iframeInterval) == 228);

// A camera's stream capabilities and settings (reply 8204).  The rest is
// valid only when state is 0 (the camera answered).
struct stream_capability {
    int32_t state;
    int32_t channel;
    stream_offer main;
    stream_offer sub;
    int32_t subEnable;
    int32_t audioEnable;
    int32_t videoTypeEnable;  // the camera lets the video type be switched
    int32_t ipc_type;
    int32_t subStream;
    int32_t SupportSmartStream;
    int32_t SmartStream;
    int32_t SmartStreamLevel;
    int32_t SubSmartStream;
    int32_t SubSmartStreamLevel;
    char unused[64];
};
static_assert(sizeof(stream_capability) == 576);
static_assert(offsetof(stream_capability, channel) == 4);
static_assert(offsetof(stream_capability, main) == 8);
static_assert(offsetof(stream_capability, main.framerateMax) == 200);
static_assert(offsetof(stream_capability, main.videoType) == 216);
static_assert(offsetof(stream_capability, main.width) == 220);
static_assert(offsetof(stream_capability, main.iframeInterval) == 236);
static_assert(offsetof(stream_capability, sub) == 240);
static_assert(offsetof(stream_capability, sub.framerateMax) == 432);
static_assert(offsetof(stream_capability, sub.videoType) == 448);
static_assert(offsetof(stream_capability, sub.iframeInterval) == 468);
static_assert(offsetof(stream_capability, subEnable) == 472);
static_assert(offsetof(stream_capability, audioEnable) == 476);
static_assert(offsetof(stream_capability, videoTypeEnable) == 480);
static_assert(offsetof(stream_capability, ipc_type) == 484);
static_assert(offsetof(stream_capability, subStream) == 488);
static_assert(offsetof(stream_capability, SupportSmartStream) == 492);
static_assert(offsetof(stream_capability, SmartStream) == 496);
static_assert(offsetof(stream_capability, SmartStreamLevel) == 500);
static_assert(offsetof(stream_capability, SubSmartStream) == 504);
static_assert(offsetof(stream_capability, SubSmartStreamLevel) == 508);
static_assert(offsetof(stream_capability, unused) == 512);

// The encoding of both streams, as the client sets it for one channel or
// for several.
struct stream_encoding {
    int32_t mainFramerate;
    int32_t mainResWidth;
    int32_t mainResHeight;
    int32_t mainBitrate;
    int32_t mainVideoType;
    int32_t IframeInterval;
    int32_t subEnable;
    int32_t subFramerate;
    int32_t subResWidth;
    int32_t subResHeight;
    int32_t subBitrate;
    int32_t subVideoType;
    int32_t subIframeInterval;
    int32_t audioEnable;
};
static_assert(sizeof(stream_encoding) == 56);
static_assert(offsetof(stream_encoding, IframeInterval) == 20);
static_assert(offsetof(stream_encoding, subEnable) == 24);
static_assert(offsetof(stream_encoding, audioEnable) == 52);

// New stream settings for one channel (message 3203).
struct stream_settings_request {
    int32_t id;
    stream_encoding encoding;
    int32_t videoTypeEnable;
    int32_t SupportSmartStream;
    int32_t SmartStream;
    int32_t SmartStreamLevel;
    int32_t SubSmartStream;
    int32_t SubSmartStreamLevel;
};
static_assert(sizeof(stream_settings_request) == 84);
static_assert(offsetof(stream_settings_request, encoding.mainFramerate) == 4);
static_assert(offsetof(stream_settings_request, encoding.IframeInterval) == 24);
static_assert(offsetof(stream_settings_request, encoding.subEnable) == 28);
static_assert(offsetof(stream_settings_request, encoding.subIframeInterval) == 52);
static_assert(offsetof(stream_settings_request, encoding.audioEnable) == 56);
static_assert(offsetof(stream_settings_request, videoTypeEnable) == 60);
static_assert(offsetof(stream_settings_request, SupportSmartStream) == 64);
static_assert(offsetof(stream_settings_request, SubSmartStreamLevel) == 80);

// The same encoding for several channels at once (message 3228): channel
// ids from slot 0, the unused slots 0, and a video type switch per slot.
struct stream_settings_many {
    int32_t chans[MAX_CHANNELS];
    stream_encoding encoding;
    int32_t videoTypeEnable[MAX_CHANNELS];
    int32_t mainBitrateControl;
    int32_t subBitrateControl;
    int32_t transmitProtocol;
    int32_t syncTime;
};
static_assert(sizeof(stream_settings_many) == 584);
static_assert(offsetof(stream_settings_many, encoding.mainFramerate) == 256);
static_assert(offsetof(stream_settings_many, encoding.IframeInterval) == 276);
static_assert(offsetof(stream_settings_many, encoding.subEnable) == 280);
static_assert(offsetof(stream_settings_many, encoding.audioEnable) == 308);
static_assert(offsetof(stream_settings_many, videoTypeEnable) == 312);
static_assert(offsetof(stream_settings_many, mainBitrateControl) == 568);
static_assert(offsetof(stream_settings_many, subBitrateControl) == 572);
static_assert(offsetof(stream_settings_many, transmitProtocol) == 576);
static_assert(offsetof(stream_settings_many, syncTime) == 580);

// ---------------------------------------------------------------------------
// Image settings, image profiles and areas, the camera's weekly schedules,
// and detection that runs in the camera.  Nothing of these is stored by the
// recorder: it reads them from the camera and writes them to it.
// ---------------------------------------------------------------------------

enum camera_image_message : int32_t {
    MSG_IMAGE_A_READ = 3221,             // channel_id_msg; reply 8221, image_a_reply
    MSG_IMAGE_B_READ = 3223,             // channel_id_msg; reply 8223, image_b_message
    MSG_IMAGE_B_WRITE = 3224,            // image_b_message; reply 8224, int32 result
    MSG_CAMERA_PARAM_READ = 3225,        // camera_param_request; reply 8225, camera_param_reply
    MSG_IMAGE_AREAS_READ = 3271,         // channel_id_msg; reply 8271, image_areas_reply
    MSG_CAMERA_SCHEDULE_A_READ = 3273,   // channel_id_msg; reply 8273, camera_schedule_reply
    MSG_EXPOSURE_SCHEDULE_READ = 3275,   // channel_id_msg; reply 8275, exposure_schedule_reply
    MSG_CAMERA_SCHEDULE_C_READ = 3277,   // channel_id_msg; reply 8277, camera_schedule_reply
    MSG_IMAGE_PROFILES_READ = 3278,      // channel_id_msg; reply 8278, image_profiles_reply
    MSG_IMAGE_PROFILES_WRITE = 3279,     // image_profiles_request, not waited
    MSG_IMAGE_A_WRITE = 3280,            // image_a_request, not waited
    MSG_CAMERA_SCHEDULE_A_WRITE = 3281,  // camera_schedule_request (CAMERA_SCHEDULE_SENT bytes), not waited
    MSG_EXPOSURE_SCHEDULE_WRITE = 3282,  // exposure_schedule_request (EXPOSURE_SCHEDULE_SENT bytes), not waited
    MSG_CAMERA_SCHEDULE_C_WRITE = 3283,  // camera_schedule_request (CAMERA_SCHEDULE_SENT bytes), not waited
    MSG_IMAGE_AREA_COMMAND = 3284,       // image_area_command, not waited
    MSG_IMAGE_AREAS_WRITE = 3288,        // image_areas_request, not waited
    MSG_AUTO_TRACKING_READ = 3294,       // channel_id_msg; reply 8294, auto_tracking
    MSG_AUTO_TRACKING_WRITE = 3295,      // auto_tracking; reply 8295, int32 result
    MSG_MOTION_STATE = 3307,             // no payload; reply 8307, channel_mask_msg
    MSG_CAMERA_MOTION_SETTINGS_READ = 3358,  // channel_id_msg; reply 8358, camera_motion_settings
    MSG_CAMERA_EVENT_QUERY = 3360,           // camera_event_query; reply 8360, a text
    MSG_CAMERA_MOTION_SETTINGS_WRITE = 3366, // camera_motion_request; reply 8366, int32 result
};

enum camera_image_reply_type : uint32_t {
    REPLY_IMAGE_A = 8221,
    REPLY_IMAGE_B = 8223,
    REPLY_IMAGE_B_WRITE = 8224,          // int32: 0 the camera took the settings
    REPLY_CAMERA_PARAM_READ = 8225,
    REPLY_IMAGE_AREAS = 8271,
    REPLY_CAMERA_SCHEDULE_A = 8273,
    REPLY_EXPOSURE_SCHEDULE = 8275,
    REPLY_CAMERA_SCHEDULE_C = 8277,
    REPLY_IMAGE_PROFILES = 8278,
    REPLY_AUTO_TRACKING = 8294,
    REPLY_AUTO_TRACKING_WRITE = 8295,    // int32, the camera's result
    REPLY_MOTION_STATE = 8307,
    REPLY_CAMERA_MOTION_SETTINGS = 8358,
    REPLY_CAMERA_EVENT_QUERY = 8360,     // a text as long as the payload
    REPLY_CAMERA_MOTION_SETTINGS_WRITE = 8366, // int32, the camera's result
};

// The first image settings block.  The same slots are read (reply 8221) and
// written (request 3280), but a few are only written (modelType), some only
// read (sent as 0), and one is read under another name (aflevel).
inline constexpr size_t IMAGE_EXPOSE_REGION_TEXT = 64;
struct image_block_a {
    int32_t smartir;
    int32_t whiteblance;
    int32_t focusmode;
    int32_t antiblurry;
    int32_t wdrenable;
    int32_t wdrlevel;
    int32_t wdrstarthour;
    int32_t wdrstartminute;
    int32_t wdrstophour;
    int32_t wdrstopminute;
    int32_t regiontype;
    int32_t hlcmode;
    int32_t exclude;
    int32_t exposemode;
    char exposeregion[IMAGE_EXPOSE_REGION_TEXT];
    int32_t modelType;      // written only
    int32_t imageschemode;
    int32_t hlcday;
    int32_t hlcnight;
    int32_t redgain;
    int32_t bluegain;
    int32_t defogmode;
    int32_t defoglevel;
    int32_t dismode;        // read only
    int32_t exposetime;
    int32_t exposegain;
    int32_t aflevel;        // read back as "wdraflevel"
    int32_t hlclevel;
    int32_t exposurectrl;   // read only
    int32_t enblur;
    int32_t deblur;
    char sdkversion[32];    // read only
    int32_t lensType;
    int32_t reduceVideoStuttering;
};
static_assert(sizeof(image_block_a) == 224);
static_assert(offsetof(image_block_a, wdrenable) == 16);
static_assert(offsetof(image_block_a, exposemode) == 52);
static_assert(offsetof(image_block_a, exposeregion) == 56);
static_assert(offsetof(image_block_a, modelType) == 120);
static_assert(offsetof(image_block_a, imageschemode) == 124);
static_assert(offsetof(image_block_a, defoglevel) == 148);
static_assert(offsetof(image_block_a, dismode) == 152);
static_assert(offsetof(image_block_a, exposetime) == 156);
static_assert(offsetof(image_block_a, aflevel) == 164);
static_assert(offsetof(image_block_a, hlclevel) == 168);
static_assert(offsetof(image_block_a, exposurectrl) == 172);
static_assert(offsetof(image_block_a, deblur) == 180);
static_assert(offsetof(image_block_a, sdkversion) == 184);
static_assert(offsetof(image_block_a, lensType) == 216);
static_assert(offsetof(image_block_a, reduceVideoStuttering) == 220);

struct image_a_reply {
    int32_t channel;
    image_block_a block;
};
static_assert(sizeof(image_a_reply) == 228);
static_assert(offsetof(image_a_reply, block) == 4);

// The same block for the listed channels: ids from slot 0, -1 in every slot
// past the list.
struct image_a_request {
    int32_t channels[MAX_CHANNELS];
    image_block_a block;
};
static_assert(sizeof(image_a_request) == 480);
static_assert(offsetof(image_a_request, block) == 256);

// The second image settings block, with the same kinds of exceptions.
struct image_block_b {
    int32_t colorkiller;
    int32_t modestarthour;
    int32_t modestartminute;
    int32_t modestophour;
    int32_t modestopminute;
    int32_t exposurectrl;
    int32_t lighttype;
    int32_t mirctrl;
    int32_t localdisplay;
    int32_t ircutaddaytonight;
    int32_t ircutadnighttoday;
    int32_t corridormode;
    int32_t imagerotation;
    int32_t saveCorridor;   // written only
    int32_t unused;
    int32_t smartIRType;
    int32_t nearIRLevel;
    int32_t farIRLevel;
    int32_t midIRLevel;
    int32_t lencorrect;
    int32_t smartIrMath;    // read only, as every field up to fovadjust
    int32_t smartIrLimit;
    char chipninterface[64];
    int32_t nearSmartirValue;
    int32_t farSmartirValue;
    int32_t midSmartirValue;
    int32_t lenCorrectType;
    int32_t fovadjust;
    char sensortype[16];    // read only, as the texts after it
    char productmodel[32];
    char softversion[32];
    int32_t smokeddomecover;
    int32_t whiteLedLevel;  // read back as "smartwhitestrength"
    int32_t dnRefocus;
    char sdkversion[32];    // read only
    int32_t structuretype;  // read only
    int32_t keepCorrectAspectRatio;
};
static_assert(sizeof(image_block_b) == 304);
static_assert(offsetof(image_block_b, imagerotation) == 48);
static_assert(offsetof(image_block_b, saveCorridor) == 52);
static_assert(offsetof(image_block_b, smartIRType) == 60);
static_assert(offsetof(image_block_b, lencorrect) == 76);
static_assert(offsetof(image_block_b, smartIrMath) == 80);
static_assert(offsetof(image_block_b, chipninterface) == 88);
static_assert(offsetof(image_block_b, nearSmartirValue) == 152);
static_assert(offsetof(image_block_b, lenCorrectType) == 164);
static_assert(offsetof(image_block_b, fovadjust) == 168);
static_assert(offsetof(image_block_b, sensortype) == 172);
static_assert(offsetof(image_block_b, productmodel) == 188);
static_assert(offsetof(image_block_b, softversion) == 220);
static_assert(offsetof(image_block_b, smokeddomecover) == 252);
static_assert(offsetof(image_block_b, whiteLedLevel) == 256);
static_assert(offsetof(image_block_b, dnRefocus) == 260);
static_assert(offsetof(image_block_b, sdkversion) == 264);
static_assert(offsetof(image_block_b, structuretype) == 296);
static_assert(offsetof(image_block_b, keepCorrectAspectRatio) == 300);

// Request 3224 and reply 8223 alike.
struct image_b_message {
    int32_t channel;
    image_block_b block;
};
static_assert(sizeof(image_b_message) == 308);
static_assert(offsetof(image_b_message, block) == 4);

// The camera's answer to 3225: the request's names and the value.
struct camera_param_reply {
    int32_t channel;
    int32_t unread;
    char page[64];
    char web_page[64];
    char key[128];
    char value[128];
};
static_assert(sizeof(camera_param_reply) == 392);
static_assert(offsetof(camera_param_reply, page) == 8);
static_assert(offsetof(camera_param_reply, web_page) == 72);
static_assert(offsetof(camera_param_reply, key) == 136);
static_assert(offsetof(camera_param_reply, value) == 264);

// One of the seven image profiles, each active in a daily time window.
inline constexpr int IMAGE_PROFILES = 7;
struct image_profile {
    int32_t marker;  // requests: 1 when the request sets this profile; not read in replies
    int32_t enable;
    int32_t startHour;
    int32_t startMinute;
    int32_t endHour;
    int32_t endMinute;
    int32_t exposureLevel;
    int32_t minShutter;
    int32_t maxShutter;
    int32_t gainLevel;
    int32_t irCutLatency;
    int32_t irCutState;
    int32_t irLedState;
    int32_t colorMode;
};
static_assert(sizeof(image_profile) == 56);
static_assert(offsetof(image_profile, enable) == 4);
static_assert(offsetof(image_profile, minShutter) == 28);
static_assert(offsetof(image_profile, maxShutter) == 32);
static_assert(offsetof(image_profile, colorMode) == 52);

struct image_profiles_reply {
    image_profile profiles[IMAGE_PROFILES];
};
static_assert(sizeof(image_profiles_reply) == 392);

struct image_profiles_request {
    int32_t channel;
    image_profile profiles[IMAGE_PROFILES];
};
static_assert(sizeof(image_profiles_request) == 396);
static_assert(offsetof(image_profiles_request, profiles[1]) == 60);

// Sixteen rectangular image areas.
inline constexpr int IMAGE_AREAS = 16;
struct image_area {
    int32_t enable;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(image_area) == 20);

struct image_areas_reply {
    int32_t unread1;
    int32_t enable;
    int32_t unread2;
    char sdkversion[32];
    image_area areas[IMAGE_AREAS];
};
static_assert(sizeof(image_areas_reply) == 364);
static_assert(offsetof(image_areas_reply, enable) == 4);
static_assert(offsetof(image_areas_reply, sdkversion) == 12);
static_assert(offsetof(image_areas_reply, areas) == 44);

// The areas for the listed channels: ids from slot 0 without gaps, the
// other slots 0, and how many are listed.
struct image_areas_request {
    int32_t channels[MAX_CHANNELS];
    int32_t enable;
    int32_t count;
    image_area areas[IMAGE_AREAS];
};
static_assert(sizeof(image_areas_request) == 584);
static_assert(offsetof(image_areas_request, enable) == 256);
static_assert(offsetof(image_areas_request, count) == 260);
static_assert(offsetof(image_areas_request, areas) == 264);

// A command on one area of a channel; its meaning is the camera's.
struct image_area_command {
    int32_t chan_id;
    int32_t area_id;  // 0 to 16
};
static_assert(sizeof(image_area_command) == 8);

// The camera's own weekly schedules: two of the weekly schedule's shape
// (A and C), and an exposure schedule whose spans carry an exposure time
// and a gain.  Days 0 to 6 are shown, and a write fills spans 0 to 9 of
// those days.
inline constexpr int CAMERA_WEEK_SHOWN_DAYS = 7;
inline constexpr int CAMERA_WEEK_WRITTEN_SPANS = 10;

struct camera_schedule_reply {
    int32_t channel;
    weekly_schedule week;
};
static_assert(sizeof(camera_schedule_reply) == 26180);
static_assert(offsetof(camera_schedule_reply, week) == 4);

struct exposure_span {
    schedule_span span;
    int32_t exposure_time;
    int32_t gain_level;
};
static_assert(sizeof(exposure_span) == 76);
static_assert(offsetof(exposure_span, exposure_time) == 68);
static_assert(offsetof(exposure_span, gain_level) == 72);

struct exposure_day {
    exposure_span spans[SCHEDULE_SPANS];
};
static_assert(sizeof(exposure_day) == 3648);

struct exposure_week {
    exposure_day days[SCHEDULE_DAYS];
};
static_assert(sizeof(exposure_week) == 29184);

struct exposure_schedule_reply {
    int32_t channel;
    exposure_week week;
};
static_assert(sizeof(exposure_schedule_reply) == 29188);
static_assert(offsetof(exposure_schedule_reply, week.days[1]) == 4 + 3648);

// A schedule for the listed channels: ids from slot 0, -1 in every slot
// past the list.  The message carries only the first CAMERA_SCHEDULE_SENT
// (or EXPOSURE_SCHEDULE_SENT) bytes: as long as the reply, which leaves
// out the end of the last day, never filled.
struct camera_schedule_request {
    int32_t channels[MAX_CHANNELS];
    weekly_schedule week;
};
static_assert(offsetof(camera_schedule_request, week) == 256);
inline constexpr int32_t CAMERA_SCHEDULE_SENT = sizeof(camera_schedule_reply);
static_assert(offsetof(camera_schedule_request, week.days[CAMERA_WEEK_SHOWN_DAYS]) <= CAMERA_SCHEDULE_SENT);
static_assert(sizeof(camera_schedule_request) >= CAMERA_SCHEDULE_SENT);

struct exposure_schedule_request {
    int32_t channels[MAX_CHANNELS];
    exposure_week week;
};
static_assert(offsetof(exposure_schedule_request, week) == 256);
inline constexpr int32_t EXPOSURE_SCHEDULE_SENT = sizeof(exposure_schedule_reply);
static_assert(offsetof(exposure_schedule_request, week.days[CAMERA_WEEK_SHOWN_DAYS]) <= EXPOSURE_SCHEDULE_SENT);
static_assert(sizeof(exposure_schedule_request) >= EXPOSURE_SCHEDULE_SENT);

// The camera's own motion detection (reply 8358).  The schedule's days
// count as set only when their whole-day field is 1.
inline constexpr size_t CAMERA_MOTION_MASK_TEXT = 300;
struct camera_motion_settings {
    int32_t chnid;
    int32_t enable;
    int32_t sensitivity;
    int32_t minsize;
    int32_t mintime;
    int32_t adaptability;
    char map_mask[CAMERA_MOTION_MASK_TEXT];
    weekly_schedule effective;
};
static_assert(sizeof(camera_motion_settings) == 26500);
static_assert(offsetof(camera_motion_settings, adaptability) == 20);
static_assert(offsetof(camera_motion_settings, map_mask) == 24);
static_assert(offsetof(camera_motion_settings, effective) == 324);

// The same settings for the channels of a mask (message 3366).
struct camera_motion_request {
    channel_mask_msg channels;
    camera_motion_settings settings;
    int32_t zero;
};
static_assert(sizeof(camera_motion_request) == 26512);
static_assert(offsetof(camera_motion_request, settings) == 8);
static_assert(offsetof(camera_motion_request, settings.map_mask) == 32);
static_assert(offsetof(camera_motion_request, settings.effective) == 332);
static_assert(offsetof(camera_motion_request, zero) == 26508);

// The camera's tracking of moving objects (reply 8294, request 3295).
struct auto_tracking {
    int32_t chnid;
    int32_t enable;
    int32_t show;
    int32_t sensitivity;
    int32_t time;
    int32_t manual_tracking;
    weekly_schedule schedule;
};
static_assert(sizeof(auto_tracking) == 26200);
static_assert(offsetof(auto_tracking, manual_tracking) == 20);
static_assert(offsetof(auto_tracking, schedule) == 24);

// A question about the camera's events (message 3360); its meaning and the
// text that answers it are the daemon's.
struct camera_event_query {
    int32_t chnid;
    int32_t mainType;
    int32_t subType;
    char time[64];  // at most 63 characters
};
static_assert(sizeof(camera_event_query) == 76);
static_assert(offsetof(camera_event_query, subType) == 8);
static_assert(offsetof(camera_event_query, time) == 12);
