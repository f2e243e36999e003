// A plain SMTP client for recorder mode's test mail: one mail, one
// connection, AUTH PLAIN or LOGIN when a user name is given.  No TLS.
#pragma once

#include <string>
#include <vector>

struct mail_address {
    std::string addr;
    std::string name; // may be empty
};

struct smtp_mail {
    std::string server; // host name or address
    int port = 25;
    std::string user;     // empty: no AUTH
    std::string password;
    std::string helo_name; // the name the client greets with
    mail_address from;
    std::vector<mail_address> to;
    std::string subject;
    std::string body; // lines separated by "\n"
};

// 0 once the server accepted the mail's data, -1 for anything else (no
// connection, a refusal at any step, a reply that does not come within
// the time limit, a header text holding CR or LF).
int smtp_send(const smtp_mail &mail);
