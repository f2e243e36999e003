// The SNMP agent's settings: the one row of table "snmp".  The core daemon
// runs the agent on the UDP port.  The two communities (the v1/v2c
// passwords) and the four v3 passwords are secrets that no answer shows.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

struct snmp_record {
    int32_t v1_enable;
    int32_t v2c_enable;
    char write_community[64]; // secret
    char read_community[64];  // secret
    int32_t v3_enable;
    char read_security_name[64];
    int32_t read_level_security;
    int32_t read_auth_algorithm;
    char read_auth_password[64]; // secret
    int32_t read_pri_algorithm;
    char read_pri_password[64]; // secret
    char write_security_name[64];
    int32_t write_level_security;
    int32_t write_auth_algorithm;
    char write_auth_password[64]; // secret
    int32_t write_pri_algorithm;
    char write_pri_password[64]; // secret
    int32_t port;
};
static_assert(sizeof(snmp_record) == 552);
static_assert(offsetof(snmp_record, write_community) == 8);
static_assert(offsetof(snmp_record, v3_enable) == 136);
static_assert(offsetof(snmp_record, read_auth_password) == 212);
static_assert(offsetof(snmp_record, write_security_name) == 344);
static_assert(offsetof(snmp_record, write_pri_password) == 484);
static_assert(offsetof(snmp_record, port) == 548);

inline constexpr Field snmp_fields[] = {
    STORE_FIELD(snmp_record, v1_enable),
    STORE_FIELD(snmp_record, v2c_enable),
    STORE_FIELD(snmp_record, write_community),
    STORE_FIELD(snmp_record, read_community),
    STORE_FIELD(snmp_record, v3_enable),
    STORE_FIELD(snmp_record, read_security_name),
    STORE_FIELD(snmp_record, read_level_security),
    STORE_FIELD(snmp_record, read_auth_algorithm),
    STORE_FIELD(snmp_record, read_auth_password),
    STORE_FIELD(snmp_record, read_pri_algorithm),
    STORE_FIELD(snmp_record, read_pri_password),
    STORE_FIELD(snmp_record, write_security_name),
    STORE_FIELD(snmp_record, write_level_security),
    STORE_FIELD(snmp_record, write_auth_algorithm),
    STORE_FIELD(snmp_record, write_auth_password),
    STORE_FIELD(snmp_record, write_pri_algorithm),
    STORE_FIELD(snmp_record, write_pri_password),
    STORE_FIELD(snmp_record, port),
};
inline constexpr RecordLayout snmp_layout{sizeof(snmp_record), snmp_fields};
inline constexpr RecordKind snmp_kind{"snmp", &snmp_layout, "id", 1};
NVR_STORE_SINGLE_CALLS(snmp, snmp_record, snmp_kind)
