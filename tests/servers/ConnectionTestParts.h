#pragma once

// Parts of the connection tests: a second running copy that holds a registration's use
// count, and a port that never answers.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace harlock::test {

#ifdef HARLOCK_SYNC_HOLDER
// The sync_holder helper holding a host's or database's count until the object goes.
struct TSyncHolder {
    explicit TSyncHolder(const QStringList& arguments)
    {
        Process.start(QStringLiteral(HARLOCK_SYNC_HOLDER), arguments);
        Held = Process.waitForReadyRead(10000) && Process.readAll().startsWith("held");
    }
    ~TSyncHolder()
    {
        Process.kill();
        Process.waitForFinished(5000);
    }
    QProcess Process;
    bool Held = false;
};
#endif

// A TCP port that takes connections into its backlog and never answers: a connect through
// it blocks until the listener is closed.
class TSilentListener {
public:
    TSilentListener()
    {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(FSocket, 16);
        socklen_t size = sizeof address;
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size);
        FPort = ntohs(address.sin_port);
    }
    ~TSilentListener() { Close(); }
    TSilentListener(const TSilentListener&) = delete;
    TSilentListener& operator=(const TSilentListener&) = delete;
    void Close()
    {
        if (FSocket >= 0)
            ::close(FSocket);
        FSocket = -1;
    }
    int Port() const { return FPort; }

private:
    int FSocket = -1;
    int FPort = 0;
};

} // namespace harlock::test
