/*
 * Sends one mail over plain SMTP. smtp_send checks the input, opens a session, then runs the
 * greeting, EHLO, optional AUTH, MAIL FROM, one RCPT TO per recipient, DATA and QUIT in that
 * order, and returns -1 at the first unexpected reply code. session owns the socket and a receive
 * buffer, and reply() takes whole CRLF lines from that buffer, so bytes that arrive after a
 * reply's last line stay there for the next reply. authenticate picks PLAIN before LOGIN from the
 * EHLO text that command collected, and message_text builds the block sent after DATA.
 */
#include "smtp_client.h"

#include <cstring>
#include <ctime>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "unique_fd.h"

namespace {

// No single step may keep the answer waiting longer than this (Linux
// applies the send limit to connect as well).
constexpr int STEP_SECONDS = 15;

// Standard base64 with '=' padding: each three input bytes form a 24-bit group that is read out as
// four 6-bit digits. For example, "Ma" gives the group 0x4D6100, which encodes as "TWE=".
std::string base64(std::string_view data)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        uint32_t group = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size())
            group |= static_cast<unsigned char>(data[i + 1]) << 8;
        if (i + 2 < data.size())
            group |= static_cast<unsigned char>(data[i + 2]);
        out += digits[(group >> 18) & 63];
        out += digits[(group >> 12) & 63];
        // When the last group holds only one or two input bytes, the digits those bytes never
        // reached become '=' padding.
        out += i + 1 < data.size() ? digits[(group >> 6) & 63] : '=';
        out += i + 2 < data.size() ? digits[group & 63] : '=';
    }
    return out;
}

class session {
public:
    // The hints leave the family open, so getaddrinfo may return both IPv4 and IPv6 addresses, and
    // each is tried in turn. The method returns false when the name does not resolve or when no
    // address connects.
    bool open(const std::string &server, int port)
    {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (getaddrinfo(server.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
            return false;
        const timeval limit{STEP_SECONDS, 0};
        // The !fd_ condition ends the loop at the first address that connects.
        for (addrinfo *a = found; a && !fd_; a = a->ai_next) {
            unique_fd fd(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
            if (!fd)
                continue;
            // Both limits are set before connect, so a server that does not answer cannot hold any
            // single step past STEP_SECONDS.
            setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            if (connect(fd.get(), a->ai_addr, a->ai_addrlen) == 0)
                fd_ = std::move(fd);
        }
        freeaddrinfo(found);
        return static_cast<bool>(fd_);
    }

    bool send(std::string_view text)
    {
        while (!text.empty()) {
            // A single call may send only part of the text, so the loop resends the rest.
            // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. A timeout
            // also returns -1 and ends the send with false.
            ssize_t n = ::send(fd_.get(), text.data(), text.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            text.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // The code of the server's next reply (its last line's), -1 when none
    // comes; *lines gets the text of every line of it.
    int reply(std::string *lines = nullptr)
    {
        // Lines such as "250-..." continue a reply, while "250 ..." or a bare "250" ends it. For
        // example, "250-host", "250-AUTH PLAIN LOGIN", "250 SIZE" leaves "host\nAUTH PLAIN
        // LOGIN\nSIZE\n" in *lines and returns 250.
        for (;;) {
            const size_t end = buffer_.find("\r\n");
            if (end == std::string::npos) {
                char chunk[1024];
                ssize_t n = recv(fd_.get(), chunk, sizeof chunk, 0);
                // A closed connection (0), a timeout or error (-1), or more than 64 KiB buffered
                // with no CRLF yet all give -1, so the buffer does not grow without end.
                if (n <= 0 || buffer_.size() > 65536)
                    return -1;
                buffer_.append(chunk, static_cast<size_t>(n));
                continue;
            }
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 2);
            // A line shorter than three characters cannot hold a code, so the reply counts as
            // missing.
            if (line.size() < 3)
                return -1;
            if (lines)
                *lines += line.substr(std::min<size_t>(4, line.size())) + "\n";
            if (line.size() == 3 || line[3] == ' ')
                return std::atoi(line.substr(0, 3).c_str());
        }
    }

    // Sends a command line; whether the reply's code is one of the accepted.
    bool command(const std::string &line, std::initializer_list<int> accepted, std::string *lines = nullptr)
    {
        if (!send(line + "\r\n"))
            return false;
        // The -1 returned for a missing reply matches no accepted code, so a silent server counts
        // the same as a refusal.
        const int code = reply(lines);
        for (int a : accepted) {
            if (code == a)
                return true;
        }
        return false;
    }

private:
    unique_fd fd_;
    std::string buffer_;
};

// The AUTH mechanisms the server named in its EHLO reply, as one text.
std::string auth_mechanisms(const std::string &ehlo)
{
    size_t at = 0;
    while (at < ehlo.size()) {
        const size_t end = ehlo.find('\n', at);
        const std::string line = ehlo.substr(at, end - at);
        // The rest of the AUTH line is padded with spaces, so a whole-word search also matches the
        // first and last names. For example, "AUTH PLAIN LOGIN" becomes " PLAIN LOGIN ".
        if (line.compare(0, 5, "AUTH ") == 0 || line.compare(0, 5, "AUTH=") == 0)
            return " " + line.substr(5) + " ";
        // On the last line find returns npos; substr then takes the rest of the text, and this
        // step ends the loop.
        at = end == std::string::npos ? ehlo.size() : end + 1;
    }
    return {};
}

bool authenticate(session &s, const smtp_mail &mail, const std::string &ehlo)
{
    const std::string mechanisms = auth_mechanisms(ehlo);
    // PLAIN is preferred and needs one exchange. LOGIN needs three: two 334 prompts, then 235. If
    // the server offers neither, the result is false, and smtp_send gives up instead of sending
    // without authentication.
    if (mechanisms.find(" PLAIN ") != std::string::npos)
        return s.command("AUTH PLAIN " + base64(std::string(1, '\0') + mail.user + '\0' + mail.password), {235});
    if (mechanisms.find(" LOGIN ") != std::string::npos)
        return s.command("AUTH LOGIN", {334}) && s.command(base64(mail.user), {334}) &&
               s.command(base64(mail.password), {235});
    return false;
}

// A name is quoted with a backslash before each '"' and '\'. For example, the name Ann "A" gives
// "Ann \"A\"" <addr>. An empty name gives just <addr>.
std::string quoted_name(const mail_address &a)
{
    if (a.name.empty())
        return "<" + a.addr + ">";
    std::string q = "\"";
    for (char c : a.name) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\" <" + a.addr + ">";
}

bool has_line_break(const std::string &text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Each of these texts goes into a command line or a header, where a CR or LF would end the line
// early and begin another one. The body is not checked, because its newlines are meant to become
// line ends.
bool headers_safe(const smtp_mail &mail)
{
    if (has_line_break(mail.from.addr) || has_line_break(mail.from.name) || has_line_break(mail.subject) ||
        has_line_break(mail.helo_name) || has_line_break(mail.user) || has_line_break(mail.password))
        return false;
    for (const mail_address &a : mail.to) {
        if (has_line_break(a.addr) || has_line_break(a.name))
            return false;
    }
    return true;
}

// The message as it goes after DATA: headers, body lines with CR LF and
// leading dots doubled, and the closing dot.
std::string message_text(const smtp_mail &mail)
{
    char date[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The Date header uses local time with a numeric zone, for example "+0100".
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S %z", &local);
    std::string to;
    for (const mail_address &a : mail.to)
        to += (to.empty() ? "" : ", ") + quoted_name(a);
    std::string text = "From: " + quoted_name(mail.from) + "\r\nTo: " + to + "\r\nSubject: " + mail.subject +
                       "\r\nDate: " + date + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n";
    size_t at = 0;
    // The body is split at "\n". A final "\n" adds no empty line, because at then reaches the end
    // of the body. For example, "a\n.b" becomes "a\r\n..b\r\n", and then ".\r\n" ends the data.
    while (at < mail.body.size()) {
        size_t end = mail.body.find('\n', at);
        if (end == std::string::npos)
            end = mail.body.size();
        const std::string line = mail.body.substr(at, end - at);
        // A line that starts with "." gets a second dot, so the server does not take it for the
        // end of the data.
        text += (line.compare(0, 1, ".") == 0 ? "." : "") + line + "\r\n";
        at = end + 1;
    }
    return text + ".\r\n";
}

} // namespace

int smtp_send(const smtp_mail &mail)
{
    // A mail with no recipient fails before any connection is made.
    if (mail.to.empty() || !headers_safe(mail))
        return -1;
    session s;
    std::string ehlo;
    // The server's 220 greeting must be read before EHLO. The EHLO reply text is kept so
    // authenticate can find the AUTH mechanisms in it.
    if (!s.open(mail.server, mail.port) || s.reply() != 220 || !s.command("EHLO " + mail.helo_name, {250}, &ehlo))
        return -1;
    // AUTH is attempted only when a user name is set; a failed AUTH ends the mail.
    if (!mail.user.empty() && !authenticate(s, mail, ehlo))
        return -1;
    if (!s.command("MAIL FROM:<" + mail.from.addr + ">", {250}))
        return -1;
    for (const mail_address &a : mail.to) {
        // 251 is accepted alongside 250 for each recipient; any other code ends the mail.
        if (!s.command("RCPT TO:<" + a.addr + ">", {250, 251}))
            return -1;
    }
    // The message text is sent without command(), because it carries its own CRLFs and closing
    // dot. The 250 that follows means the server took the mail.
    if (!s.command("DATA", {354}) || !s.send(message_text(mail)) || s.reply() != 250)
        return -1;
    // The QUIT reply is ignored, because the mail was already accepted and the result is 0 either
    // way.
    s.command("QUIT", {221});
    return 0;
}
