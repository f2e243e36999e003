// Camera channels: one record per channel 0 to 63 of table "camera".  The
// channel name is not here: it is the name of the channel's OSD record.
#pragma once

#include "channels.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

struct camera_record {
    int32_t id;                 // channel
    int32_t deleted;            // 1 once the channel was deleted; kept otherwise
    int32_t enable;             // 1: the channel is in use
    int32_t other1[4];          // the daemon's; kept by every change
    char userName[64];          // camera login
    char password[64];
    char ipAddr[64];
    int32_t mainRtspPort;       // plain RTSP cameras: where the streams are
    char mainSourcePath[256];
    int32_t subRtspEnable;
    int32_t subRtspPort;
    char subSourcePath[256];
    int32_t managePort;
    int32_t camProtocol;        // 0 ONVIF, 1 RTSP, 2 the maker's own; 3 to 6 stored as given
    int32_t transmitProtocol;   // 0 UDP, 1 TCP
    int32_t other2;
    int32_t recordStream;       // which stream is recorded; survives a delete
    int32_t syncTime;           // 0 or 1
    int32_t other3;
    char mainRtspUrl[256];
    char subRtspUrl[256];
    int32_t poechannel;         // PoE port the camera hangs on
    char mac_addr[32];
    int32_t physicalport;
    int32_t cameraAnr;          // automatic network replenishment
    int32_t further[16];        // the daemon's; kept by every change
};
static_assert(sizeof(camera_record) == 1392);
static_assert(offsetof(camera_record, id) == 0);
static_assert(offsetof(camera_record, deleted) == 4);
static_assert(offsetof(camera_record, enable) == 8);
static_assert(offsetof(camera_record, other1) == 12);
static_assert(offsetof(camera_record, userName) == 28);
static_assert(offsetof(camera_record, password) == 92);
static_assert(offsetof(camera_record, ipAddr) == 156);
static_assert(offsetof(camera_record, mainRtspPort) == 220);
static_assert(offsetof(camera_record, mainSourcePath) == 224);
static_assert(offsetof(camera_record, subRtspEnable) == 480);
static_assert(offsetof(camera_record, subRtspPort) == 484);
static_assert(offsetof(camera_record, subSourcePath) == 488);
static_assert(offsetof(camera_record, managePort) == 744);
static_assert(offsetof(camera_record, camProtocol) == 748);
static_assert(offsetof(camera_record, transmitProtocol) == 752);
static_assert(offsetof(camera_record, other2) == 756);
static_assert(offsetof(camera_record, recordStream) == 760);
static_assert(offsetof(camera_record, syncTime) == 764);
static_assert(offsetof(camera_record, other3) == 768);
static_assert(offsetof(camera_record, mainRtspUrl) == 772);
static_assert(offsetof(camera_record, subRtspUrl) == 1028);
static_assert(offsetof(camera_record, poechannel) == 1284);
static_assert(offsetof(camera_record, mac_addr) == 1288);
static_assert(offsetof(camera_record, physicalport) == 1320);
static_assert(offsetof(camera_record, cameraAnr) == 1324);
static_assert(offsetof(camera_record, further) == 1328);

// Every byte is described, so that the fields this system does not use
// survive a read-change-write.
inline constexpr Field camera_fields[] = {
    STORE_FIELD(camera_record, id),
    STORE_FIELD(camera_record, deleted),
    STORE_FIELD(camera_record, enable),
    STORE_FIELD(camera_record, other1),
    STORE_FIELD(camera_record, userName),
    STORE_FIELD(camera_record, password, FIELD_SECRET),
    STORE_FIELD(camera_record, ipAddr),
    STORE_FIELD(camera_record, mainRtspPort),
    STORE_FIELD(camera_record, mainSourcePath),
    STORE_FIELD(camera_record, subRtspEnable),
    STORE_FIELD(camera_record, subRtspPort),
    STORE_FIELD(camera_record, subSourcePath),
    STORE_FIELD(camera_record, managePort),
    STORE_FIELD(camera_record, camProtocol),
    STORE_FIELD(camera_record, transmitProtocol),
    STORE_FIELD(camera_record, other2),
    STORE_COLUMN(camera_record, recordStream, "record_stream"), // set by column for many channels at once
    STORE_FIELD(camera_record, syncTime),
    STORE_FIELD(camera_record, other3),
    STORE_FIELD(camera_record, mainRtspUrl),
    STORE_FIELD(camera_record, subRtspUrl),
    STORE_FIELD(camera_record, poechannel),
    STORE_FIELD(camera_record, mac_addr),
    STORE_FIELD(camera_record, physicalport),
    STORE_COLUMN(camera_record, cameraAnr, "anr"),
    STORE_FIELD(camera_record, further),
};
inline constexpr RecordLayout camera_layout{sizeof(camera_record), camera_fields};
inline constexpr RecordKind camera_kind{"camera", &camera_layout, "id", MAX_CHANNELS};

// read_camera(path, channel, out), write_camera(path, record) (channel from
// record->id), read_cameras, write_cameras, copy_cameras.
NVR_STORE_RECORD_CALLS(camera, cameras, camera_record, camera_kind)
