#pragma once

// A TCP proxy for tests and benches: listens on a free port of 127.0.0.1 and
// forwards each connection to a target (the local server's 3050 by default),
// optionally delayed, and can stop forwarding while keeping every socket open,
// as a network that went dead or a server that stopped answering does.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace harlock::test {

class TTcpProxy {
public:
    explicit TTcpProxy(std::string targetHost = "127.0.0.1", uint16_t targetPort = 3050);
    // Closes every connection and ends the forwarding thread.
    ~TTcpProxy();
    TTcpProxy(const TTcpProxy&) = delete;
    TTcpProxy& operator=(const TTcpProxy&) = delete;

    // Starts listening; answers the port, 0 when no socket could be bound.
    uint16_t Start(uint16_t port = 0);
    uint16_t Port() const { return FPort; }
    // The connection string of a database path through the proxy: "127.0.0.1/port:path".
    std::string Through(const std::string& path) const;

    // Delay of every chunk in each direction (a round trip takes twice as long).
    void SetDelay(std::chrono::milliseconds oneWay) { FDelayMs = int(oneWay.count()); }
    // False: nothing more is read or written on any connection, new connections
    // are taken but not forwarded; the sockets stay open. True forwards again.
    void SetForwarding(bool forwarding);
    bool Forwarding() const { return FForwarding; }
    // Stops forwarding on the connections open now, their sockets open, while new ones are
    // forwarded: a live server that works on their calls a long time. SetForwarding(true)
    // forwards them again.
    void HoldOpenConnections();
    // Closes every open connection (a reset network).
    void DropConnections();
    // Forwards at most `bytes` more towards the clients, then stops forwarding as
    // SetForwarding(false) does: a network that goes silent in the middle of an answer.
    void SilenceAfterDown(int64_t bytes);

    // Connections taken so far, and the open ones.
    int Accepted() const { return FAccepted; }
    int Open() const { return FOpen; }
    // Bytes forwarded towards the target and back.
    int64_t BytesUp() const { return FBytesUp; }
    int64_t BytesDown() const { return FBytesDown; }

private:
    struct TState;
    void Loop();
    void Wake();

    std::string FTargetHost;
    uint16_t FTargetPort;
    uint16_t FPort = 0;
    int FListen = -1;
    int FWake[2] = {-1, -1};
    std::atomic<int> FDelayMs{0};
    std::atomic<bool> FForwarding{true};
    std::atomic<bool> FDrop{false};
    std::atomic<bool> FHold{false};
    std::atomic<bool> FRelease{false};
    std::atomic<bool> FStop{false};
    std::atomic<int> FAccepted{0};
    std::atomic<int> FOpen{0};
    std::atomic<int64_t> FBytesUp{0};
    std::atomic<int64_t> FBytesDown{0};
    std::atomic<int64_t> FDownAllowance{-1}; // -1: no limit
    std::thread FThread;
};

} // namespace harlock::test
