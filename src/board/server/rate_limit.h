// SPDX-License-Identifier: MIT
// Requests per address, counted under a keyed hash of the address so that no address is kept
// in the clear, even in memory. Each address has a bucket of `burst` requests, refilled at
// `per_minute`.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace board {

class RateLimit {
public:
    // `key`: 32 bytes. per_minute 0: no limit.
    RateLimit(std::vector<unsigned char> key, double per_minute, double burst);
    // Takes one request from the address's bucket; false when it is empty.
    bool Take(const std::string& address);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<unsigned char> key_;
    double per_second_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// The key in `path`, made (32 random bytes, mode 0600) when the file does not exist yet.
std::vector<unsigned char> LoadOrMakeKey(const std::string& path);

}  // namespace board
