// SPDX-License-Identifier: MIT
#include "board/server/page.h"

#include "board/calendar.h"
#include "board/server/names.h"

namespace board {

namespace {

// Written into the page itself, which is why the policy header in ServePage has to allow inline
// styles.
constexpr const char* kStyle =
    "body{font-family:sans-serif;max-width:48em;margin:1em auto;padding:0 1em;color:#123}"
    "table{border-collapse:collapse;width:100%}th,td{padding:.3em .5em;text-align:right}"
    "td.name,th.name{text-align:left}tr:nth-child(even){background:#eef4f8}"
    "nav{display:flex;gap:1em;align-items:center;margin:1em 0}th img{vertical-align:middle}";

// The columns of catches, in the order of a hunt's catches: the picture's name and the words.
constexpr struct {
    // Becomes part of the picture's path, as in /animals/deer.png, so it must match the name the
    // picture is served under.
    const char* name;
    const char* label;
} kSpecies[] = {
    {"chicken", "Chickens"}, {"rabbit", "Rabbits"}, {"mouse", "Mice"}, {"deer", "Deer"}};

}  // namespace

// Builds the whole page in one string and sends it with its headers. The player's name is the one
// text here that comes from a sender, so it goes through EscapeHtml; the rest is numbers,
// formatted dates and fixed text.
void ServePage(Store& store, int64_t day, bool play, httplib::Response& res) {
    const std::string date = calendar::FormatDay(day);
    // Decides whether the rows below link to recordings: until the day is closed they show a note
    // instead, so nobody can copy a hunt that still counts.
    const bool closed = calendar::IsClosed(day, calendar::NowSeconds());
    std::string html;
    html.reserve(16384);
    html +=
        "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
        "<title>Frostmere board: " +
        date + "</title><style>" + kStyle + "</style></head><body>";
    html += "<h1>Frostmere daily hunt <time id=\"day\">" + date + "</time></h1><nav>";
    // Day 0 is the earliest day linked to, so its page has no link back.
    if (day > 0)
        html += "<a href=\"/day/" + calendar::FormatDay(day - 1) + "\">&larr; day before</a>";
    html += "<a href=\"/day/" + calendar::FormatDay(day + 1) +
            "\">day after &rarr;</a>"
            "<form action=\"/day\" method=\"get\"><input type=\"date\" name=\"d\" value=\"" +
            date + "\" aria-label=\"day\"> <button>Show</button></form>";
    if (play) html += "<a id=\"play\" href=\"/play\">play today's hunt</a>";
    html += "</nav>";
    const std::vector<Hunt> hunts = store.Board(date, 100);
    if (hunts.empty()) {
        html += "<p id=\"empty\">No hunts yet.</p>";
    } else {
        html +=
            "<table id=\"board\"><thead><tr><th>#</th><th class=\"name\">Name</th>"
            "<th>Score</th>";
        // Each species by its picture, named in words where pictures are not shown.
        for (const auto& [name, label] : kSpecies)
            html += std::string("<th><img src=\"/animals/") + name + ".png\" alt=\"" + label +
                    "\" width=\"32\" height=\"32\"></th>";
        html += "<th>Recording</th></tr></thead><tbody>";
        for (const Hunt& h : hunts) {
            // The rank comes from the store, not from the row's position in this loop.
            html += "<tr><td>" + std::to_string(h.rank) + "</td><td class=\"name\">" +
                    EscapeHtml(h.name) + "</td><td class=\"score\">" + std::to_string(h.score) +
                    "</td>";
            // The cells follow the order of the catches and the headings follow kSpecies. Nothing
            // ties the two together but that order, so a species added or moved in one must be
            // changed in the other.
            for (int32_t c : h.catches) html += "<td>" + std::to_string(c) + "</td>";
            if (closed) {
                // One path serves both links: the download, and the review parameter that tells
                // the game which recording to play. Hunt 7 gives /hunts/7.rec.
                const std::string rec = "/hunts/" + std::to_string(h.id) + ".rec";
                html +=
                    "<td><a href=\"" + rec + "\" download>hunt " + std::to_string(h.id) + "</a>";
                // The page this board serves plays it again, every animal shown.
                if (play)
                    html += " <a class=\"watch\" href=\"/play/?review=" + rec + "\">watch</a>";
                html += "</td></tr>";
            } else
                html += "<td>after the day</td></tr>";
        }
        html += "</tbody></table>";
    }
    html += "</body></html>";
    // With everything off by default, the browser runs no script on this page, even if markup got
    // into it. Pictures and the date form are limited to the board's own origin, so a script, a
    // font or an outside picture added to the page needs a change here too.
    res.set_header(
        "Content-Security-Policy",
        "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; form-action 'self'");
    // Keeps the browser to the declared type instead of guessing one from the content.
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(html, "text/html; charset=utf-8");
}

// Inserts the tag right after the first exact "<head>". In "<html><head><title>" that is found at
// 6, so the text is split at 12. A page without that exact tag, for instance one with attributes
// on it, comes back unchanged.
std::string MarkPlayPage(const std::string& html) {
    static const std::string head = "<head>";
    const auto at = html.find(head);
    if (at == std::string::npos) return html;
    return html.substr(0, at + head.size()) +
           "<meta name=\"frostmere-board\" content=\"/api/hunts\">" + html.substr(at + head.size());
}

}  // namespace board
