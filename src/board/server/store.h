// SPDX-License-Identifier: MIT
// Where the board keeps its hunts: one schema for SQLite and PostgreSQL, created and migrated by
// the server. Every accepted hunt is written with its recording in one transaction, and the
// transaction is on disk before Add returns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace board {

struct Hunt {
    int64_t id = 0;
    std::string day;  // YYYY-MM-DD
    std::string name;
    int32_t score = 0;
    std::array<int32_t, 4> catches{};  // chicken, rabbit, mouse, deer
    uint32_t frames = 0;
    uint32_t random_value = 0;
    std::string state;   // the final state's hash, 16 hex digits
    uint32_t rules = 0;  // the version of the game's rules it was played by
    int64_t when = 0;    // seconds since 1970, UTC
    int64_t rank = 0;    // on the day's board (filled by Board and Add)
};

struct Placed {
    Hunt hunt;
    int64_t of = 0;        // visible hunts of the day
    bool created = false;  // false: the same game was sent before; this is that hunt
};

// The database cannot take or give it now (down, full, locked): the request may be tried again.
struct Unavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store {
public:
    virtual ~Store() = default;
    // `played`: what identifies the game (random value, frames, final state): a second hunt
    // with the same one is the first.
    virtual Placed Add(const Hunt& hunt, const std::string& played,
                       const std::vector<unsigned char>& recording) = 0;
    // The day's visible hunts, best first (equal scores: the earlier first).
    virtual std::vector<Hunt> Board(const std::string& day, int limit) = 0;
    virtual std::optional<Hunt> Find(int64_t id) = 0;  // not a hidden one
    virtual std::optional<std::vector<unsigned char>> Recording(int64_t id) = 0;
    // Takes a hunt off the board; false when there is no such hunt.
    virtual bool Hide(int64_t id) = 0;
    virtual void Check() = 0;  // throws Unavailable when the database does not answer
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://"); throws std::runtime_error.
std::unique_ptr<Store> OpenStore(const std::string& database);

std::unique_ptr<Store> OpenSqlite(const std::string& path);
std::unique_ptr<Store> OpenPostgres(const std::string& url);

// The schema's steps; step i (from 1) brings the schema to version i.
struct Dialect {
    const char* id_column;  // the hunts' key
    const char* blob_type;
};
std::vector<std::string> SchemaSteps(const Dialect& dialect);

}  // namespace board
