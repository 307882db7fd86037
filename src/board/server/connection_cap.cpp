// SPDX-License-Identifier: MIT
#include "board/server/connection_cap.h"

namespace board {

// Each accepted connection arrives here, from the one thread that accepts them, as a task that
// serves it; the count drops when the task has closed it.
class CappedServer::Queue : public httplib::TaskQueue {
public:
    Queue(CappedServer& server, int threads)
        : server_(server), pool_(static_cast<std::size_t>(threads)) {}

    void enqueue(std::function<void()> serve) override {
        if (server_.open_.load() >= server_.most_) return server_.CloseAtOnce(serve);
        ++server_.open_;
        pool_.enqueue([this, serve = std::move(serve)] {
            serve();
            --server_.open_;
        });
    }

    void shutdown() override { pool_.shutdown(); }

private:
    CappedServer& server_;
    httplib::ThreadPool pool_;
};

CappedServer::CappedServer(int threads, int most_connections) : most_(most_connections) {
    new_task_queue = [this, threads] { return new Queue(*this, threads); };
}

// The task holds the connection's socket, out of our reach, and serves it only while the server
// has its listening socket: run with that taken away for the moment, it closes the connection
// without reading a byte. Nothing is accepted meanwhile (the accepting thread is here); a worker
// that begins or goes on with a connection in that moment closes it too, which happens only while
// the board is full.
void CappedServer::CloseAtOnce(const std::function<void()>& serve) {
    std::lock_guard lock(stopping_);
    if (stopped_) return serve();  // the listening socket is gone already
    const socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
    serve();
    svr_sock_.store(listening);
}

// Not in the middle of CloseAtOnce, which would put back the socket that stop() closes.
void CappedServer::Stop() {
    std::lock_guard lock(stopping_);
    stopped_ = true;
    stop();
}

}  // namespace board
