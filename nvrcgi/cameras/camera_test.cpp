// Connection tests: can the recorder reach and log in to a camera before it
// is added?  The daemon tries and answers a result code.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "camera_body.h"
#include "cameras.h"
#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "wire/cameras.h"

namespace {

enum { LOWEST_WIDE_PORT = 80 };

constexpr key_rule TEST_BODY[] = {
    {"ipAddr", key_check::NOT_EMPTY},
    {"managePort", key_check::RANGE, 0, INT32_MAX},
    {"camProtocol", key_check::RANGE, 0, LAST_CAMERA_PROTOCOL},
};

// 0 with the request filled from a body that passes the checks, else -1.
int fill_test_request(const char *arg, camera_test_request *req)
{
    json_ptr body = parse_checked_body(arg, TEST_BODY);
    if (!body)
        return -1;
    take_text(req->ipAddr, body.get(), "ipAddr");
    req->managePort = json_int_or_zero(body.get(), "managePort");
    take_text(req->userName, body.get(), "userName");
    take_text(req->password, body.get(), "password");
    req->camProtocol = json_int_or_zero(body.get(), "camProtocol");
    return 0;
}

void ask_daemon(int32_t msg_id, const void *request, int32_t length)
{
    cgi_send_msg(cameras_reply, msg_id, length, request, 0);
    cgi_msg_done();
    if (reply_received == 0)
        cgi_error(0);
}

} // namespace

void on_camera_test(const char *arg)
{
    camera_test_request req{};
    if (fill_test_request(arg, &req) == 0)
        ask_daemon(MSG_CAMERA_TEST, &req, sizeof req);
}

void on_camera_test_wide(const char *arg)
{
    camera_test_request_wide req{};
    if (fill_test_request(arg, &req.test))
        return;
    req.test.managePort = std::max<int32_t>(req.test.managePort, LOWEST_WIDE_PORT);
    ask_daemon(MSG_CAMERA_TEST_WIDE, &req, sizeof req);
}

// Replies 8202 and 8227: success raises the flag to 2, any refusal to 1.
void print_camera_test(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(0);
        return;
    }
    int32_t result;
    std::memcpy(&result, payload, sizeof result);
    switch (result) {
    case CAMERA_TEST_OK:
    case CAMERA_TEST_OK_TOO:
        cgi_output(0, "OK");
        reply_received = 2;
        return;
    case CAMERA_TEST_NETWORK_ERROR:
        cgi_output(0, "NETWORKERROR");
        break;
    case CAMERA_TEST_USER_ERROR:
        cgi_output(0, "USERERROR");
        break;
    case CAMERA_TEST_BANDWIDTH_ERROR:
        cgi_output(0, "BANDWIDTHERROR");
        break;
    default:
        cgi_output(0, "UNKOWNERROR");
        break;
    }
    reply_received = 1;
}
