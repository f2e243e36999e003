// The PTZ settings the recorder keeps per channel 0 to 63: the serial
// (RS-485) port that drives an analogue-style PTZ head, the default pan,
// tilt, zoom and focus speeds, and eight tours of up to 48 preset points.
#pragma once

#include "channels.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

// The serial port of a channel's PTZ head, as the core daemon runs it.
struct ptz_port_record {
    int32_t camId;       // channel
    int32_t baudRate;
    int32_t dataBits;
    int32_t stopBits;
    int32_t parityType;
    int32_t protocol;    // the daemon's PTZ protocol number
    int32_t address;     // the head's address on the bus
    int32_t reserved;    // always 0; not stored
    int32_t connectType;
};
static_assert(sizeof(ptz_port_record) == 36);
static_assert(offsetof(ptz_port_record, camId) == 0);
static_assert(offsetof(ptz_port_record, baudRate) == 4);
static_assert(offsetof(ptz_port_record, dataBits) == 8);
static_assert(offsetof(ptz_port_record, stopBits) == 12);
static_assert(offsetof(ptz_port_record, parityType) == 16);
static_assert(offsetof(ptz_port_record, protocol) == 20);
static_assert(offsetof(ptz_port_record, address) == 24);
static_assert(offsetof(ptz_port_record, reserved) == 28);
static_assert(offsetof(ptz_port_record, connectType) == 32);

inline constexpr Field ptz_port_fields[] = {
    STORE_FIELD(ptz_port_record, camId),      STORE_FIELD(ptz_port_record, baudRate),
    STORE_FIELD(ptz_port_record, dataBits),   STORE_FIELD(ptz_port_record, stopBits),
    STORE_FIELD(ptz_port_record, parityType), STORE_FIELD(ptz_port_record, protocol),
    STORE_FIELD(ptz_port_record, address),    STORE_FIELD(ptz_port_record, connectType),
};
inline constexpr RecordLayout ptz_port_layout{sizeof(ptz_port_record), ptz_port_fields};
inline constexpr RecordKind ptz_port_kind{"ptz_port", &ptz_port_layout, "camId", MAX_CHANNELS};

// read_ptz_port(path, channel, out), write_ptz_port(path, record) (channel
// from record->camId), and the plural calls.
NVR_STORE_RECORD_CALLS(ptz_port, ptz_ports, ptz_port_record, ptz_port_kind)

// The speeds PTZ control of the channel starts from.
struct ptz_speed_record {
    int32_t camId; // channel
    int32_t pan_speed;
    int32_t tilt_speed;
    int32_t zoom_speed;
    int32_t foucs_speed; // spelled as the pages spell the key
};
static_assert(sizeof(ptz_speed_record) == 20);
static_assert(offsetof(ptz_speed_record, pan_speed) == 4);
static_assert(offsetof(ptz_speed_record, tilt_speed) == 8);
static_assert(offsetof(ptz_speed_record, zoom_speed) == 12);
static_assert(offsetof(ptz_speed_record, foucs_speed) == 16);

inline constexpr Field ptz_speed_fields[] = {
    STORE_FIELD(ptz_speed_record, camId),      STORE_FIELD(ptz_speed_record, pan_speed),
    STORE_FIELD(ptz_speed_record, tilt_speed), STORE_FIELD(ptz_speed_record, zoom_speed),
    STORE_FIELD(ptz_speed_record, foucs_speed),
};
inline constexpr RecordLayout ptz_speed_layout{sizeof(ptz_speed_record), ptz_speed_fields};
inline constexpr RecordKind ptz_speed_kind{"ptz_speed", &ptz_speed_layout, "camId", MAX_CHANNELS};

// read_ptz_speed(path, channel, out), write_ptz_speed(path, record), ...
NVR_STORE_RECORD_CALLS(ptz_speed, ptz_speeds, ptz_speed_record, ptz_speed_kind)

// Tours: the pages number them 1 to PTZ_TOURS; tour n is stored at n - 1.
inline constexpr int PTZ_TOURS = 8;
inline constexpr int PTZ_TOUR_POINTS = 48;

// One stop of a tour.  The store, and the tour notice to the daemon, keep a
// point's three values together (the preset list and the tour upload keep
// them column by column instead, wire/ptz.h).
struct ptz_tour_point {
    int32_t preset_id; // 0: an empty point
    int32_t dwell_time;
    int32_t speed;
};
static_assert(sizeof(ptz_tour_point) == 12);
static_assert(offsetof(ptz_tour_point, dwell_time) == 4);
static_assert(offsetof(ptz_tour_point, speed) == 8);

struct ptz_tour_path {
    ptz_tour_point points[PTZ_TOUR_POINTS];
};
static_assert(sizeof(ptz_tour_path) == 576);

// The eight tours of a channel, tour t at 576 * t.
struct ptz_tour_store {
    ptz_tour_path tours[PTZ_TOURS];
};
static_assert(sizeof(ptz_tour_store) == 4608);
static_assert(offsetof(ptz_tour_store, tours[1]) == 576);

inline constexpr Field ptz_tour_point_fields[] = {
    STORE_FIELD(ptz_tour_point, preset_id),
    STORE_FIELD(ptz_tour_point, dwell_time),
    STORE_FIELD(ptz_tour_point, speed),
};
inline constexpr RecordLayout ptz_tour_point_layout{sizeof(ptz_tour_point), ptz_tour_point_fields};
inline constexpr Field ptz_tour_path_fields[] = {
    STORE_FIELD(ptz_tour_path, points, 0, &ptz_tour_point_layout),
};
inline constexpr RecordLayout ptz_tour_path_layout{sizeof(ptz_tour_path), ptz_tour_path_fields};
inline constexpr Field ptz_tour_store_fields[] = {
    STORE_FIELD(ptz_tour_store, tours, 0, &ptz_tour_path_layout),
};
inline constexpr RecordLayout ptz_tour_store_layout{sizeof(ptz_tour_store), ptz_tour_store_fields};

// Keyed by channel; the record holds no key.  A row is several kilobytes
// of JSON, stored only for a channel whose tours differ from empty ones.
inline constexpr RecordKind ptz_tour_kind{"ptz_tour", &ptz_tour_store_layout, "id", MAX_CHANNELS};
static_assert(store_kind_valid(ptz_tour_kind) && store_key_index(ptz_tour_kind) < 0);

inline int read_ptz_tour(std::string_view path, int channel, ptz_tour_store *out)
{
    return store_read(path, ptz_tour_kind, channel, out);
}

inline int write_ptz_tour(std::string_view path, int channel, const ptz_tour_store *tours)
{
    return store_write(path, ptz_tour_kind, channel, tours);
}
