// SPDX-License-Identifier: MIT
#include "platform/board/board_client.h"

namespace board {

namespace {

// Posts a hunt to a board over HTTP and turns whatever comes back into a Reply. Send gets the
// address from HuntsAddress, runs one blocking curl transfer and passes status and body to
// ReadReply, which picks the fields out of the JSON; ReadAnswer then settles the outcome.
// ReadAnswer needs no curl, so Emscripten builds have it too. Text from the board goes through
// Printable before it reaches a Reply.
constexpr std::size_t kMaxReason = 80;

// What the screen may show of a text from outside: printable, one line, short.
std::string Printable(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && out.size() < kMaxReason; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != 0x7f) out += static_cast<char>(c);
    }
    // A UTF-8 sequence cut at the end would draw as garbage.
    std::size_t keep = out.size();
    while (keep > 0 && (static_cast<unsigned char>(out[keep - 1]) & 0xc0) == 0x80) --keep;
    // keep now ends at the last byte that is not a continuation byte. If that is a lead byte, the
    // bytes from there on are counted: a two-byte letter of which only the first byte fitted has 1
    // of 2 and goes, while a complete one stays.
    if (keep > 0 && static_cast<unsigned char>(out[keep - 1]) >= 0xc0) {
        const auto lead = static_cast<unsigned char>(out[keep - 1]);
        const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        if (out.size() - (keep - 1) < length) out.resize(keep - 1);
    }
    return out;
}

}  // namespace

Reply ReadAnswer(const Answer& a) {
    Reply r;
    r.status = a.status;
    if (a.status == 200 || a.status == 201) {
        // All three must be there; a success status without a rank leaves r's kind at its default
        // and gives only a reason.
        if (a.object && a.rank && a.of) {
            r.kind = Reply::Kind::accepted;
            r.rank = *a.rank;
            r.of = *a.of;
            if (a.day) r.day = Printable(*a.day);
            return r;
        }
        r.reason = "the board's answer made no sense";
        return r;
    }
    // The board's own words win over the fixed texts below, unless nothing printable is left of
    // them.
    const std::string said = a.object && a.error ? Printable(*a.error) : "";
    if (a.status == 413) {
        r.kind = Reply::Kind::refused;
        r.reason = said.empty() ? "too large for the board" : said;
    } else if (a.status == 400 || a.status == 422) {
        r.kind = Reply::Kind::refused;
        r.reason = said.empty() ? "refused by the board" : said;
    } else {
        // 429, 503 and anything unexpected: the hunt may go later.
        r.reason = said.empty() ? "the board answered " + std::to_string(a.status) : said;
    }
    return r;
}

}  // namespace board

#ifndef __EMSCRIPTEN__

#include <curl/curl.h>

#include <mutex>
#include <nlohmann/json.hpp>

namespace board {

namespace {

constexpr long kConnectMs = 3000;
constexpr long kWholeMs = 8000;
// A board's answer is a line of JSON; anything much longer is not one.
constexpr std::size_t kMaxAnswer = 64 * 1024;

// With 60 KB held, a further 5 KB is refused whole: returning 0 instead of the byte count makes
// curl_easy_perform fail, and Send reports that.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto& body = *static_cast<std::string*>(user);
    if (body.size() + size * count > kMaxAnswer) return 0;  // curl stops the transfer
    body.append(data, size * count);
    return size * count;
}

// HuntsAddress calls this, so Send gets its address before it opens a handle of its own.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Reply ReadReply(long status, const std::string& body) {
    Answer a;
    a.status = status;
    // With exceptions off, a body that is not JSON gives a discarded value, which is no object, so
    // ReadAnswer sees none of the fields.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    a.object = json.is_object();
    if (a.object) {
        const auto whole = [&json](const char* key) -> std::optional<int> {
            // contains comes first because [] on a const object must not be asked for an absent
            // key. A rank sent as "3" or 3.5 counts as absent.
            if (json.contains(key) && json[key].is_number_integer()) return json[key].get<int>();
            return std::nullopt;
        };
        const auto text = [&json](const char* key) -> std::optional<std::string> {
            if (json.contains(key) && json[key].is_string()) return json[key].get<std::string>();
            return std::nullopt;
        };
        a.rank = whole("rank");
        a.of = whole("of");
        a.day = text("day");
        a.error = text("error");
    }
    return ReadAnswer(a);
}

std::string HuntsAddress(const std::string& board_url, const std::string& name) {
    if (board_url.rfind("http://", 0) != 0 && board_url.rfind("https://", 0) != 0) return "";
    std::string base = board_url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) return "";
    // Escaping keeps the name a single parameter: a b&c becomes a%20b%26c.
    char* escaped = curl_easy_escape(curl, name.c_str(), static_cast<int>(name.size()));
    std::string address = base + "/api/hunts?name=" + (escaped ? escaped : "");
    curl_free(escaped);
    curl_easy_cleanup(curl);
    return address;
}

Reply Send(const std::string& board_url, const std::string& name,
           const std::vector<unsigned char>& hunt) {
    Reply r;
    const std::string address = HuntsAddress(board_url, name);
    if (address.empty()) {
        r.reason = "the board's address is not http:// or https://";
        return r;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.reason = "no HTTP client";
        return r;
    }
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers =
        curl_slist_append(nullptr, "Content-Type: application/x-frostmere-replay");
    headers = curl_slist_append(headers, "Expect:");  // no wait for "100 Continue"
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // a worker thread: no alarm signals
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kWholeMs);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // curl keeps a pointer to the hunt, not a copy, so the vector must outlive the transfer. The
    // explicit size below lets it hold zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(hunt.data()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hunt.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "frostmere");
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // An HTTP error status is still CURLE_OK and goes on to ReadReply; this branch is for
    // transfers that failed, such as a timeout.
    if (code != CURLE_OK) {
        r.reason = Printable(error[0] ? error : curl_easy_strerror(code));
        return r;
    }
    return ReadReply(status, body);
}

}  // namespace board

#endif
