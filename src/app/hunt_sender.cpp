// SPDX-License-Identifier: MIT
#include "app/hunt_sender.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "app/user_dir.h"
#include "platform/files/files.h"
#include "platform/replay/replay.h"

namespace {

// The board takes at most this much; a larger file was never a hunt of ours.
constexpr std::size_t kMaxHuntBytes = 1u << 20;
constexpr const char* kAnonymous = "anonymous";

struct Job {
    std::string path;                 // the hunt's outbox file
    std::vector<unsigned char> file;  // to write there first; empty when it is there already
    bool shown = false;               // the result screen waits for its outcome
};

// Shared with the worker, which may outlive the game's exit by a few seconds.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    bool busy = false;
    SendStatus status;
    BoardSetup setup;
};

struct Sending {
    BoardSetup setup;
    bool allowed = false;
    std::shared_ptr<Shared> shared;
    std::thread worker;
    PagePost page;               // a page's posts
    std::optional<Job> posting;  // a page's post under way
    ~Sending() {
        if (worker.joinable()) worker.detach();
    }
};

Sending& S() {
    static Sending s;
    return s;
}

bool MakeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Moved aside, never to be sent again; removed if even that fails.
void SetAside(const std::string& outbox, const std::string& path, const std::string& why) {
    const std::string folder = outbox + "/refused";
    const std::string name = path.substr(path.rfind('/') + 1);
    std::fprintf(stderr, "frostmere: the board refused %s (%s); it is kept in %s\n", name.c_str(),
                 why.c_str(), folder.c_str());
    if (!MakeFolder(folder) || std::rename(path.c_str(), (folder + "/" + name).c_str()) != 0)
        std::remove(path.c_str());
}

// The hunt's bytes, its outbox file written first; nothing when there is nothing to send (sent
// by another game meanwhile, or not a hunt and set aside).
std::optional<std::vector<unsigned char>> Prepare(const BoardSetup& setup, Job& job) {
    if (!job.file.empty()) {
        std::string error;
        if (!MakeFolders(setup.outbox, error))
            std::fprintf(stderr, "frostmere: %s\n", error.c_str());
        const files::WriteResult written = files::WriteWholeFile(
            job.path,
            std::string_view(reinterpret_cast<const char*>(job.file.data()), job.file.size()));
        if (!written.ok) std::fprintf(stderr, "frostmere: %s\n", written.message.c_str());
        return std::move(job.file);
    }
    files::ReadResult read = files::ReadBounded(job.path, kMaxHuntBytes);
    if (!read.ok && read.error == ENOENT) return std::nullopt;
    replay::Tape tape;
    std::string error = read.message;
    if (!read.ok || !replay::ParseTape(read.bytes.data(), read.bytes.size(), tape, error)) {
        SetAside(setup.outbox, job.path, error);
        return std::nullopt;
    }
    return std::move(read.bytes);
}

// The board's answer to one hunt: false when it could not be reached (the rest waits too).
bool Settle(Shared& shared, const BoardSetup& setup, const Job& job, const board::Reply& reply) {
    SendStatus status;
    status.reason = reply.reason;
    switch (reply.kind) {
        case board::Reply::Kind::accepted:
            status.state = SendState::accepted;
            status.rank = reply.rank;
            status.of = reply.of;
            status.day = reply.day;
            std::remove(job.path.c_str());
            break;
        case board::Reply::Kind::refused:
            status.state = SendState::refused;
            SetAside(setup.outbox, job.path, reply.reason);
            break;
        case board::Reply::Kind::unreachable:
            status.state = SendState::later;
            std::fprintf(stderr,
                         "frostmere: the board cannot be reached (%s); the hunt waits in %s\n",
                         reply.reason.c_str(), setup.outbox.c_str());
            break;
    }
    if (job.shown) {
        std::lock_guard lock(shared.mutex);
        shared.status = status;
    }
    return reply.kind != board::Reply::Kind::unreachable;
}

// The board is down: what is left waits for the next start, except a hunt the player is
// waiting on, which gets its own try. The caller holds the mutex.
void PutOff(std::deque<Job>& jobs) {
    std::erase_if(jobs, [](const Job& j) { return !j.shown; });
}

// One hunt, on the worker: false when the board cannot be reached.
bool Deliver(Shared& shared, const BoardSetup& setup, Job& job) {
    const std::optional<std::vector<unsigned char>> bytes = Prepare(setup, job);
    if (!bytes) return true;
    return Settle(shared, setup, job,
                  setup.send(setup.url, setup.name.empty() ? kAnonymous : setup.name, *bytes));
}

void Work(std::shared_ptr<Shared> shared) {
    for (;;) {
        Job job;
        BoardSetup setup;
        {
            std::unique_lock lock(shared->mutex);
            shared->busy = false;
            shared->idle.notify_all();
            shared->wake.wait(lock, [&] { return !shared->jobs.empty(); });
            job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
            shared->busy = true;
            setup = shared->setup;
        }
        if (!Deliver(*shared, setup, job)) {
            std::lock_guard lock(shared->mutex);
            PutOff(shared->jobs);
        }
    }
}

void Enqueue(Job job) {
    Sending& s = S();
    if (!s.shared) {
        s.shared = std::make_shared<Shared>();
        s.shared->setup = s.setup;
        // A page has no threads: KeepSending does the work between frames.
        if (!s.page.start) s.worker = std::thread(Work, s.shared);
    }
    std::lock_guard lock(s.shared->mutex);
    if (job.shown) s.shared->status = SendStatus{SendState::sending, 0, 0, "", ""};
    s.shared->jobs.push_back(std::move(job));
    s.shared->wake.notify_one();
}

}  // namespace

void SendThroughPage(const PagePost& post) {
    S().page = post;
}

void SetUpSending(const BoardSetup& setup, bool allowed) {
    S().setup = setup;
    S().allowed = allowed;
}

bool BoardConfigured() {
    const BoardSetup& setup = S().setup;
    return S().allowed &&
           ((!setup.url.empty() && setup.send) || (S().page.start && S().page.answered));
}

bool SendAlways() {
    return BoardConfigured() && S().setup.send_always;
}

std::string OutboxFolder() {
    std::string folder, error;
    return UserDirPath(folder, error) ? folder + "/outbox" : "";
}

void SendOutbox() {
    if (!BoardConfigured() || S().setup.outbox.empty()) return;
    DIR* dir = ::opendir(S().setup.outbox.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".rec") == 0 && name[0] != '.')
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat st {};
        const std::string path = S().setup.outbox + "/" + name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) Enqueue({path, {}, false});
    }
}

void SendHunt(std::vector<unsigned char> file, const std::string& key) {
    if (!BoardConfigured() || S().setup.outbox.empty()) return;
    Enqueue({S().setup.outbox + "/" + key + ".rec", std::move(file), true});
}

void KeepSending() {
    Sending& s = S();
    if (!s.shared || !s.page.start) return;
    Shared& shared = *s.shared;
    if (s.posting) {
        board::Reply reply;
        if (!s.page.answered(reply)) return;
        const Job job = std::move(*s.posting);
        s.posting.reset();
        if (!Settle(shared, s.setup, job, reply)) PutOff(shared.jobs);
    }
    while (!s.posting && !shared.jobs.empty()) {
        Job job = std::move(shared.jobs.front());
        shared.jobs.pop_front();
        const std::optional<std::vector<unsigned char>> bytes = Prepare(s.setup, job);
        if (!bytes) continue;
        if (s.page.start(*bytes)) {
            s.posting = std::move(job);
        } else {
            board::Reply none;
            none.reason = "the page cannot post";
            if (!Settle(shared, s.setup, job, none)) PutOff(shared.jobs);
        }
    }
}

SendStatus HuntStatus() {
    if (!S().shared) return {};
    std::lock_guard lock(S().shared->mutex);
    return S().shared->status;
}

void ForgetHunt() {
    if (!S().shared) return;
    std::lock_guard lock(S().shared->mutex);
    S().shared->status = SendStatus{};
}

bool FinishSending(int ms) {
    Sending& s = S();
    if (!s.shared) return true;
    // A page is never left this way; what is not sent is in its outbox.
    if (s.page.start) return !s.posting && s.shared->jobs.empty();
    bool done = false;
    {
        std::unique_lock lock(s.shared->mutex);
        done = s.shared->idle.wait_for(lock, std::chrono::milliseconds(ms),
                                       [&] { return !s.shared->busy && s.shared->jobs.empty(); });
    }
    // The worker waits for work forever, or is in the middle of a send that took too long:
    // either way it ends with the process, holding its own share of what it uses.
    if (s.worker.joinable()) s.worker.detach();
    s.shared.reset();
    return done;
}
