// SPDX-License-Identifier: MIT
// PostgreSQL, for boards served by several processes: the same schema and answers as SQLite.
#include <mutex>
#include <pqxx/pqxx>
#include <type_traits>

#include "board/server/store.h"

namespace board {

namespace {

// Keeps the hunts in PostgreSQL through libpqxx. The constructor brings the schema up to date
// before the store can be used; after that each public call hands a lambda to With, which lends it
// a pooled connection, and the lambda opens its own transaction there. Rows come back through
// RowToHunt, and Place adds the rank. The idle list is the state that threads share, and its mutex
// is not held while a query runs.
constexpr const char* kHuntColumns =
    "id, day, name, score, chicken, rabbit, mouse, deer, frames, random_value, state, submitted, "
    "rules";
// Limits the connections kept, not those in use: with sixteen idle, a further one is closed when
// its work ends.
constexpr std::size_t kMostIdle = 16;

// Reads by position, so the order must stay that of kHuntColumns: the catches are at 4 to 7, the
// rules at 12. The rank is no column and stays 0 until the caller fills it.
Hunt RowToHunt(const pqxx::row& r) {
    Hunt h;
    h.id = r[0].as<int64_t>();
    h.day = r[1].as<std::string>();
    h.name = r[2].as<std::string>();
    h.score = r[3].as<int32_t>();
    for (int i = 0; i < 4; ++i) h.catches[static_cast<std::size_t>(i)] = r[4 + i].as<int32_t>();
    // Read as 64 bits first: a uint32_t such as 4294967295 does not fit a signed 32-bit integer,
    // which is why the column is a BIGINT.
    h.frames = static_cast<uint32_t>(r[8].as<int64_t>());
    h.random_value = static_cast<uint32_t>(r[9].as<int64_t>());
    h.state = r[10].as<std::string>();
    h.when = r[11].as<int64_t>();
    h.rules = static_cast<uint32_t>(r[12].as<int64_t>());
    return h;
}

class PgStore final : public Store {
public:
    explicit PgStore(std::string url) : url_(std::move(url)) {
        With([](pqxx::connection& c) {
            pqxx::work w(c);
            // Boards starting together migrate one at a time.
            w.exec("SELECT pg_advisory_xact_lock(846001)");
            // The advisory lock above lasts until the transaction ends, so a board that waited for
            // it reads the version the other one committed.
            w.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            pqxx::result v = w.exec("SELECT version FROM schema_version");
            int64_t version = 0;
            // A new table gets its single row here; the UPDATE below has no WHERE and would change
            // nothing in an empty table.
            if (v.empty())
                w.exec("INSERT INTO schema_version VALUES (0)");
            else
                version = v[0][0].as<int64_t>();
            const auto steps = SchemaSteps({"BIGSERIAL PRIMARY KEY", "BYTEA"});
            if (version > static_cast<int64_t>(steps.size()))
                throw std::runtime_error("the database is of a newer board");
            // The version counts the steps already done, so it is also the index of the next one:
            // at version 1 of 2, steps[1] runs and 2 is written.
            for (auto i = static_cast<std::size_t>(version); i < steps.size(); ++i) {
                w.exec(steps[i]);
                w.exec("UPDATE schema_version SET version = " + std::to_string(i + 1));
            }
            // PostgreSQL rolls back table changes too, so a step that fails leaves the schema and
            // its version as they were.
            w.commit();
            // With keeps the lambda's result in a variable, so even work without an answer must
            // return something.
            return 0;
        });
    }

    Placed Add(const Hunt& h, const std::string& played,
               const std::vector<unsigned char>& recording) override {
        return With([&](pqxx::connection& c) {
            pqxx::work w(c);
            Placed p;
            // On a conflict DO NOTHING returns no row, so an empty result means the game was
            // already stored.
            pqxx::result inserted = w.exec_params(
                "INSERT INTO hunts (day, name, score, chicken, rabbit, mouse, deer, frames, "
                "random_value, state, played, submitted, rules) VALUES ($1, $2, $3, $4, $5, $6, "
                "$7, "
                "$8, $9, $10, $11, $12, $13) ON CONFLICT (played) DO NOTHING RETURNING id",
                h.day, h.name, h.score, h.catches[0], h.catches[1], h.catches[2], h.catches[3],
                static_cast<int64_t>(h.frames), static_cast<int64_t>(h.random_value), h.state,
                played, h.when, static_cast<int64_t>(h.rules));
            p.created = !inserted.empty();
            // A game sent again keeps the recording it came with first.
            if (p.created) {
                const std::string bytes(recording.begin(), recording.end());
                w.exec_params("INSERT INTO recordings (hunt_id, bytes) VALUES ($1, $2)",
                              inserted[0][0].as<int64_t>(), pqxx::binarystring(bytes));
            }
            // Looked up by `played`, not by id, which serves both cases: a game sent again under
            // another name comes back with the name first stored.
            pqxx::result found = w.exec_params(
                std::string("SELECT ") + kHuntColumns + " FROM hunts WHERE played = $1", played);
            // With catches no Unavailable, so this reaches the caller without a second attempt.
            if (found.empty()) throw Unavailable("the hunt was sent at once by another board");
            p.hunt = RowToHunt(found[0]);
            // Counted before the commit, in the same transaction, which already sees the new hunt.
            Place(w, p);
            w.commit();
            return p;
        });
    }

    std::vector<Hunt> Board(const std::string& day, int limit) override {
        return With([&](pqxx::connection& c) {
            pqxx::read_transaction w(c);
            std::vector<Hunt> out;
            for (const auto& r : w.exec_params(std::string("SELECT ") + kHuntColumns +
                                                   " FROM hunts WHERE day = $1 AND hidden = 0 "
                                                   "ORDER BY score DESC, id LIMIT $2",
                                               day, limit)) {
                out.push_back(RowToHunt(r));
                // The rows come best first, so the count so far is the rank; Place orders by the
                // same score and id.
                out.back().rank = static_cast<int64_t>(out.size());
            }
            return out;
        });
    }

    std::optional<Hunt> Find(int64_t id) override {
        return With([&](pqxx::connection& c) -> std::optional<Hunt> {
            pqxx::read_transaction w(c);
            pqxx::result r = w.exec_params(
                std::string("SELECT ") + kHuntColumns + " FROM hunts WHERE id = $1 AND hidden = 0",
                id);
            if (r.empty()) return std::nullopt;
            Placed p{RowToHunt(r[0])};
            Place(w, p);
            return p.hunt;
        });
    }

    std::optional<std::vector<unsigned char>> Recording(int64_t id) override {
        return With([&](pqxx::connection& c) -> std::optional<std::vector<unsigned char>> {
            pqxx::read_transaction w(c);
            // The hidden flag is not looked at: the recording of a hidden hunt is still returned.
            pqxx::result r = w.exec_params("SELECT bytes FROM recordings WHERE hunt_id = $1", id);
            if (r.empty()) return std::nullopt;
            const pqxx::binarystring b(r[0][0]);
            return std::vector<unsigned char>(b.begin(), b.end());
        });
    }

    bool Hide(int64_t id) override {
        return With([&](pqxx::connection& c) {
            pqxx::work w(c);
            const pqxx::result r = w.exec_params("UPDATE hunts SET hidden = 1 WHERE id = $1", id);
            w.commit();
            // The UPDATE also matches a hunt that is already hidden, so hiding it twice gives true
            // both times.
            return r.affected_rows() == 1;
        });
    }

    void Check() override {
        With([](pqxx::connection& c) {
            pqxx::read_transaction w(c);
            w.exec("SELECT version FROM schema_version");
            return 0;
        });
    }

private:
    // A template, since Add passes a pqxx::work and Find a read_transaction.
    template <typename Tx>
    static void Place(Tx& w, Placed& p) {
        // Counts the hunts ahead of this one. With scores 90 (id 1), 70 (id 2), 70 (id 5) and 40
        // (id 6), hunt 5 has two ahead, so it is third of 4.
        const pqxx::result r = w.exec_params(
            "SELECT COUNT(*), COUNT(*) FILTER (WHERE score > $1 OR (score = $1 AND id < $2)) "
            "FROM hunts WHERE day = $3 AND hidden = 0",
            p.hunt.score, p.hunt.id, p.hunt.day);
        p.of = r[0][0].as<int64_t>();
        p.hunt.rank = r[0][1].as<int64_t>() + 1;
    }

    // Runs `f` on a pooled connection; a connection that broke is dropped, and the failure is
    // the database's absence (503), so a restarted server is found again on a later request.
    template <typename F>
    std::invoke_result_t<F, pqxx::connection&> With(F&& f) {
        // Runs at most twice: both `continue` lines need attempt 0. As `f` may run again, it must
        // build its result from nothing each time.
        for (int attempt = 0;; ++attempt) {
            std::unique_ptr<pqxx::connection> c;
            {
                // Held just to take a connection; connecting and querying happen outside, so a
                // slow query does not hold up other threads.
                std::lock_guard lock(mutex_);
                if (!idle_.empty()) {
                    c = std::move(idle_.back());
                    idle_.pop_back();
                }
            }
            // A kept connection may have died with a restart of the server since its last use:
            // then the work is tried once more on a new one (an Add sent twice is one hunt).
            const bool kept = c != nullptr;
            try {
                if (!c || !c->is_open()) c = std::make_unique<pqxx::connection>(url_);
                auto result = f(*c);
                // Reached only when `f` succeeded. After an exception the connection is not put
                // back, and its unique_ptr closes it.
                std::lock_guard lock(mutex_);
                if (idle_.size() < kMostIdle) idle_.push_back(std::move(c));
                return result;
            } catch (const pqxx::broken_connection& e) {
                if (kept && attempt == 0) continue;
                throw Unavailable(std::string("database: ") + e.what());
            } catch (const pqxx::sql_error& e) {
                // The first two characters are the error's class: 08006 counts as the database
                // being gone, while 23505, a broken unique constraint, is thrown on as it is.
                const std::string state = e.sqlstate();
                // Connection lost, shutting down, out of room, too many clients, serialisation.
                const bool gone = state.rfind("08", 0) == 0 || state.rfind("57", 0) == 0 ||
                                  state.rfind("53", 0) == 0 || state.rfind("40", 0) == 0 ||
                                  state.empty();
                if (!gone) throw;
                if (kept && attempt == 0) continue;
                throw Unavailable(std::string("database: ") + e.what());
            } catch (const pqxx::in_doubt_error& e) {
                // The connection broke during the commit, so whether it took effect is unknown.
                // The caller may send the hunt again, since `played` is unique.
                throw Unavailable(std::string("database: ") + e.what());
            }
        }
    }

    std::string url_;
    std::mutex mutex_;
    // Holds connections nobody is using; one in use belongs to the local pointer in With.
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
};

}  // namespace

// The constructor connects and migrates, so a returned store has already reached its database.
std::unique_ptr<Store> OpenPostgres(const std::string& url) {
    return std::make_unique<PgStore>(url);
}

}  // namespace board
