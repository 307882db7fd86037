// SPDX-License-Identifier: MIT
#include "board/board_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace hunts {

// Runs the board as a child process. The constructor calls Start(), which forks, reads the child's
// first output line and takes the port from it; Client() then connects to that port. Kill() and
// Stop() reap the child and set pid_ to -1, so the destructor does not signal it twice. Start()
// may follow either, on the same data folder, and may yield another port.
BoardServer::BoardServer(std::string data_dir, std::string database, std::vector<std::string> args)
    : data_dir_(std::move(data_dir)), database_(std::move(database)), args_(std::move(args)) {
    Start();
}

BoardServer::~BoardServer() {
    if (pid_ > 0) Kill();
}

void BoardServer::Start() {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> argv = {FROSTMERE_BOARD, "--listen", "127.0.0.1:0", "--workers", "2"};
    if (!database_.empty()) argv.insert(argv.end(), {"--database", database_});
    argv.insert(argv.end(), args_.begin(), args_.end());
    const std::string xdg = "XDG_DATA_HOME=" + data_dir_;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // putenv keeps this pointer, not a copy, so xdg must live until execv.
        putenv(const_cast<char*>(xdg.c_str()));
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        execv(a[0], a.data());
        _exit(127);
    }
    // While the parent held this write end, the read below would never see the end of a child that
    // died silently.
    close(out[1]);
    // "frostmere-board: listening on 127.0.0.1:PORT"
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    // The last colon precedes the port; the one after the program's name is passed over.
    const auto colon = line.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("the board did not start: " + line);
    port_ = std::stoi(line.substr(colon + 1));
}

void BoardServer::Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void BoardServer::Stop() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::unique_ptr<httplib::Client> BoardServer::Client() const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
    c->set_read_timeout(30, 0);
    c->set_connection_timeout(5, 0);
    return c;
}

}  // namespace hunts
