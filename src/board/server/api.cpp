// SPDX-License-Identifier: MIT
#include "board/server/api.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "board/calendar.h"
#include "board/server/animal_pictures.h"
#include "board/server/names.h"
#include "board/server/page.h"

namespace board {

namespace {

using nlohmann::json;

void Json(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// `error` is a fixed word for programs to test, `detail` a sentence for people, left out when
// empty. Handlers write `return Error(...)` to answer and stop in one step.
void Error(httplib::Response& res, int status, const std::string& error,
           const std::string& detail = "") {
    json body{{"error", error}};
    if (!detail.empty()) body["detail"] = detail;
    Json(res, status, body);
}

std::string IsoTime(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // The reentrant form, because the server runs handlers on several threads and gmtime shares
    // one buffer. It yields UTC, which the literal Z in the format relies on.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// The order of the four counts is fixed by position and must match the one in which PostHunt fills
// `catches`.
json Catches(const Hunt& h) {
    return {{"chicken", h.catches[0]},
            {"rabbit", h.catches[1]},
            {"mouse", h.catches[2]},
            {"deer", h.catches[3]}};
}

// Serves the board's rows, which are shown while a day is still open, as well as single hunts. It
// leaves out `random_value` and `state`.
json HuntJson(const Hunt& h) {
    return {{"id", h.id},         {"day", h.day},
            {"rank", h.rank},     {"name", h.name},
            {"score", h.score},   {"catches", Catches(h)},
            {"frames", h.frames}, {"when", IsoTime(h.when)},
            {"rules", h.rules}};
}

// The address requests are counted under: the peer, or behind a trusted proxy the address it
// saw (the last one it added; those before it are the sender's to write).
std::string Address(const httplib::Request& req, bool trust_proxy) {
    if (trust_proxy && req.has_header("X-Forwarded-For")) {
        std::string list = req.get_header_value("X-Forwarded-For");
        const auto comma = list.rfind(',');
        // With "a, b" this takes " b", and the trimming below makes it "b". If nothing but blanks
        // is left, the peer's address is used instead.
        std::string last = comma == std::string::npos ? list : list.substr(comma + 1);
        const auto first = last.find_first_not_of(" \t");
        const auto end = last.find_last_not_of(" \t");
        if (first != std::string::npos) return last.substr(first, end - first + 1);
    }
    return req.remote_addr;
}

std::optional<int64_t> IdOf(const std::string& text) {
    // At most 18 digits always fit in an int64_t, so stoll cannot overflow, and with digits only
    // it cannot meet a sign or a blank. The board's `limit` is read with it too.
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// A hunt whose day is over everywhere, else why not as an HTTP answer.
std::optional<Hunt> ClosedHunt(Store& store, const std::string& id_text, httplib::Response& res) {
    // A malformed id and an unknown one get the same 404. On every failure the answer is already
    // in `res`, so the caller only has to return.
    const auto id = IdOf(id_text);
    const std::optional<Hunt> hunt = id ? store.Find(*id) : std::nullopt;
    if (!hunt) {
        Error(res, 404, "no-such-hunt");
        return std::nullopt;
    }
    const auto day = calendar::ParseDay(hunt->day);
    // A stored day that does not parse counts as not closed, so the hunt is withheld.
    if (!day || !calendar::IsClosed(*day, calendar::NowSeconds())) {
        Error(res, 403, "day-open", "recordings are shown once their day has closed everywhere");
        return std::nullopt;
    }
    return hunt;
}

// Goes from cheap to costly: name and size first, then the verifier, then the day, and the store
// last, so a refused hunt leaves nothing stored. Score, catches and day are taken from the
// verifier's verdict, and only the name from the request.
void PostHunt(const Routes& r, const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.get_param_value("name");
    // get_param_value gives the first value only, so a repeated name is refused rather than
    // silently picked from.
    if (req.get_param_value_count("name") != 1 || !IsGoodName(name))
        return Error(res, 422, "bad-name", "a name is 1 to 24 characters of printable UTF-8");
    if (req.body.size() > kMostHuntBytes) return Error(res, 413, "too-large");
    const std::vector<unsigned char> recording(req.body.begin(), req.body.end());
    // Read once, so that the day given to the verifier, the open-day test and the stored time
    // agree even if the check runs past midnight.
    const int64_t now = calendar::NowSeconds();
    const Check check = r.pool->Run(recording, calendar::FormatDay(calendar::DayOf(now)));
    // Busy is a 503, since the same recording may be sent again later; a failed check is a 422.
    if (check.kind == Check::Kind::busy) return Error(res, 503, "busy", check.why);
    if (check.kind == Check::Kind::failed) return Error(res, 422, "unverifiable", check.why);
    // With exceptions turned off, bad JSON gives a discarded value, which is_object() below
    // refuses.
    const json verdict = json::parse(check.output, nullptr, false);
    if (!verdict.is_object() || !verdict.contains("ok"))
        return Error(res, 422, "unverifiable", "the verifier said nothing readable");
    if (!verdict.value("ok", false))
        return Error(res, 422, verdict.value("reason", "refused"), verdict.value("detail", ""));
    // A missing day and an unreadable one both end as nothing and are answered "not-daily".
    const std::optional<int64_t> day =
        verdict.contains("day") ? calendar::ParseDay(verdict.value("day", "")) : std::nullopt;
    if (!day) return Error(res, 422, "not-daily", "not the daily hunt of an open day");
    // Judged by the server's clock at arrival, not by any time in the recording.
    if (!calendar::IsOpen(*day, now))
        return Error(res, 422, "day-not-open",
                     calendar::FormatDay(*day) + " is not today or yesterday anywhere");

    Hunt hunt;
    hunt.day = calendar::FormatDay(*day);
    hunt.name = name;
    hunt.score = verdict.value("score", 0);
    // at() throws when the key is missing, which the exception handler in AddRoutes turns into a
    // 500, while value() falls back to its default.
    const json& c = verdict.at("catches");
    hunt.catches = {c.value("chicken", 0), c.value("rabbit", 0), c.value("mouse", 0),
                    c.value("deer", 0)};
    hunt.frames = verdict.value("frames", 0u);
    const json& values = verdict.at("random_values");
    // Only the first value is kept, and 0 stands for an empty list.
    hunt.random_value = values.empty() ? 0u : values[0].get<uint32_t>();
    hunt.state = verdict.value("state", "");
    hunt.rules = verdict.value("rules", 0u);
    hunt.when = now;
    // What was played, not the file's bytes: a re-encoded or cut copy is the same hunt.
    const std::string played = verdict.value("played", "");
    if (played.empty()) return Error(res, 422, "unverifiable", "the verifier named no game");
    const Placed placed = r.store->Add(hunt, played, recording);
    // 201 for a new hunt, 200 when the store did not create one. The answer is built from
    // `placed.hunt`, because id and rank are never set on the local `hunt`.
    Json(res, placed.created ? 201 : 200,
         {{"id", placed.hunt.id},
          {"day", placed.hunt.day},
          {"score", placed.hunt.score},
          {"catches", Catches(placed.hunt)},
          {"rank", placed.hunt.rank},
          {"of", placed.of}});
}

}  // namespace

// Handlers that need `r` hold their own copy of it, so the caller's Routes need not outlive this
// call; the limit, pool and store behind its pointers are shared between the copies.
void AddRoutes(httplib::Server& server, const Routes& r) {
    // Runs before any route or mounted file is looked up, so pages, pictures and health checks
    // count towards the limit too. Handled ends the request here with the 429.
    server.set_pre_routing_handler([r](const httplib::Request& req, httplib::Response& res) {
        if (r.limit->Take(Address(req, r.trust_proxy)))
            return httplib::Server::HandlerResponse::Unhandled;
        res.set_header("Retry-After", "10");
        Error(res, 429, "too-many-requests");
        return httplib::Server::HandlerResponse::Handled;
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            // An exception_ptr cannot be inspected, so it is thrown again to sort it by type.
            // Unavailable is caught first to get its 503 and Retry-After ahead of the general
            // case.
            try {
                std::rethrow_exception(ep);
            } catch (const Unavailable& e) {
                res.set_header("Retry-After", "5");
                Error(res, 503, "unavailable", e.what());
            } catch (const std::exception& e) {
                Error(res, 500, "internal", e.what());
            } catch (...) {
                Error(res, 500, "internal");
            }
        });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Called for the handlers' own error answers as well, so a body that is already there must
        // be kept. An empty one comes from an unknown address, for example, or from
        // ServeAnimalPicture's 404.
        if (res.body.empty()) {
            const char* what = res.status == 404   ? "not-found"
                               : res.status == 413 ? "too-large"
                               : res.status == 405 ? "method-not-allowed"
                               : res.status == 414 ? "too-long"
                                                   : "bad-request";
            Error(res, res.status, what);
        }
    });

    server.Post("/api/hunts", [r](const httplib::Request& req, httplib::Response& res) {
        PostHunt(r, req, res);
    });
    server.Get("/api/board", [r](const httplib::Request& req, httplib::Response& res) {
        const int64_t today = calendar::DayOf(calendar::NowSeconds());
        // Only a missing `day` means today in UTC; one that is present but unreadable is a 400.
        std::optional<int64_t> day = today;
        if (req.has_param("day")) day = calendar::ParseDay(req.get_param_value("day"));
        if (!day) return Error(res, 400, "bad-day", "a day is YYYY-MM-DD");
        int limit = 50;
        if (req.has_param("limit")) {
            const auto n = IdOf(req.get_param_value("limit"));
            // The range is tested before the cast, as IdOf may return a number too large for an
            // int.
            if (!n || *n < 1 || *n > 1000) return Error(res, 400, "bad-limit", "1 to 1000");
            limit = static_cast<int>(*n);
        }
        // Made an array explicitly, so that a day without hunts gives [] and not null.
        json hunts = json::array();
        for (const Hunt& h : r.store->Board(calendar::FormatDay(*day), limit))
            hunts.push_back(HuntJson(h));
        Json(res, 200, {{"day", calendar::FormatDay(*day)}, {"hunts", hunts}});
    });
    server.Get(R"(/api/hunts/([^/]+))", [r](const httplib::Request& req, httplib::Response& res) {
        if (auto hunt = ClosedHunt(*r.store, req.matches[1], res)) Json(res, 200, HuntJson(*hunt));
    });
    server.Get(R"(/hunts/([^/]+)\.rec)", [r](const httplib::Request& req, httplib::Response& res) {
        // The same gate as for a single hunt's JSON: no recording leaves before its day has closed
        // everywhere.
        const auto hunt = ClosedHunt(*r.store, req.matches[1], res);
        if (!hunt) return;
        const auto bytes = r.store->Recording(hunt->id);
        if (!bytes) return Error(res, 404, "no-such-hunt");
        res.set_header("Content-Disposition",
                       "attachment; filename=\"hunt-" + std::to_string(hunt->id) + ".rec\"");
        // Built from iterators, not from a C string, so zero bytes in the recording survive.
        res.set_content(std::string(bytes->begin(), bytes->end()),
                        "application/x-frostmere-replay");
    });
    server.Get("/api/health", [r](const httplib::Request&, httplib::Response& res) {
        // The result is not looked at: trouble shows only as an exception, which the exception
        // handler answers in place of the 200.
        r.store->Check();
        Json(res, 200, {{"ok", true}});
    });
    server.Get("/", [r](const httplib::Request&, httplib::Response& res) {
        ServePage(*r.store, calendar::DayOf(calendar::NowSeconds()), !r.play_dir.empty(), res);
    });
    server.Get(R"(/day/([^/]+))", [r](const httplib::Request& req, httplib::Response& res) {
        const auto day = calendar::ParseDay(req.matches[1].str());
        if (!day) return Error(res, 404, "bad-day");
        ServePage(*r.store, *day, !r.play_dir.empty(), res);
    });
    server.Get(R"(/animals/([^/]+)\.png)", [](const httplib::Request& req, httplib::Response& res) {
        ServeAnimalPicture(req.matches[1].str(), res);
    });
    server.Get("/day", [](const httplib::Request& req, httplib::Response& res) {
        // The page's date picker.
        const auto day = calendar::ParseDay(req.get_param_value("d"));
        // The date is formatted anew from the parsed day, so no raw query text reaches the
        // Location header. A missing or bad one leads to the front page.
        res.set_redirect(day ? "/day/" + calendar::FormatDay(*day) : "/");
    });
    if (!r.play_dir.empty()) {
        // Mounted at "/play/": served files come before the routes, and "/play" itself must
        // redirect, or the page's relative addresses would resolve at the top.
        server.set_mount_point("/play/", r.play_dir);
        server.Get("/play", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/play/");
        });
        // Called for each file served from the mount, but only the start page, under either of its
        // two addresses, goes through MarkPlayPage.
        server.set_file_request_handler([](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/play/" || req.path == "/play/index.html")
                res.body = MarkPlayPage(res.body);
        });
    }
}

}  // namespace board
