// tcpproxy [--port N] [--target HOST:PORT] [--delay MS]
// Forwards 127.0.0.1:N (a free port by default) to the target (127.0.0.1:3050),
// each direction delayed by MS. Prints "port N", then reads commands from its
// input: "stop" (sockets stay open, nothing forwarded), "go", "drop", "delay MS",
// "hold" (the connections open now are not forwarded, new ones are; "go" ends it).
// Ends at the end of its input.
#include "tests/support/TcpProxy.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

using harlock::test::TTcpProxy;

int main(int argc, char** argv)
{
    uint16_t port = 0;
    std::string host = "127.0.0.1";
    uint16_t targetPort = 3050;
    int delay = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--port") {
            port = uint16_t(std::atoi(value.c_str()));
        } else if (option == "--delay") {
            delay = std::atoi(value.c_str());
        } else if (option == "--target") {
            const auto colon = value.rfind(':');
            if (colon == std::string::npos)
                return 2;
            host = value.substr(0, colon);
            targetPort = uint16_t(std::atoi(value.c_str() + colon + 1));
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    TTcpProxy proxy(host, targetPort);
    proxy.SetDelay(std::chrono::milliseconds(delay));
    if (proxy.Start(port) == 0) {
        std::perror("tcpproxy");
        return 1;
    }
    std::printf("port %u\n", unsigned(proxy.Port()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "stop")
            proxy.SetForwarding(false);
        else if (line == "go")
            proxy.SetForwarding(true);
        else if (line == "hold")
            proxy.HoldOpenConnections();
        else if (line == "drop")
            proxy.DropConnections();
        else if (line.rfind("delay ", 0) == 0)
            proxy.SetDelay(std::chrono::milliseconds(std::atoi(line.c_str() + 6)));
    }
    return 0;
}
