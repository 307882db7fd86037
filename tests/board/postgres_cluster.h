// SPDX-License-Identifier: MIT
// A throw-away PostgreSQL cluster for a test: made in a temporary folder the postgres user owns,
// run with runuser (PostgreSQL refuses root), reached over a Unix socket in that folder only,
// and removed at the end. No service of the machine is used.
#pragma once

#include <string>

namespace hunts {

class PostgresCluster {
public:
    PostgresCluster();  // check Ready() before use
    ~PostgresCluster();
    bool Ready() const { return ready_; }
    const std::string& why() const { return why_; }
    std::string Url() const;  // postgresql://... over the folder's socket
    bool Stop();
    bool Start();

private:
    std::string Bin(const std::string& program) const;
    std::string dir_, why_;
    bool ready_ = false;
};

}  // namespace hunts
