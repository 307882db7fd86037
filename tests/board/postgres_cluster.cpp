// SPDX-License-Identifier: MIT
#include "board/postgres_cluster.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "board/hunt_files.h"

namespace hunts {

namespace {
// Makes a private database server in a temporary folder, with data, log and socket all under dir_.
// The constructor checks what it needs, hands the folder to postgres, runs initdb and calls
// Start(); a failure it detects leaves ready_ false and the reason in why_, for the test to skip
// with. Stop() and Start() may then be repeated on the same data.
constexpr const char* kBin = "/usr/lib/postgresql/15/bin/";
}

std::string PostgresCluster::Bin(const std::string& program) const {
    return "runuser -u postgres -- " + std::string(kBin) + program;
}

PostgresCluster::PostgresCluster() {
    const passwd* pg = getpwnam("postgres");
    if (geteuid() != 0 || !pg || access((std::string(kBin) + "initdb").c_str(), X_OK) != 0) {
        why_ = "needs root, the postgres user and postgresql-15";
        return;
    }
    char pattern[] = "/tmp/frostmere-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        why_ = "no temporary folder";
        return;
    }
    dir_ = pattern;
    chmod(dir_.c_str(), 0700);
    // The folder was made by root with mode 0700, so the programs run as postgres could not enter
    // it otherwise.
    if (chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
        why_ = "cannot hand the folder to postgres";
        return;
    }
    int status = 0;
    Run(Bin("initdb") + " -D " + dir_ + "/data -A trust -U board --no-sync >/dev/null 2>&1", {},
        &status);
    if (status != 0) {
        why_ = "initdb failed";
        return;
    }
    ready_ = Start();
    if (!ready_) why_ = "pg_ctl start failed";
}

PostgresCluster::~PostgresCluster() {
    // Empty when the constructor gave up before making a folder: nothing to stop or remove.
    if (dir_.empty()) return;
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string PostgresCluster::Url() const {
    // libpq takes a host that begins with a slash as the folder of a Unix socket.
    return "postgresql://board@/postgres?host=" + dir_;
}

bool PostgresCluster::Stop() {
    int status = 0;
    Run(Bin("pg_ctl") + " -D " + dir_ + "/data -m fast -w stop >/dev/null 2>&1", {}, &status);
    return status == 0;
}

bool PostgresCluster::Start() {
    int status = 0;
    Run(Bin("pg_ctl") + " -D " + dir_ + "/data -l " + dir_ + "/log -w -o \"-k " + dir_ +
            " -c listen_addresses='' -c fsync=off\" start >/dev/null 2>&1",
        {}, &status);
    return status == 0;
}

}  // namespace hunts
