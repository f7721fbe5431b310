#pragma once
// A plain HTTP server on 127.0.0.1 that promises more than it sends: every
// response announces a Content-Length of `promised` bytes (none when 0),
// sends `sent` bytes and then closes, or, with `Hold::Open`, keeps the
// connection open and silent until the server ends (a stalled server).
// `Hold::Silent` reads the request and never answers at all. Put behind the
// HTTPS test server's proxy, it gives a download that is cut short or stalls.
//
// SilentListener is a port that takes connections (the system completes
// the handshake) and never reads or answers: a TLS client waits for ever.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_port.h"

namespace qz::test {

class SilentListener {
public:
    SilentListener() { fd_ = listenOnLoopback(port_); }
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class LyingHttpServer {
public:
    enum class Hold { Close, Open, Silent };

    LyingHttpServer(size_t promised, size_t sent, Hold hold = Hold::Close)
        : promised_(promised), sent_(sent), hold_(hold) {
        fd_ = listenOnLoopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~LyingHttpServer() {
        stop_ = true;
        thread_.join();
        for (int client : held_) ::close(client);
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    // Reads up to the end of the request headers; false when the server stops first.
    bool readRequest(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{client, POLLIN, 0};
            if (stop_) return false;
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) return false;
            request.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            if (!readRequest(client)) {
                ::close(client);
                continue;
            }
            if (hold_ == Hold::Silent) {
                held_.push_back(client);
                continue;
            }
            std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
            if (promised_ > 0) response += "Content-Length: " + std::to_string(promised_) + "\r\n";
            response += "Connection: close\r\n\r\n";
            response.append(sent_, 'x');
            ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
            if (hold_ == Hold::Open) {
                held_.push_back(client);
            } else {
                ::close(client);
            }
        }
    }

    size_t promised_;
    size_t sent_;
    Hold hold_;
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> held_;  // the serving thread's alone until it is joined
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace qz::test
