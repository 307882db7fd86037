// SPDX-License-Identifier: MIT
// A frostmere-board of a test's own: its own data folder, a free port on 127.0.0.1, stopped
// (or killed) by the test.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace hunts {

class BoardServer {
public:
    // `database` empty: SQLite in the data folder. `args`: more switches.
    explicit BoardServer(std::string data_dir, std::string database = "",
                         std::vector<std::string> args = {});
    ~BoardServer();
    void Start();
    void Kill();  // SIGKILL, then waits
    void Stop();  // SIGTERM, then waits
    int port() const { return port_; }
    std::unique_ptr<httplib::Client> Client() const;

private:
    std::string data_dir_, database_;
    std::vector<std::string> args_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace hunts
