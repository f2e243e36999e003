// The camera channel messages exchanged with the core daemon: notices,
// questions and their replies, settings handed through to the camera, and
// the camera detail of operation-log records.  All are little-endian fixed
// layouts, zeroed before filling.
#pragma once

#include <cstddef>
#include <cstdint>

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
    REPLY_CAMERA_PARAM = 8226,     // not read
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
// (message 3226).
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
