// SPDX-License-Identifier: MIT
// The board's HTTP server, with a cap on its connections: those being served and those waiting
// for a thread. A connection beyond the cap is closed at once, unread, so slow senders can hold
// neither every thread nor a queue that grows without end.
#pragma once

#include <httplib.h>

#include <atomic>
#include <mutex>

namespace board {

class CappedServer : public httplib::Server {
public:
    CappedServer(int threads, int most_connections);
    // Use this, not stop(): see CloseAtOnce.
    void Stop();

private:
    class Queue;
    void CloseAtOnce(const std::function<void()>& serve);

    const int most_;
    std::atomic<int> open_{0};
    std::mutex stopping_;
    bool stopped_ = false;
};

}  // namespace board
