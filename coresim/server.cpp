#include "server.h"

#include "kxframe.h"
#include "msglog.h"
#include "paths.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uint32_t SENDER_DAEMON = 0;
constexpr int LISTEN_BACKLOG = 64;

// Stopping cuts every pending reply pause short.
std::mutex stop_lock;
std::condition_variable stop_wake;
bool stopping = false;

// false when coresim is stopping.
bool pause_ms(int ms)
{
    std::unique_lock<std::mutex> hold(stop_lock);
    return !stop_wake.wait_for(hold, std::chrono::milliseconds(ms), [] { return stopping; });
}

struct session {
    uint32_t number = 0; // 1 for the first connection accepted
    int fd = -1;         // closed by the main thread after the join
    std::thread thread;
    std::atomic<bool> finished{false};
};

bool running()
{
    std::lock_guard<std::mutex> hold(stop_lock);
    return !stopping;
}

// Sends a streamed answer's frames while coresim runs; false when the
// connection failed.
bool answer_stream(int fd, const reply_stream &stream, uint32_t *sequence)
{
    bool sent = true;
    stream([&](uint32_t type, std::span<const uint8_t> payload) {
        sent = running() && kx_write_frame(fd, SENDER_DAEMON, type, ++*sequence, payload) == 0;
        return sent;
    });
    return sent;
}

// Sends the replies in order; false when the connection should end.
bool answer(int fd, const std::vector<sim_reply> &replies, uint32_t *sequence)
{
    for (const sim_reply &r : replies) {
        if (!pause_ms(r.delay_ms))
            return false;
        const bool sent = r.stream ? answer_stream(fd, r.stream, sequence)
                                   : kx_write_frame(fd, SENDER_DAEMON, r.type, ++*sequence, r.payload) == 0;
        if (!sent)
            return false;
    }
    return true;
}

void serve_session(session *s, reply_planner plan)
{
    kx_msg_header header;
    std::vector<uint8_t> payload;
    uint32_t sequence = 0;
    // A frame that cannot be read whole ends the connection like a hang-up.
    while (kx_read_frame(s->fd, &header, &payload) == 0) {
        msglog_write(s->number, header, payload);
        if (!answer(s->fd, plan(header.type, payload), &sequence))
            break;
    }
    shutdown(s->fd, SHUT_RDWR);
    s->finished = true;
}

bool fill_address(const std::string &path, sockaddr_un *addr)
{
    *addr = {};
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof addr->sun_path)
        return false;
    path.copy(addr->sun_path, path.size());
    return true;
}

bool still_served(const sockaddr_un &addr)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool served = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    if (fd >= 0)
        close(fd);
    return served;
}

int listen_on(const std::string &path)
{
    sockaddr_un addr;
    if (!fill_address(path, &addr)) {
        fprintf(stderr, "coresim: socket path too long: %s\n", path.c_str());
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        perror("coresim: socket");
        return -1;
    }
    const sockaddr *a = reinterpret_cast<const sockaddr *>(&addr);
    int rc = bind(fd, a, sizeof addr);
    // A socket file left behind by a daemon that died is taken over; one
    // that still accepts belongs to a daemon that runs.
    if (rc != 0 && errno == EADDRINUSE && !still_served(addr)) {
        unlink(path.c_str());
        rc = bind(fd, a, sizeof addr);
    }
    if (rc != 0 || listen(fd, LISTEN_BACKLOG) != 0) {
        fprintf(stderr, "coresim: cannot listen on %s: %s\n", path.c_str(),
                errno == EADDRINUSE ? "another daemon serves it" : strerror(errno));
        close(fd);
        return -1;
    }
    return fd;
}

void end_session(session &s)
{
    s.thread.join();
    close(s.fd);
}

void reap_finished(std::list<session> &sessions)
{
    for (auto it = sessions.begin(); it != sessions.end();) {
        if (it->finished) {
            end_session(*it);
            it = sessions.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

int serve(reply_planner plan)
{
    // Blocked in every thread (they inherit the mask) and read from a
    // descriptor in the accept loop, so a stop is handled in one place.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    int signal_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC);
    const std::string path = device_path(PATH_DAEMON_SOCKET);
    int listen_fd = signal_fd < 0 ? -1 : listen_on(path);
    if (listen_fd < 0)
        return 1;
    printf("coresim ready on %s\n", path.c_str());
    fflush(stdout);

    std::list<session> sessions;
    uint32_t accepted = 0;
    for (;;) {
        pollfd fds[2] = {{listen_fd, POLLIN, 0}, {signal_fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            perror("coresim: poll");
            break;
        }
        if (fds[1].revents)
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        reap_finished(sessions);
        session &s = sessions.emplace_back();
        s.number = ++accepted;
        s.fd = fd;
        s.thread = std::thread(serve_session, &s, plan);
    }

    close(listen_fd);
    unlink(path.c_str());
    {
        std::lock_guard<std::mutex> hold(stop_lock);
        stopping = true;
    }
    stop_wake.notify_all();
    for (session &s : sessions)
        shutdown(s.fd, SHUT_RDWR);
    for (session &s : sessions)
        end_session(s);
    close(signal_fd);
    return 0;
}
