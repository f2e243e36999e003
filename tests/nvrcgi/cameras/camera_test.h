// Shared by the camera endpoint tests: one device root per test process
// with a fresh store and the factory files for every test, requests through
// the built nvrcgi, marker-filled records, and the messages coresim logged.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "module_test.h"
#include "factory_files.h"
#include "log_detail.h"
#include "oplog.h"
#include "paths.h"
#include "records/camera.h"
#include "records/osd.h"
#include "records/privacy_mask.h"
#include "store.h"
#include "text.h"

namespace camera_testing {

using namespace testing_nvr;

class CameraTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        ASSERT_TRUE(install_factory_defaults(root())); // the PoE password
    }
};

// Every described field of a record set to a value of its own: integers
// base + offset (+ element), texts "m<offset>", doubles base + offset + 0.25.
void fill_markers(const RecordLayout &layout, void *record, int32_t base);

// The described fields in which two records differ ("" when none).  Texts
// compare up to their NUL, as the store keeps them.
std::string differing_fields(const RecordLayout &layout, const void *want, const void *got);

template <class Record>
Record marked(const RecordLayout &layout, int32_t base)
{
    Record r{};
    fill_markers(layout, &r, base);
    return r;
}

// A JSON object text with one key set to a JSON value, or removed (value nullptr).
std::string json_with(const std::string &object, const char *key, const char *value);

// The store's per-channel records, byte for byte, to see that nothing changed.
std::string snapshot_channels();

// The channel's camera, OSD and privacy-mask records set to markers.
void store_marked_channel(int32_t channel);

// The log once it holds count messages, in the order they were sent: each
// message has a connection of its own, and coresim numbers connections in
// the order they came, while its threads may log them in another.
std::vector<LoggedMessage> sent_messages(const CoreSim &sim, size_t count);

std::vector<int32_t> payload_words(const LoggedMessage &m);
op_log_record payload_op_log(const LoggedMessage &m);

// The ids of a message log, in order.
std::vector<uint32_t> message_ids(const std::vector<LoggedMessage> &log);

} // namespace camera_testing
