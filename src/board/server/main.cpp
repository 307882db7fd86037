// SPDX-License-Identifier: MIT
// frostmere-board: keeps the hunts whose recordings play again to the score they claim.
#include <getopt.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "board/server/api.h"
#include "board/server/connection_cap.h"
#include "build_settings.h"

namespace {

// Threads serving HTTP; a request waits on its check, so there are more of them than workers.
constexpr int kThreads = 64;

// Filled with defaults first, then overwritten field by field by ParseOptions, so an option left
// out keeps the value given here.
struct Options {
    std::string listen = "127.0.0.1:8460";
    std::string database;  // empty: the default file
    // The library may report 0 processors when it cannot tell; ParseOptions raises that to 1.
    int workers = static_cast<int>(std::thread::hardware_concurrency());
    bool trust_proxy = false;
    double rate_limit = 600;                          // requests a minute per address
    std::string play_dir = FROSTMERE_BOARD_PLAY_DIR;  // "" unless the board was built with one
    std::string verifier;
    // A negative value means that nothing is to be hidden. The option takes numbers from 1 up, so
    // main can test for more than 0.
    long hide = -1;
    long verify_seconds = 5;  // CPU seconds of one check; its wall deadline is twice that
    long max_connections = 4 * kThreads;
};

// The defaults printed for --play and --max-connections are computed: an empty built-in directory
// prints as "none", and the cap is 4 * 64 = 256, the same expression as in Options, so change both
// together.
void PrintHelp() {
    std::printf(
        "Usage: frostmere-board [OPTION]...\n"
        "Serves the board of daily hunts: each hunt sent is played again before it counts.\n"
        "  --listen HOST:PORT    where to serve (default 127.0.0.1:8460; port 0: any free one)\n"
        "  --database sqlite:PATH | postgresql://...\n"
        "                        default sqlite:$XDG_DATA_HOME/frostmere-board/board.db\n"
        "  --workers N           hunts checked at once (default: the processors)\n"
        "  --trust-proxy         take the sender's address from X-Forwarded-For\n"
        "  --rate-limit N        requests a minute from one address (default 600; 0: none)\n"
        "  --play DIR            serve the browser game from DIR at /play (default: %s)\n"
        "  --verifier PATH       the verifier (default: frostmere-verify beside this program)\n"
        "  --verify-seconds N    CPU seconds a check may take (default 5; wall clock: twice)\n"
        "  --max-connections N   connections served or waiting at once; more are closed\n"
        "                        unanswered (default %d)\n"
        "  --hide ID             take hunt ID off the board and exit\n"
        "  --help, --version\n"
        "The address key (for counting requests without keeping addresses) is kept in\n"
        "$XDG_DATA_HOME/frostmere-board/address.key, made on the first start.\n",
        *FROSTMERE_BOARD_PLAY_DIR ? FROSTMERE_BOARD_PLAY_DIR : "none", 4 * kThreads);
}

// Returns false for a bad line, which main turns into exit status 2; `o` may be half filled by
// then. With --help or --version it returns true at once with `done` set, so main leaves with
// `code` and later arguments are not looked at.
bool ParseOptions(int argc, char** argv, Options& o, bool& done, int& code) {
    // The letters are only the values getopt_long hands back for the switch below. The short
    // option string is empty, so -l or -d on the command line is an error.
    static const option options[] = {{"listen", required_argument, nullptr, 'l'},
                                     {"database", required_argument, nullptr, 'd'},
                                     {"workers", required_argument, nullptr, 'w'},
                                     {"trust-proxy", no_argument, nullptr, 't'},
                                     {"rate-limit", required_argument, nullptr, 'r'},
                                     {"play", required_argument, nullptr, 'p'},
                                     {"verifier", required_argument, nullptr, 'V'},
                                     {"hide", required_argument, nullptr, 'H'},
                                     {"verify-seconds", required_argument, nullptr, 's'},
                                     {"max-connections", required_argument, nullptr, 'm'},
                                     {"help", no_argument, nullptr, 'h'},
                                     {"version", no_argument, nullptr, 'v'},
                                     {nullptr, 0, nullptr, 0}};
    // Silences getopt's own messages, since main prints one line for any bad command line.
    opterr = 0;
    done = false;
    // Accepts a decimal number only if it fills the whole text and lies in [low, high]. "12x"
    // stops at the x and "" converts nothing, so both fail; an overflow shows only in errno, which
    // strtol never clears itself. `out` is written even on failure, when the caller gives up
    // anyway.
    auto number = [](const char* text, long low, long high, long& out) {
        char* end = nullptr;
        errno = 0;
        out = std::strtol(text, &end, 10);
        return errno == 0 && end != text && *end == '\0' && out >= low && out <= high;
    };
    long n = 0;
    for (int c; (c = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
        switch (c) {
            case 'l':
                o.listen = optarg;
                break;
            case 'd':
                o.database = optarg;
                break;
            case 'w':
                if (!number(optarg, 1, 256, n)) return false;
                o.workers = static_cast<int>(n);
                break;
            case 't':
                o.trust_proxy = true;
                break;
            case 'r':
                // Zero is allowed here, unlike for the other numbers: RateLimit::Take then lets
                // every request through.
                if (!number(optarg, 0, 1000000, n)) return false;
                o.rate_limit = static_cast<double>(n);
                break;
            case 'p':
                o.play_dir = optarg;
                break;
            case 'V':
                o.verifier = optarg;
                break;
            case 'H':
                if (!number(optarg, 1, 1L << 53, o.hide)) return false;
                break;
            case 's':
                if (!number(optarg, 1, 60, o.verify_seconds)) return false;
                break;
            case 'm':
                if (!number(optarg, 1, 65536, o.max_connections)) return false;
                break;
            case 'h':
                PrintHelp();
                done = true;
                code = 0;
                return true;
            case 'v':
                std::printf("frostmere-board %s\n", FROSTMERE_VERSION);
                done = true;
                code = 0;
                return true;
            // getopt_long gives '?' for an unknown option or a missing argument, and both end
            // here.
            default:
                return false;
        }
    }
    if (o.workers < 1) o.workers = 1;
    // Words that are not options are left over after optind, so a stray argument makes the line
    // bad.
    return optind == argc;
}

// Makes the data directory if needed and returns it; throws when no absolute base path is found,
// which main reports with exit status 1.
std::filesystem::path DataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is passed over as if unset, so the data does not depend on the
    // directory the board is started from. With HOME=/home/a the result is
    // /home/a/.local/share/frostmere-board.
    std::filesystem::path base =
        xdg && *xdg == '/'     ? std::filesystem::path(xdg)
        : home && *home == '/' ? std::filesystem::path(home) / ".local/share"
                               : throw std::runtime_error("neither XDG_DATA_HOME nor HOME is set");
    const auto dir = base / "frostmere-board";
    std::filesystem::create_directories(dir);
    // Creation follows the umask, so the mode is narrowed to the owner afterwards, on every start
    // and for an existing directory too.
    chmod(dir.c_str(), 0700);
    return dir;
}

}  // namespace

// Exit status 2 is a bad command line, 1 a failure or an unknown hunt to hide, 0 a normal end.
// Anything thrown during setup ends in the catch below as one line on stderr.
int main(int argc, char** argv) {
    Options o;
    bool done = false;
    int code = 0;
    if (!ParseOptions(argc, argv, o, done, code)) {
        std::fprintf(stderr, "frostmere-board: bad command line (see --help)\n");
        return 2;
    }
    if (done) return code;
    try {
        // Needed even when --database names another place, because the address key and the
        // verifier's working directory live here as well.
        const auto data = DataDir();
        if (o.database.empty()) o.database = "sqlite:" + (data / "board.db").string();
        auto store = board::OpenStore(o.database);
        // Hiding needs only the store, so it ends before any worker, key or listening socket is
        // set up.
        if (o.hide > 0) {
            if (!store->Hide(o.hide)) {
                std::fprintf(stderr, "frostmere-board: no hunt %ld\n", o.hide);
                return 1;
            }
            std::printf("hunt %ld is off the board\n", o.hide);
            return 0;
        }
        // The link in /proc leads to the running program itself, so the verifier is found beside
        // it whatever the current directory or PATH.
        if (o.verifier.empty())
            o.verifier =
                (std::filesystem::canonical("/proc/self/exe").parent_path() / "frostmere-verify")
                    .string();
        const auto cwd = data / "verify";
        std::filesystem::create_directories(cwd);

        // The children's closed pipes, and the end of the server, are handled where they happen.
        signal(SIGPIPE, SIG_IGN);
        // Blocked before the pool and the server are made, because new threads inherit the mask. A
        // thread with these signals open could receive one, and its default action would end the
        // process without Stop().
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTERM);
        sigaddset(&stop, SIGINT);
        pthread_sigmask(SIG_BLOCK, &stop, nullptr);

        board::PoolSettings pool_settings;
        pool_settings.verifier = o.verifier;
        pool_settings.working_dir = cwd.string();
        pool_settings.workers = o.workers;
        pool_settings.cpu_seconds = static_cast<int>(o.verify_seconds);
        // A check that sleeps or waits uses no CPU time, so the CPU limit alone would never end
        // it. With the default of 5 the wall deadline is 10 seconds.
        pool_settings.deadline = std::chrono::seconds(2 * o.verify_seconds);
        board::VerifierPool pool(pool_settings);
        // The burst is half a minute's requests but at least 10: a rate of 600 gives 300, a rate
        // of 12 gives 10 rather than 6.
        board::RateLimit limit(board::LoadOrMakeKey((data / "address.key").string()), o.rate_limit,
                               std::max(10.0, o.rate_limit / 2));

        board::CappedServer server(kThreads, static_cast<int>(o.max_connections));
        // A silent client gives its thread back after 5 seconds, since each connection being
        // served occupies one of the kThreads threads.
        server.set_read_timeout(5, 0);
        server.set_write_timeout(5, 0);
        server.set_keep_alive_timeout(5);
        server.set_keep_alive_max_count(100);
        server.set_payload_max_length(board::kMostHuntBytes);
        // The routes get plain pointers, so store, pool and limit must outlive the server. They
        // are declared before it and are therefore destroyed after it.
        board::AddRoutes(server, {store.get(), &pool, &limit, o.trust_proxy, o.play_dir});

        // The last colon is the one before the port, as an IPv6 host has its own: "[::1]:8460"
        // splits into "[::1]" and "8460", and the brackets are then dropped to leave "::1".
        const auto colon = o.listen.rfind(':');
        if (colon == std::string::npos) throw std::runtime_error("--listen takes HOST:PORT");
        std::string host = o.listen.substr(0, colon);
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        const int port = std::stoi(o.listen.substr(colon + 1));
        // The two calls report differently: one returns the port it got, the other only success.
        // Both become a port number here, or -1 on failure.
        const int bound = port == 0 ? server.bind_to_any_port(host)
                                    : (server.bind_to_port(host, port) ? port : -1);
        if (bound < 0) throw std::runtime_error("cannot listen on " + o.listen);
        std::printf("frostmere-board: listening on %s:%d\n", host.c_str(), bound);
        // Stdout is buffered when it is not a terminal, so without this a program waiting to read
        // the chosen port would not see the line.
        std::fflush(stdout);

        // Takes the blocked signals in an ordinary thread rather than in a handler, where locking
        // the mutex in Stop() would not be allowed.
        std::thread stopper([&] {
            int sig = 0;
            sigwait(&stop, &sig);
            server.Stop();
        });
        // Blocks until the server stops, whether through the stopper or by itself.
        server.listen_after_bind();
        if (stopper.joinable()) {
            // If the server ended by itself, the stopper still sits in sigwait and the join would
            // hang; this signal, sent to that thread, wakes it.
            pthread_kill(stopper.native_handle(), SIGTERM);
            stopper.join();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "frostmere-board: %s\n", e.what());
        return 1;
    }
    return 0;
}
