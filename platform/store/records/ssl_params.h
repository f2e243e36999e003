// The subject of the HTTPS certificate and of the certificate request: table
// "ssl_params", one row per kind (SSL_PARAMS_CERTIFICATE, SSL_PARAMS_REQUEST).
// The core daemon fills them when it makes or installs a certificate; a
// delete blanks the certificate's.  The files themselves are in
// "/mnt/nand/ssl" (docs/certificates.md).
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int32_t SSL_PARAMS_CERTIFICATE = 0;
inline constexpr int32_t SSL_PARAMS_REQUEST = 2;

struct ssl_params_record {
    int32_t kind;
    char country[3];
    char common_name[64];
    char email[64];
    char dates[64]; // "<not before> - <not after>", certificates only
    char province[64];
    char region[64];
    char organization[64];
    char company[64];
};
static_assert(sizeof(ssl_params_record) == 456);
static_assert(offsetof(ssl_params_record, country) == 4);
static_assert(offsetof(ssl_params_record, common_name) == 7);
static_assert(offsetof(ssl_params_record, email) == 71);
static_assert(offsetof(ssl_params_record, dates) == 135);
static_assert(offsetof(ssl_params_record, company) == 391);

inline constexpr Field ssl_params_fields[] = {
    STORE_FIELD(ssl_params_record, kind),     STORE_FIELD(ssl_params_record, country),
    STORE_FIELD(ssl_params_record, common_name), STORE_FIELD(ssl_params_record, email),
    STORE_FIELD(ssl_params_record, dates),    STORE_FIELD(ssl_params_record, province),
    STORE_FIELD(ssl_params_record, region),   STORE_FIELD(ssl_params_record, organization),
    STORE_FIELD(ssl_params_record, company),
};
inline constexpr RecordLayout ssl_params_layout{sizeof(ssl_params_record), ssl_params_fields};
inline constexpr RecordKind ssl_params_kind{"ssl_params", &ssl_params_layout, "kind", 3};
NVR_STORE_RECORD_CALLS(ssl_params, ssl_params_list, ssl_params_record, ssl_params_kind)
