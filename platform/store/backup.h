// Configuration backups: one file that holds a consistent copy of the
// settings database, and its restore (docs/backup.md).
//
// The file is a fixed header followed by the payload, an SQLite database
// image.  Passwords of other systems (FIELD_SECRET fields) are blank in it;
// user passwords are in it only as their salted hashes.  A restore proves
// the whole file before it touches the live store, then replaces the live
// contents in one transaction, keeping the device's own value of every
// blanked secret and the device's own identity records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline constexpr char BACKUP_MAGIC[8] = {'N', 'V', 'R', 'C', 'O', 'N', 'F', '\n'};
inline constexpr uint32_t BACKUP_VERSION = 1;
// Backups larger than this are refused unread (a settings database is a few
// hundred kilobytes at most).
inline constexpr uint64_t BACKUP_MAX_BYTES = 16u << 20;

// All integers little-endian.
struct backup_header {
    char magic[8];              // BACKUP_MAGIC
    uint32_t version;           // BACKUP_VERSION
    uint32_t header_size;       // sizeof(backup_header)
    uint64_t payload_length;    // bytes after the header; 0: a device with no database
    uint8_t schema[32];         // SHA-256 of the record descriptions (backup_schema_fingerprint)
    uint8_t payload_sha256[32]; // SHA-256 of the payload
};
static_assert(sizeof(backup_header) == 88);
static_assert(offsetof(backup_header, version) == 8);
static_assert(offsetof(backup_header, header_size) == 12);
static_assert(offsetof(backup_header, payload_length) == 16);
static_assert(offsetof(backup_header, schema) == 24);
static_assert(offsetof(backup_header, payload_sha256) == 56);

// Whether data begins with the backup magic.
inline bool backup_has_magic(const void *data, size_t size)
{
    return size >= sizeof BACKUP_MAGIC && std::memcmp(data, BACKUP_MAGIC, sizeof BACKUP_MAGIC) == 0;
}

// SHA-256 of the descriptions of every record kind of the database at path:
// tables, keys, slots and fields.  Backups restore only onto a build whose
// descriptions give the same fingerprint.
void backup_schema_fingerprint(std::string_view path, uint8_t out[32]);

// Writes a backup of the database at path (device path) as a new file in
// the folder (device path, made when missing, its earlier backups removed)
// with mode 0600, and sets *file to its device path.  0 or -1.
int backup_export(std::string_view path, std::string_view folder, std::string *file);

// Restores the backup file (device path) into the database at path.  0, or
// -1 with the store untouched: a file larger than BACKUP_MAX_BYTES, a bad
// header or hash, an unknown version, another schema, a payload that fails
// SQLite's integrity check or whose records do not read, or one without an
// enabled administrator.
int backup_import(std::string_view path, std::string_view file);
