// SPDX-License-Identifier: MIT
#include "board/server/rate_limit.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace board {

namespace {
constexpr std::size_t kKeyBytes = 32;
// Not a hard cap: going over it makes Take sweep out full buckets, and those still refilling stay.
constexpr std::size_t kMostBuckets = 100000;
}  // namespace

RateLimit::RateLimit(std::vector<unsigned char> key, double per_minute, double burst)
    : key_(std::move(key)), per_second_(per_minute / 60.0), burst_(burst) {}

// May be called from several threads: the hash is computed outside the lock, the buckets are
// touched only under it.
bool RateLimit::Take(const std::string& address) {
    if (per_second_ <= 0) return true;
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(address.data()),
                       address.size(), key_.data(), key_.size());
    const std::string id(reinterpret_cast<const char*>(hash), sizeof hash);
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    if (buckets_.size() > kMostBuckets) {
        // Full buckets say nothing: forget them.
        std::erase_if(buckets_, [&](const auto& b) {
            // A bucket that would be full by now acts just like a new one, so dropping it changes
            // no answer.
            return b.second.tokens +
                       std::chrono::duration<double>(now - b.second.at).count() * per_second_ >=
                   burst_;
        });
    }
    // An address not seen before starts with a full bucket; for a known one the existing bucket is
    // kept.
    auto [it, fresh] = buckets_.try_emplace(id, Bucket{burst_, now});
    Bucket& b = it->second;
    // Refills for the time passed, up to the burst. At 600 a minute, an empty bucket holds 20
    // after two seconds.
    b.tokens = std::min(burst_,
                        b.tokens + std::chrono::duration<double>(now - b.at).count() * per_second_);
    b.at = now;
    // A refusal costs nothing, and the fraction gained so far is kept.
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

std::vector<unsigned char> LoadOrMakeKey(const std::string& path) {
    std::vector<unsigned char> key(kKeyBytes);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        const ssize_t n = read(fd, key.data(), key.size());
        close(fd);
        if (n != static_cast<ssize_t>(key.size()))
            throw std::runtime_error(path + ": not a key of 32 bytes");
        return key;
    }
    // Only a missing file leads to a new key; one that exists but cannot be opened is an error,
    // not replaced.
    if (errno != ENOENT) throw std::runtime_error(path + ": cannot be read");
    randombytes_buf(key.data(), key.size());
    // Written in full and synced under another name, then renamed, so a crash midway leaves no
    // short key at `path`.
    const std::string temp = path + ".new";
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || write(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size()) ||
        fsync(fd) != 0 || close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0)
        throw std::runtime_error(path + ": the key cannot be written");
    return key;
}

}  // namespace board
