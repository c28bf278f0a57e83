/*
 * Relays TCP connections on one thread, which polls a wake pipe, the listening socket and both
 * ends of the connections being forwarded. Bytes read from one end are stamped with the time they
 * may leave and wait in a queue for the other end, so a delay never puts the thread to sleep.
 * Control calls from other threads set atomics and, where the loop must react at once, write a
 * byte into the pipe. The connection list lives inside the loop and needs no lock. The destructor
 * ends and joins the thread before it closes the sockets the loop polls.
 */
#include "tests/support/TcpProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <vector>

namespace harlock::test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kChunk = 64 * 1024;
// Checked before a read, so a queue can pass it by almost one chunk: at 4 MiB less one byte
// another 64 KiB may still come in.
constexpr size_t kMaxQueued = 4 * 1024 * 1024; // per direction, then reading pauses

// The result of one recv. A partial send moves `sent` on, and the next one resumes at that offset.
struct TChunk {
    Clock::time_point due;
    std::vector<char> bytes;
    size_t sent = 0;
};

// One direction of a connection: what was read from `from` waits for `to`.
struct TDirection {
    int from = -1;
    int to = -1;
    std::deque<TChunk> queue;
    // Bytes in the queue not yet sent: reading adds to it, sending takes off.
    size_t queued = 0;
    bool eof = false;      // `from` has no more to say
    bool shutDown = false; // and `to` was told so
};

// Owns both descriptors; `up` and `down` only refer to them, crosswise.
struct TConnection {
    int client = -1;
    int server = -1;
    TDirection up;   // client -> server
    TDirection down; // server -> client
    bool broken = false;
    bool held = false; // not forwarded until released
};

// One thread serves every connection and reads until the socket would block, so a blocking socket
// would stall all the others. TCP_NODELAY keeps small writes from being held back on top of the
// chosen delay.
void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

// Tries the resolved addresses in order and answers the first that connects, or -1. The connect
// itself blocks; only the finished socket is made non-blocking.
int connectTo(const std::string& host, uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd >= 0)
        setNonBlocking(fd);
    return fd;
}

// Reads what `from` has; false when the connection broke.
bool readSide(TDirection& d, int delayMs, std::atomic<int64_t>& counter)
{
    while (d.queued < kMaxQueued) {
        std::vector<char> buffer(kChunk);
        const ssize_t n = ::recv(d.from, buffer.data(), buffer.size(), 0);
        if (n > 0) {
            buffer.resize(size_t(n));
            d.queued += size_t(n);
            counter += n;
            // The delay is fixed when a chunk is read, and order is kept: after a change from 100
            // ms to 0, a chunk read at 10 ms still waits behind one read at 0 ms that is due at
            // 100.
            d.queue.push_back({Clock::now() + std::chrono::milliseconds(delayMs), std::move(buffer)});
            continue;
        }
        // The sender closed its half only; the opposite direction may go on.
        if (n == 0) {
            d.eof = true;
            return true;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    return true;
}

// Writes the chunks that are due, at most `allowance` bytes when it is given and not
// negative (it is counted down); false when the connection broke.
bool writeSide(TDirection& d, Clock::time_point now, std::atomic<int64_t>* allowance = nullptr)
{
    while (!d.queue.empty() && d.queue.front().due <= now) {
        TChunk& c = d.queue.front();
        size_t size = c.bytes.size() - c.sent;
        // With 100 left and a chunk of 300, 100 bytes go out and the allowance falls to 0; the
        // other 200 stay queued, to be sent if forwarding resumes.
        const int64_t left = allowance ? allowance->load() : -1;
        if (left == 0)
            return true;
        if (left > 0)
            size = std::min(size, size_t(left));
        const ssize_t n = ::send(d.to, c.bytes.data() + c.sent, size, MSG_NOSIGNAL);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (left > 0)
            *allowance -= n;
        c.sent += size_t(n);
        d.queued -= size_t(n);
        if (c.sent < c.bytes.size())
            return true;
        d.queue.pop_front();
    }
    // The end of the stream is passed on only once the queue is empty, or the receiver would lose
    // the bytes still waiting.
    if (d.queue.empty() && d.eof && !d.shutDown) {
        ::shutdown(d.to, SHUT_WR);
        d.shutDown = true;
    }
    return true;
}

} // namespace

TTcpProxy::TTcpProxy(std::string targetHost, uint16_t targetPort)
    : FTargetHost(std::move(targetHost)), FTargetPort(targetPort)
{
}

TTcpProxy::~TTcpProxy()
{
    // Set before the wake, so that the woken loop finds it.
    FStop = true;
    Wake();
    if (FThread.joinable())
        FThread.join();
    for (int fd : {FListen, FWake[0], FWake[1]})
        if (fd >= 0)
            ::close(fd);
}

// A second call while the thread runs answers the port already in use and ignores its argument. On
// failure the listening socket is closed again, so Start can be retried.
uint16_t TTcpProxy::Start(uint16_t port)
{
    if (FThread.joinable())
        return FPort;
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListen < 0)
        return 0;
    const int one = 1;
    ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof(addr);
    // With port 0 the system picks one, and getsockname reads back which.
    if (::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(FListen, 64) != 0 ||
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(FListen);
        FListen = -1;
        return 0;
    }
    setNonBlocking(FListen);
    FPort = ntohs(addr.sin_port);
    FThread = std::thread([this] { Loop(); });
    return FPort;
}

std::string TTcpProxy::Through(const std::string& path) const
{
    return "127.0.0.1/" + std::to_string(FPort) + ":" + path;
}

// The release and the lifted allowance are stored before FForwarding: a loop that saw forwarding
// on with the allowance still 0 would switch it off again.
void TTcpProxy::SetForwarding(bool forwarding)
{
    if (forwarding) {
        FRelease = true;
        FDownAllowance = -1;
    }
    FForwarding = forwarding;
    Wake();
}

// Negative values become 0, since -1 means no limit. The allowance is shared by all connections;
// with 0 the wake alone is enough for the loop to go silent.
void TTcpProxy::SilenceAfterDown(int64_t bytes)
{
    FDownAllowance = std::max<int64_t>(bytes, 0);
    Wake();
}

// Marks the connections the loop has when it takes the flag; those accepted later start unheld.
void TTcpProxy::HoldOpenConnections()
{
    FHold = true;
    Wake();
}

void TTcpProxy::DropConnections()
{
    FDrop = true;
    Wake();
}

// Does nothing before Start has made the pipe. A full pipe refuses the byte, which does no harm:
// the unread ones wake poll anyway.
void TTcpProxy::Wake()
{
    if (FWake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(FWake[1], &byte, 1);
    }
}

void TTcpProxy::Loop()
{
    std::vector<std::unique_ptr<TConnection>> connections;
    const auto closeConnection = [&](TConnection& c) {
        ::close(c.client);
        ::close(c.server);
        --FOpen;
    };
    while (!FStop) {
        // Read once, so that the whole poll set is built from one answer; it is read afresh after
        // the wait.
        const bool forwarding = FForwarding;
        if (FDrop.exchange(false)) {
            for (auto& c : connections)
                closeConnection(*c);
            connections.clear();
        }
        // Release comes before hold, so a "go" followed at once by a "hold" leaves the connections
        // held.
        if (FRelease.exchange(false))
            for (auto& c : connections)
                c->held = false;
        if (FHold.exchange(false))
            for (auto& c : connections)
                c->held = true;
        // The pipe and the listening socket must stay at 0 and 1, where they are looked up after
        // poll. The entries behind them only end the wait: their results are not read, and every
        // connection not held is tried.
        std::vector<pollfd> fds{{FWake[0], POLLIN, 0}, {FListen, POLLIN, 0}};
        const Clock::time_point now = Clock::now();
        int timeoutMs = -1;
        // While stopped the connections are not watched at all: a peer that hangs
        // up is noticed once forwarding resumes.
        for (auto& c : connections) {
            if (!forwarding)
                break;
            if (c->held)
                continue;
            for (TDirection* d : {&c->up, &c->down}) {
                short events = 0;
                if (forwarding && !d->eof && d->queued < kMaxQueued)
                    events |= POLLIN;
                fds.push_back({d->from, events, 0});
                short out = 0;
                if (forwarding && !d->queue.empty()) {
                    const auto due = d->queue.front().due;
                    if (due <= now)
                        out = POLLOUT;
                    else {
                        // Rounded up: a chunk due in 0.4 ms would otherwise give a timeout of 0
                        // and make the loop spin until then.
                        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now);
                        timeoutMs = timeoutMs < 0 ? int(wait.count())
                                                  : std::min(timeoutMs, int(wait.count()));
                    }
                }
                fds.push_back({d->to, out, 0});
            }
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // Emptied completely, so that many wakes cost one round and the next poll can sleep.
            while (::read(FWake[0], drain, sizeof(drain)) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) {
            for (;;) {
                const int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0)
                    break;
                // Counts clients whose connection to the target then fails as well; FOpen does
                // not.
                ++FAccepted;
                setNonBlocking(client);
                const int server = connectTo(FTargetHost, FTargetPort);
                if (server < 0) {
                    ::close(client);
                    continue;
                }
                auto c = std::make_unique<TConnection>();
                c->client = client;
                c->server = server;
                c->up.from = c->down.to = client;
                c->up.to = c->down.from = server;
                connections.push_back(std::move(c));
                ++FOpen;
            }
        }
        if (!FForwarding)
            continue; // the sockets stay open and unread
        // Taken before the reads, so a chunk read in this round is normally due just after it and
        // leaves in the next round, even without a delay.
        const Clock::time_point after = Clock::now();
        const int delay = FDelayMs;
        for (auto& c : connections) {
            if (c->held)
                continue;
            // The first failing step skips the rest; the connection is then removed below, along
            // with what it had queued.
            bool ok = readSide(c->up, delay, FBytesUp) && readSide(c->down, delay, FBytesDown) &&
                      writeSide(c->up, after) && writeSide(c->down, after, &FDownAllowance);
            if (!ok)
                c->broken = true;
            // Both sides said all and heard all: the connection ends.
            if (c->up.shutDown && c->down.shutDown)
                c->broken = true;
        }
        // The allowance spent: silent from here on.
        if (FDownAllowance == 0)
            FForwarding = false;
        for (auto it = connections.begin(); it != connections.end();) {
            if ((*it)->broken) {
                closeConnection(**it);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : connections)
        closeConnection(*c);
}

} // namespace harlock::test
