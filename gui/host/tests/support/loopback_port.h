#pragma once
// TCP ports on 127.0.0.1 for the test servers: one the system has just
// handed out (free for the taking a moment later), or a socket listening on
// one.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qz::test {

// A socket bound to a port the system chooses, written to `port`; not yet listening.
inline int bindLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// A socket listening on a port the system chooses, written to `port`.
inline int listenOnLoopback(int& port) {
    const int fd = bindLoopback(port);
    ::listen(fd, 16);
    return fd;
}

// A port nothing listens on now (the system hands it out, it is let go).
inline int freeLoopbackPort() {
    int port = 0;
    ::close(bindLoopback(port));
    return port;
}

}  // namespace qz::test
