// SPDX-License-Identifier: MIT
// A stand-in for a board in tests: an HTTP server on 127.0.0.1 (a free port) that answers every
// request the same way, on a thread of its own, and keeps what it was sent.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StubBoard {
public:
    enum class Mode {
        accept,  // 201 with a rank: the n-th hunt is rank 1 of n
        refuse,  // 422 {"error": "a forged score"}
        busy,    // 503
        hang,    // takes the connection, reads the request and never answers
    };
    struct Request {
        std::string head;  // request line and headers
        std::string body;
    };

    explicit StubBoard(Mode mode);
    ~StubBoard();
    StubBoard(const StubBoard&) = delete;
    StubBoard& operator=(const StubBoard&) = delete;

    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Request> Requests();

private:
    void Serve();
    // Reads the request and answers it; true when the connection is to be held unanswered.
    bool Answer(int client);

    Mode mode_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};
