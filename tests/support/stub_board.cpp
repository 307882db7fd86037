// SPDX-License-Identifier: MIT
#include "support/stub_board.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

// Serves HTTP on a loopback port for tests. The constructor binds and listens before starting the
// thread, so a client can connect as soon as it returns. The thread takes one connection at a
// time; Answer reads the request, records it and replies according to the mode. The recorded
// requests are shared with the test's thread under the mutex.
StubBoard::StubBoard(Mode mode) : mode_(mode) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is still 0 from the zeroed address, so bind picks a free one and getsockname reads
    // it back.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        std::abort();
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

StubBoard::~StubBoard() {
    stop_ = true;
    // Joined before the listener closes, since Serve polls that descriptor until it sees the flag.
    thread_.join();
    ::close(listener_);
}

std::vector<StubBoard::Request> StubBoard::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

void StubBoard::Serve() {
    std::vector<int> hung;
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // Waits at most 50 ms, so an idle server soon notices the stop flag.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // A held connection has its request read (so the test sees what came) and no answer.
        if (Answer(client)) {
            hung.push_back(client);
            continue;
        }
        ::close(client);
    }
    // Held connections close only here, so their clients wait until the server stops.
    for (int c : hung) ::close(c);
}

bool StubBoard::Answer(int client) {
    std::string data;
    char buffer[65536];
    std::size_t head_end = std::string::npos;
    std::size_t length = 0;
    for (;;) {
        pollfd p{client, POLLIN, 0};
        // Five seconds without data, or an early close, drops the request unrecorded and
        // unanswered.
        if (::poll(&p, 1, 5000) <= 0) return false;
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(n));
        if (head_end == std::string::npos &&
            (head_end = data.find("\r\n\r\n")) != std::string::npos) {
            const std::size_t at = data.find("Content-Length: ");
            // A match in the body does not count; without the header, length stays 0.
            if (at != std::string::npos && at < head_end)
                length = std::strtoul(&data[at + 16], nullptr, 10);
        }
        // The 4 is the blank line's bytes: a 100-byte head with a 20-byte body is complete at 124,
        // however many reads it took.
        if (head_end != std::string::npos && data.size() >= head_end + 4 + length) break;
    }
    int count = 0;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({data.substr(0, head_end), data.substr(head_end + 4, length)});
        // Counted under the append's lock and including this request, so the first gets id 1.
        count = static_cast<int>(requests_.size());
    }
    if (mode_ == Mode::hang) return true;
    std::string status, body;
    switch (mode_) {
        case Mode::accept: {
            // The day is today's here, as a board's open day would be.
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char day[16];
            std::strftime(day, sizeof day, "%Y-%m-%d", &local);
            status = "201 Created";
            body = R"({"id":")" + std::to_string(count) + R"(","day":")" + day +
                   R"(","score":0,"catches":{},"rank":1,"of":)" + std::to_string(count) + "}";
            break;
        }
        case Mode::refuse:
            status = "422 Unprocessable Entity";
            body = R"({"error":"a forged score"})";
            break;
        case Mode::busy:
        case Mode::hang:
            status = "503 Service Unavailable";
            body = R"({"error":"the database cannot take it"})";
            break;
    }
    const std::string answer =
        "HTTP/1.1 " + status +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    const ssize_t written = ::write(client, answer.data(), answer.size());
    (void)written;
    return false;
}
