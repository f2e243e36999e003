// Shared by the store tests: a device root for the whole test binary (the
// root is read once per process) and a fresh store for every test; and
// "probe", a small multi-channel kind described through the public mechanism.
#pragma once

#include "harness.h"
#include "params.h"
#include "paths.h"
#include "records/user.h"
#include "store.h"
#include "text.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

struct probe_span {
    char start[8];
    int32_t action;
};
inline constexpr Field probe_span_fields[] = {
    STORE_FIELD(probe_span, start),
    STORE_FIELD(probe_span, action),
};
inline constexpr RecordLayout probe_span_layout{sizeof(probe_span), probe_span_fields};

// One field of every kind; slot_no is kept by copies.
struct probe_record {
    int32_t id;
    int32_t level;
    uint32_t mask;
    char label[8];
    int32_t counts[3];
    char pair[2][5];
    probe_span spans[2];
    int32_t slot_no;
};
inline constexpr Field probe_fields[] = {
    STORE_FIELD(probe_record, id),
    STORE_FIELD(probe_record, level),
    STORE_FIELD(probe_record, mask),
    STORE_FIELD(probe_record, label),
    STORE_FIELD(probe_record, counts),
    STORE_FIELD(probe_record, pair),
    STORE_FIELD(probe_record, spans, 0, &probe_span_layout),
    STORE_FIELD(probe_record, slot_no, FIELD_PER_CHANNEL),
};
inline constexpr RecordLayout probe_layout{sizeof(probe_record), probe_fields};
inline constexpr int PROBE_SLOTS = 16;
inline constexpr RecordKind probe_kind{"probe", &probe_layout, "id", PROBE_SLOTS};
NVR_STORE_RECORD_CALLS(probe, probes, probe_record, probe_kind)

class StoreTest : public ::testing::Test {
protected:
    static const testing_nvr::TempRoot &root() { return testing_nvr::process_root(); }

    void SetUp() override
    {
        const std::string &path = root().path();  // sets NVR_ROOT before the first device_root()
        ASSERT_EQ(device_root(), path);
        fresh_store();
    }

    // Forgets every connection and removes the databases with their folders.
    static void fresh_store()
    {
        store_close_all();
        std::filesystem::remove_all(root().at("/mnt"));
    }

    // The first column of the first row of a query, read straight from the file.
    static std::string query(const char *sql)
    {
        sqlite3 *db = nullptr;
        std::string result = "(no row)";
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_open(root().at(PATH_CONFIG_DB).c_str(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char *text = sqlite3_column_text(statement, 0);
            result = text ? reinterpret_cast<const char *>(text) : "(null)";
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return result;
    }
};
