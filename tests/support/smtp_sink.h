// A real SMTP peer for tests: scripts/smtp_sink.py (aiosmtpd under the
// system's python3) on a free loopback port, keeping every mail it accepts.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "harness.h"

namespace testing_nvr {

struct ReceivedMail {
    std::string mail_from;
    std::vector<std::string> rcpt_tos;
    std::string data;          // the message as sent, headers first
    std::string auth_login;    // empty when the client did not authenticate
    std::string auth_password;
};

class SmtpSink {
public:
    explicit SmtpSink(const TempRoot &root);
    // Stops the server if it still runs.
    ~SmtpSink();
    SmtpSink(const SmtpSink &) = delete;
    SmtpSink &operator=(const SmtpSink &) = delete;

    bool ready() const { return port_ > 0; }
    int port() const { return port_; }
    void stop();
    // The mails accepted so far.
    std::vector<ReceivedMail> mails() const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string log_path_;
    std::string out_path_;
};

} // namespace testing_nvr
