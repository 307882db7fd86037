// SPDX-License-Identifier: MIT
// The embedded default: one file, WAL, every commit synced before it is acknowledged.
#include <sqlite3.h>

#include <mutex>

#include "board/calendar.h"
#include "board/server/store.h"

namespace board {

namespace {

// Keeps the hunts in one SQLite file through two connections, one for writing and one for reading,
// each behind its own mutex. Db wraps a connection and Stmt a prepared statement; a failed
// prepare, step or Exec ends in Fail, which picks the exception. Opening the store migrates the
// schema on the writer before anything is read. Add and Hide use the writer and the lookups the
// reader, so with the WAL journal a read need not wait for a write in progress.
constexpr const char* kHuntColumns =
    "id, day, name, score, chicken, rabbit, mouse, deer, frames, random_value, state, submitted, "
    "rules";

// One connection, one statement at a time.
class Db {
public:
    // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so callers must use it
    // from one thread at a time; the store's mutexes see to that.
    explicit Db(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still leaves a handle, which holds the message. It is closed
            // here because the destructor does not run when the constructor throws.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error(path + ": " + why);
        }
        // A lock held elsewhere is waited out for up to 5000 ms before SQLITE_BUSY comes back,
        // which Fail turns into Unavailable.
        sqlite3_busy_timeout(db_, 5000);
        // Foreign keys and the sync level are settings of the connection, not of the file, so each
        // Db sets them. FULL syncs the WAL at every commit, on which Add's durability rests.
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    }
    ~Db() { sqlite3_close_v2(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // Copied and freed before Fail, which throws and would otherwise leak SQLite's
            // message.
            const std::string why = error ? error : "?";
            sqlite3_free(error);
            Fail(why);
        }
    }

    // A statement with its parameters bound, stepped by the caller.
    class Stmt {
    public:
        // SQLite keeps its own copy of the text, so `sql` may point into a temporary string. After
        // a failed prepare s_ is null and there is nothing to finalize.
        Stmt(Db& db, const char* sql) : db_(db) {
            if (sqlite3_prepare_v2(db.db_, sql, -1, &s_, nullptr) != SQLITE_OK)
                db.Fail(sqlite3_errmsg(db.db_));
        }
        ~Stmt() { sqlite3_finalize(s_); }
        // Parameters count from 1, while the columns read below count from 0. Narrower integers
        // such as the uint32_t frames widen to this overload with their value kept.
        Stmt& Bind(int i, int64_t v) {
            sqlite3_bind_int64(s_, i, v);
            return *this;
        }
        Stmt& Bind(int i, const std::string& v) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the string need not live
            // until Step.
            sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            return *this;
        }
        Stmt& Bind(int i, const std::vector<unsigned char>& v) {
            sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            return *this;
        }
        // True means a row is ready to read, false that the statement is finished. An INSERT or
        // UPDATE without RETURNING does all its work in one Step.
        bool Step() {
            const int rc = sqlite3_step(s_);
            if (rc == SQLITE_ROW) return true;
            if (rc == SQLITE_DONE) return false;
            db_.Fail(sqlite3_errmsg(db_.db_));
            return false;
        }
        int64_t Int(int c) { return sqlite3_column_int64(s_, c); }
        std::string Text(int c) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
            // The length is asked for after sqlite3_column_text, which may convert the value and
            // so change its size. A NULL becomes an empty string.
            return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, c))) : "";
        }
        std::vector<unsigned char> Blob(int c) {
            const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(s_, c));
            // For an empty blob SQLite gives a null pointer and a length of 0, which makes an
            // empty vector.
            return std::vector<unsigned char>(p, p + sqlite3_column_bytes(s_, c));
        }
        // Needs a Step that returned true, and columns in the order of kHuntColumns.
        Hunt Row() {
            Hunt h;
            h.id = Int(0);
            h.day = Text(1);
            h.name = Text(2);
            h.score = static_cast<int32_t>(Int(3));
            for (int i = 0; i < 4; ++i)
                h.catches[static_cast<std::size_t>(i)] = static_cast<int32_t>(Int(4 + i));
            h.frames = static_cast<uint32_t>(Int(8));
            h.random_value = static_cast<uint32_t>(Int(9));
            h.state = Text(10);
            h.when = Int(11);
            h.rules = static_cast<uint32_t>(Int(12));
            return h;
        }

    private:
        Db& db_;
        sqlite3_stmt* s_ = nullptr;
    };

    [[noreturn]] void Fail(const std::string& why) {
        // The low byte is the primary code: the extended SQLITE_IOERR_READ is 266, and 266 & 0xff
        // is 10, SQLITE_IOERR. The code is that of the connection's latest call, so Fail must come
        // before any other call on it.
        const int code = sqlite3_errcode(db_) & 0xff;
        // A full disk, a locked or unreadable file: the request may succeed later.
        if (code == SQLITE_FULL || code == SQLITE_IOERR || code == SQLITE_BUSY ||
            code == SQLITE_LOCKED || code == SQLITE_CANTOPEN || code == SQLITE_READONLY ||
            code == SQLITE_NOMEM)
            throw Unavailable("database: " + why);
        throw std::runtime_error("database: " + why);
    }

    sqlite3* db_ = nullptr;
};

class SqliteStore final : public Store {
public:
    // Members are built in the order they are declared, so the writer has created the file and set
    // its journal mode before the reader opens it.
    explicit SqliteStore(const std::string& path) : writer_(path), reader_(path) { Migrate(); }

    Placed Add(const Hunt& hunt, const std::string& played,
               const std::vector<unsigned char>& recording) override {
        // Held for the whole transaction, which belongs to the connection: a statement from
        // another thread would otherwise become part of it.
        std::lock_guard lock(write_mutex_);
        Placed placed;
        try {
            // IMMEDIATE takes the write lock now, so waiting for another process happens here and
            // not halfway through the work.
            writer_.Exec("BEGIN IMMEDIATE");
            Db::Stmt insert(writer_,
                            "INSERT INTO hunts (day, name, score, chicken, rabbit, mouse, deer, "
                            "frames, random_value, state, played, submitted, rules) VALUES "
                            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (played) DO "
                            "NOTHING");
            insert.Bind(1, hunt.day).Bind(2, hunt.name).Bind(3, hunt.score);
            for (int i = 0; i < 4; ++i)
                insert.Bind(4 + i, hunt.catches[static_cast<std::size_t>(i)]);
            insert.Bind(8, hunt.frames).Bind(9, hunt.random_value).Bind(10, hunt.state);
            insert.Bind(11, played).Bind(12, hunt.when).Bind(13, hunt.rules);
            insert.Step();
            // 1 for a new hunt, 0 when `played` was already there. It has to be read before the
            // next INSERT changes the count.
            placed.created = sqlite3_changes(writer_.db_) == 1;
            if (placed.created) {
                // The hunts' id is an INTEGER PRIMARY KEY and so the rowid itself. It is read
                // before the insert into recordings, which has a rowid of its own.
                const int64_t id = sqlite3_last_insert_rowid(writer_.db_);
                Db::Stmt keep(writer_, "INSERT INTO recordings (hunt_id, bytes) VALUES (?, ?)");
                keep.Bind(1, id).Bind(2, recording).Step();
            }
            Db::Stmt find(
                writer_,
                (std::string("SELECT ") + kHuntColumns + " FROM hunts WHERE played = ?").c_str());
            find.Bind(1, played);
            if (!find.Step()) writer_.Fail("the hunt just written is not there");
            placed.hunt = find.Row();
            Place(writer_, placed);
            writer_.Exec("COMMIT");
        } catch (...) {
            // The statements live inside the try block and are finalized by now. The direct call
            // ignores its result, where Exec could throw and replace the first error; if BEGIN
            // failed, there is nothing to roll back.
            sqlite3_exec(writer_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return placed;
    }

    std::vector<Hunt> Board(const std::string& day, int limit) override {
        std::lock_guard lock(read_mutex_);
        Db::Stmt q(reader_, (std::string("SELECT ") + kHuntColumns +
                             " FROM hunts WHERE day = ? AND hidden = 0 ORDER BY score DESC, id "
                             "LIMIT ?")
                                .c_str());
        q.Bind(1, day).Bind(2, limit);
        std::vector<Hunt> out;
        while (q.Step()) {
            out.push_back(q.Row());
            out.back().rank = static_cast<int64_t>(out.size());
        }
        return out;
    }

    std::optional<Hunt> Find(int64_t id) override {
        std::lock_guard lock(read_mutex_);
        Db::Stmt q(reader_, (std::string("SELECT ") + kHuntColumns +
                             " FROM hunts WHERE id = ? AND hidden = 0")
                                .c_str());
        q.Bind(1, id);
        if (!q.Step()) return std::nullopt;
        Placed p{q.Row()};
        // `q` still stands on its row, which keeps the read transaction open, so the count sees
        // the same state of the database as the row.
        Place(reader_, p);
        return p.hunt;
    }

    std::optional<std::vector<unsigned char>> Recording(int64_t id) override {
        std::lock_guard lock(read_mutex_);
        Db::Stmt q(reader_, "SELECT bytes FROM recordings WHERE hunt_id = ?");
        q.Bind(1, id);
        if (!q.Step()) return std::nullopt;
        return q.Blob(0);
    }

    bool Hide(int64_t id) override {
        std::lock_guard lock(write_mutex_);
        Db::Stmt q(writer_, "UPDATE hunts SET hidden = 1 WHERE id = ?");
        q.Bind(1, id).Step();
        // Rows matched are counted even if nothing in them changed, so a hunt already hidden gives
        // true. The single UPDATE commits by itself.
        return sqlite3_changes(writer_.db_) == 1;
    }

    void Check() override {
        std::lock_guard lock(read_mutex_);
        Db::Stmt q(reader_, "SELECT version FROM schema_version");
        q.Step();
    }

private:
    // The hunt's rank among the day's visible hunts, and how many there are.
    static void Place(Db& db, Placed& p) {
        // Each comparison is 1 or 0, so SUM counts the hunts ahead. With two scores of 50, ids 3
        // and 7, hunt 7 gets 1 from hunt 3 and 0 from itself: rank 2 of 2. Over no rows SUM is
        // NULL, which Int reads as 0.
        Db::Stmt q(db,
                   "SELECT COUNT(*), SUM(score > ?1 OR (score = ?1 AND id < ?2)) FROM hunts "
                   "WHERE day = ?3 AND hidden = 0");
        q.Bind(1, p.hunt.score).Bind(2, p.hunt.id).Bind(3, p.hunt.day);
        q.Step();
        p.of = q.Int(0);
        p.hunt.rank = q.Int(1) + 1;
    }

    void Migrate() {
        std::lock_guard lock(write_mutex_);
        // Taken before the version is read, so of two boards starting on one file the second waits
        // and then sees the steps as done.
        writer_.Exec("BEGIN IMMEDIATE");
        try {
            writer_.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            Db::Stmt q(writer_, "SELECT version FROM schema_version");
            int64_t version = 0;
            if (q.Step())
                version = q.Int(0);
            else
                writer_.Exec("INSERT INTO schema_version VALUES (0)");
            const auto steps = SchemaSteps({"INTEGER PRIMARY KEY", "BLOB"});
            if (version > static_cast<int64_t>(steps.size()))
                throw std::runtime_error("the database is of a newer board (schema version " +
                                         std::to_string(version) + ")");
            for (auto i = static_cast<std::size_t>(version); i < steps.size(); ++i) {
                // One step may hold several statements, as the first does; sqlite3_exec runs them
                // in turn.
                writer_.Exec(steps[i]);
                writer_.Exec("UPDATE schema_version SET version = " + std::to_string(i + 1));
            }
            writer_.Exec("COMMIT");
        } catch (...) {
            // Also undoes the steps that worked, and the version with them, so the next start
            // begins from the same place.
            sqlite3_exec(writer_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // No method takes both, so there is no order of locking to keep.
    std::mutex write_mutex_, read_mutex_;
    Db writer_, reader_;
};

}  // namespace

std::unique_ptr<Store> OpenSqlite(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

}  // namespace board
