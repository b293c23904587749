// A tiny HTTP/1.0 server on 127.0.0.1 with a port the system picks (or a given one, for a game
// built with a fixed manifest address), for the update tests. It serves fixed answers by path,
// one connection at a time, with or without a Content-Length, and can stall or drip mid-body
// (until the test lets the rest go). It only ever listens on the loopback address and stops
// (and joins its thread) when it goes away; a stalled answer waits at most until then. The same
// server runs in the Windows unit tests, on Winsock.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

#ifdef _WIN32
// The few calls that differ: Winsock's socket handle, its close and poll, and its start-up.
using SocketHandle = SOCKET;
constexpr SocketHandle kNoSocket = INVALID_SOCKET;
constexpr int kCloseOnExec = 0;
constexpr int kNoSignal = 0;
inline void closeSocket(SocketHandle s) { closesocket(s); }
inline int pollSockets(pollfd* p, unsigned long n, int ms) { return WSAPoll(p, n, ms); }
inline SocketHandle acceptClient(SocketHandle listener) { return accept(listener, nullptr, nullptr); }
inline bool startSockets() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}
using SocketSize = int;
#else
using SocketHandle = int;
constexpr SocketHandle kNoSocket = -1;
constexpr int kCloseOnExec = SOCK_CLOEXEC;
constexpr int kNoSignal = MSG_NOSIGNAL;
inline void closeSocket(SocketHandle s) { close(s); }
inline int pollSockets(pollfd* p, nfds_t n, int ms) { return poll(p, n, ms); }
inline SocketHandle acceptClient(SocketHandle listener) { return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }
inline bool startSockets() { return true; }
using SocketSize = ssize_t;
#endif

struct HttpAnswer {
    int status = 200;
    std::string body;
    // Send only this many body bytes (with the full Content-Length), then wait until the
    // server stops: a server that stops responding.
    long stallAfter = -1;
    // Send the body one byte every this many milliseconds (after the first stallAfter bytes, when
    // that is set too): a server that drips, so no receive time-out ever trips.
    int dripMs = 0;
    // With dripMs: drip the status line and headers as well, from the first byte on.
    bool dripHead = false;
    // With dripMs: the bytes of each drip (1 when 0).
    size_t dripBytes = 0;
    // With dripMs: once set (by the test, at any time), what is left goes at once.
    std::shared_ptr<std::atomic<bool>> release = nullptr;
    // No Content-Length header: the body ends where the connection closes.
    bool noLength = false;
};

class TestHttpServer {
public:
    explicit TestHttpServer(int fixedPort = 0) {
        if (!startSockets()) return;
        listener = socket(AF_INET, SOCK_STREAM | kCloseOnExec, 0);
#ifndef _WIN32
        // A fixed port is taken again by the next run at once, even while the connections of an
        // earlier one linger (on Linux this never lets two servers listen on one port).
        const int reuse = 1;
        if (fixedPort != 0 && listener != kNoSocket) setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
#endif
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(fixedPort));
        socklen_t length = sizeof(address);
        if (listener == kNoSocket || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(listener, 8) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port = ntohs(address.sin_port);
        worker = std::thread([this] { serve(); });
    }
    ~TestHttpServer() {
        stopping = true;
        if (worker.joinable()) worker.join();
        if (listener != kNoSocket) closeSocket(listener);
    }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool ok() const { return port != 0; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    void answer(const std::string& path, const HttpAnswer& a) {
        std::lock_guard<std::mutex> lock(mutex);
        answers[path] = a;
    }
    // Request lines and headers as received, one entry per request.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    // How many answers for `path` were sent whole.
    size_t answered(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = complete.find(path);
        return it == complete.end() ? 0 : it->second;
    }

    // A port on 127.0.0.1 with nothing listening on it (taken and released at once).
    static int closedPort() {
        startSockets();
        const SocketHandle s = socket(AF_INET, SOCK_STREAM | kCloseOnExec, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        int found = 0;
        if (s != kNoSocket && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            found = ntohs(address.sin_port);
        }
        if (s != kNoSocket) closeSocket(s);
        return found;
    }

private:
    void serve() {
        while (!stopping) {
            pollfd p{listener, POLLIN, 0};
            if (pollSockets(&p, 1, 50) <= 0) continue;
            const SocketHandle client = acceptClient(listener);
            if (client == kNoSocket) continue;
            handle(client);
            closeSocket(client);
        }
    }

    void handle(SocketHandle client) {
        std::string request;
        char buffer[4096];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !stopping &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{client, POLLIN, 0};
            if (pollSockets(&p, 1, 50) <= 0) continue;
            const SocketSize got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<size_t>(got));
        }
        const size_t space = request.find(' ');
        const size_t end = space == std::string::npos ? std::string::npos : request.find(' ', space + 1);
        const std::string path = end == std::string::npos ? std::string() : request.substr(space + 1, end - space - 1);
        HttpAnswer a;
        a.status = 404;
        a.body = "<html>not found</html>";
        {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(request);
            auto it = answers.find(path);
            if (it != answers.end()) a = it->second;
        }
        std::string head = "HTTP/1.0 " + std::to_string(a.status) + (a.status == 200 ? " OK" : " Not Found") +
                           "\r\nContent-Type: application/octet-stream\r\n" +
                           (a.noLength ? std::string() : "Content-Length: " + std::to_string(a.body.size()) + "\r\n") +
                           "Connection: close\r\n\r\n";
        const size_t bodyBytes = a.stallAfter >= 0 || a.dripMs > 0 ? static_cast<size_t>(std::max(0L, a.stallAfter))
                                                                   : a.body.size();
        // What goes at once, and what then drips a byte at a time.
        std::string atOnce = head + a.body.substr(0, bodyBytes);
        std::string dripped = a.dripMs > 0 ? a.body.substr(bodyBytes) : std::string();
        if (a.dripMs > 0 && a.dripHead) {
            dripped = atOnce + dripped;
            atOnce.clear();
        }
        if (!atOnce.empty() && !sendAll(client, atOnce)) return;
        if (a.dripMs > 0) {
            // Until everything is sent, the client hangs up, the server stops, or a minute passes.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            const size_t step = std::max<size_t>(a.dripBytes, 1);
            size_t at = 0;
            while (at < dripped.size() && !stopping && std::chrono::steady_clock::now() < limit) {
                if (a.release && a.release->load()) {
                    if (!sendAll(client, dripped.substr(at))) return;
                    at = dripped.size();
                    break;
                }
                pollfd p{client, POLLIN, 0};
                if (pollSockets(&p, 1, a.dripMs) > 0 && recv(client, buffer, sizeof(buffer), 0) <= 0) return;  // client gone
                const size_t n = std::min(step, dripped.size() - at);
                if (!sendAll(client, dripped.substr(at, n))) return;
                at += n;
            }
            if (at == dripped.size()) markComplete(path);
        } else if (a.stallAfter >= 0) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!stopping && std::chrono::steady_clock::now() < limit) {
                pollfd p{client, POLLIN, 0};
                if (pollSockets(&p, 1, 20) > 0 && recv(client, buffer, sizeof(buffer), 0) <= 0) return;  // client gone
            }
        } else {
            markComplete(path);
        }
    }

    void markComplete(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        complete[path] += 1;
    }

    static bool sendAll(SocketHandle client, const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            const SocketSize n = send(client, data.data() + sent, static_cast<int>(data.size() - sent), kNoSignal);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    SocketHandle listener = kNoSocket;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread worker;
    std::mutex mutex;
    std::map<std::string, HttpAnswer> answers;
    std::vector<std::string> received;
    std::map<std::string, size_t> complete;
};

}  // namespace testing_support
