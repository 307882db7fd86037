// SPDX-License-Identifier: MIT
// Hunts are checked by frostmere-verify in child processes, at most `workers` at once. Each child
// gets the recording on standard input, limits on CPU time, memory, files and processes, only the
// system calls a verifier makes (verifier_filter.h), no other descriptors, an empty working folder
// and a wall-clock deadline: a hostile recording can crash or hang only its own child.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace board {

struct Check {
    enum class Kind { answered, failed, busy } kind = Kind::failed;
    std::string output;  // answered: the verifier's JSON
    std::string why;     // failed: crashed, timed out, said nothing readable
};

struct PoolSettings {
    std::string verifier;     // the program's path
    std::string working_dir;  // an empty folder the children start in
    int workers = 1;
    std::chrono::milliseconds deadline{10000};
    std::chrono::milliseconds queue_wait{5000};  // longer than this for a worker: busy
    int cpu_seconds = 5;
    long memory_bytes = 512L << 20;
};

class VerifierPool {
public:
    explicit VerifierPool(PoolSettings settings);
    Check Run(const std::vector<unsigned char>& recording, const std::string& today);

private:
    Check RunChild(const std::vector<unsigned char>& recording, const std::string& today);

    PoolSettings settings_;
    std::vector<unsigned char> filter_;  // the seccomp program, made once before any fork
    std::mutex mutex_;
    std::condition_variable free_;
    int running_ = 0;
};

}  // namespace board
