// SPDX-License-Identifier: MIT
#include "board/server/verifier_pool.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "board/server/verifier_filter.h"

namespace board {

namespace {

// Checks a recording by running the verifier in a child process and turns the way it ends into a
// Check. Run waits for a free slot and counts it in running_; RunChild then works without the
// lock. The child reads the recording from standard input under resource limits and the seccomp
// filter made in the constructor, while the parent feeds it and gathers its answer in one poll
// loop, then reaps it.
constexpr std::size_t kMostOutput = 64 << 10;

void SetLimit(int resource, rlim_t value) {
    // Soft and hard limit are the same, so an unprivileged child cannot raise it again.
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

// Environment of the child: nothing of the server's but the sanitizers' settings.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> env;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    return env;
}

}  // namespace

VerifierPool::VerifierPool(PoolSettings settings)
    : settings_(std::move(settings)), filter_(MakeVerifierFilter()) {
    // With no workers the condition in Run could not come true, and each call would end as busy.
    if (settings_.workers < 1) settings_.workers = 1;
}

Check VerifierPool::Run(const std::vector<unsigned char>& recording, const std::string& today) {
    {
        std::unique_lock lock(mutex_);
        // The condition is tested first, so a free slot is taken without waiting. The lock is held
        // again on return, which makes the test and the increment one step.
        if (!free_.wait_for(lock, settings_.queue_wait,
                            [this] { return running_ < settings_.workers; }))
            return {Check::Kind::busy, "", "every worker is busy"};
        ++running_;
    }
    Check check = RunChild(recording, today);
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    free_.notify_one();
    return check;
}

Check VerifierPool::RunChild(const std::vector<unsigned char>& recording,
                             const std::string& today) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> args = {settings_.verifier, "--today", today};
    // The pointers lead into the strings of `args`, which must stay unchanged until the exec.
    // Allocating in the child instead could hang on a lock another thread held at the fork.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The length counts instructions, not bytes: at 8 bytes each, a filter of 800 bytes has 100.
    sock_fprog program{static_cast<unsigned short>(filter_.size() / sizeof(sock_filter)),
                       reinterpret_cast<sock_filter*>(filter_.data())};

    int in[2], out[2];
    // Close-on-exec from the start, or a program started by another thread could inherit the write
    // end and the verifier would not see its input end.
    if (pipe2(in, O_CLOEXEC) != 0) return {Check::Kind::failed, "", "no pipe"};
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return {Check::Kind::failed, "", "no pipe"};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Only plain system calls from here to the exec.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // Closes everything from 3 up, the server's files and sockets included; the copies on 0
        // and 1 stay open for the verifier.
        syscall(SYS_close_range, 3u, ~0u, 0u);
        if (chdir(settings_.working_dir.c_str()) != 0) _exit(126);
        // A group of its own lets the parent kill whatever the child started along with it.
        setpgid(0, 0);
        SetLimit(RLIMIT_CPU, static_cast<rlim_t>(settings_.cpu_seconds));
        // Regular files cannot grow at all; the answer goes to a pipe, which this limit does not
        // touch.
        SetLimit(RLIMIT_FSIZE, 0);
        SetLimit(RLIMIT_CORE, 0);
        SetLimit(RLIMIT_NOFILE, 64);
#ifndef FROSTMERE_SANITIZED
        // AddressSanitizer reserves terabytes of address space for its shadow memory.
        SetLimit(RLIMIT_AS, static_cast<rlim_t>(settings_.memory_bytes));
#endif
        // An unprivileged process must set no-new-privileges before it may install a filter. The
        // filter comes last because chdir and setpgid are not among its allowed calls.
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    // While the parent held this end open, reading the answer would not reach its end after the
    // child exits.
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        return {Check::Kind::failed, "", "no process"};
    }

    // Feed the recording and gather the answer until both are done or the deadline passes.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + settings_.deadline;
    std::size_t written = 0;
    std::string output;
    bool timed_out = false, too_much = false;
    int in_fd = in[1];
    // Nothing to write, so the child sees the end of its input at once.
    if (recording.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    for (;;) {
        // Worked out anew on each turn, so interruptions and small reads do not extend the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd fds[2] = {{out[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
        const int n = poll(fds, in_fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (in_fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t w = write(in_fd, recording.data() + written, recording.size() - written);
            if (w > 0) written += static_cast<std::size_t>(w);
            // An error such as EPIPE means the child reads no more. The rest counts as written,
            // and its answer is still gathered.
            if (w < 0 && errno != EAGAIN && errno != EINTR) written = recording.size();
            if (written >= recording.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char chunk[4096];
            const ssize_t r = read(out[0], chunk, sizeof chunk);
            if (r < 0 && errno == EINTR) continue;
            // 0 is the end of the output, with no write end left open, as after the child's exit.
            if (r <= 0) break;
            output.append(chunk, static_cast<std::size_t>(r));
            if (output.size() > kMostOutput) {
                too_much = true;
                break;
            }
        }
    }
    if (in_fd >= 0) close(in_fd);
    close(out[0]);
    // The second kill reaches a child that has not yet made its own group.
    if (timed_out || too_much) kill(-pid, SIGKILL), kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Asked before the signals, since the parent's own SIGKILL would otherwise be reported as a
    // crash.
    if (timed_out) return {Check::Kind::failed, "", "timeout"};
    if (too_much) return {Check::Kind::failed, "", "said too much"};
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS)
        return {Check::Kind::failed, "", "made a system call the sandbox refuses"};
    if (WIFSIGNALED(status)) return {Check::Kind::failed, "", "crashed"};
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The 126 and 127 of a failed setup or exec end here too.
    if (code != 0 && code != 1) return {Check::Kind::failed, "", "crashed"};
    return {Check::Kind::answered, output, ""};
}

}  // namespace board
