// SPDX-License-Identifier: MIT
#include "board/server/verifier_pool.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <seccomp.h>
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

namespace board {

namespace {

constexpr std::size_t kMostOutput = 64 << 10;

// The child's filter: everything a program needs to start and compute, nothing that reaches
// the network, other processes or the files' names. Built with libseccomp in the parent and
// handed to the child as a ready BPF program, since a child of a threaded server may only make
// plain system calls until it execs.
std::vector<unsigned char> MakeFilter() {
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    if (!ctx) throw std::runtime_error("seccomp_init failed");
    const uint32_t deny = SCMP_ACT_ERRNO(EACCES);
    const int denied[] = {
        SCMP_SYS(socket),
        SCMP_SYS(socketpair),
        SCMP_SYS(connect),
        SCMP_SYS(bind),
        SCMP_SYS(listen),
        SCMP_SYS(accept),
        SCMP_SYS(accept4),
        SCMP_SYS(sendto),
        SCMP_SYS(sendmsg),
        SCMP_SYS(recvfrom),
        SCMP_SYS(recvmsg),
        SCMP_SYS(kill),
        SCMP_SYS(process_vm_readv),
        SCMP_SYS(process_vm_writev),
        SCMP_SYS(mount),
        SCMP_SYS(umount2),
        SCMP_SYS(chroot),
        SCMP_SYS(pivot_root),
        SCMP_SYS(setns),
        SCMP_SYS(unshare),
        SCMP_SYS(keyctl),
        SCMP_SYS(add_key),
        SCMP_SYS(request_key),
        SCMP_SYS(bpf),
        SCMP_SYS(perf_event_open),
        SCMP_SYS(io_uring_setup),
        SCMP_SYS(open_by_handle_at),
        SCMP_SYS(init_module),
        SCMP_SYS(finit_module),
        SCMP_SYS(delete_module),
        SCMP_SYS(reboot),
        SCMP_SYS(swapon),
        SCMP_SYS(swapoff),
        SCMP_SYS(unlink),
        SCMP_SYS(unlinkat),
        SCMP_SYS(rename),
        SCMP_SYS(renameat),
        SCMP_SYS(renameat2),
        SCMP_SYS(mkdir),
        SCMP_SYS(mkdirat),
        SCMP_SYS(rmdir),
        SCMP_SYS(link),
        SCMP_SYS(linkat),
        SCMP_SYS(symlink),
        SCMP_SYS(symlinkat),
        SCMP_SYS(chmod),
        SCMP_SYS(fchmodat),
        SCMP_SYS(chown),
        SCMP_SYS(fchownat),
        SCMP_SYS(lchown),
        SCMP_SYS(truncate),
        SCMP_SYS(fork),
        SCMP_SYS(vfork),
#ifndef FROSTMERE_SANITIZED
        // LeakSanitizer stops the program with ptrace to look for leaks.
        SCMP_SYS(ptrace),
#endif
    };
    int rc = 0;
    for (int call : denied) rc |= seccomp_rule_add(ctx, deny, call, 0);
    // Files open for reading only.
    rc |= seccomp_rule_add(ctx, deny, SCMP_SYS(open), 1,
                           SCMP_A1(SCMP_CMP_MASKED_EQ, O_ACCMODE, O_WRONLY));
    rc |= seccomp_rule_add(ctx, deny, SCMP_SYS(open), 1,
                           SCMP_A1(SCMP_CMP_MASKED_EQ, O_ACCMODE, O_RDWR));
    rc |= seccomp_rule_add(ctx, deny, SCMP_SYS(openat), 1,
                           SCMP_A2(SCMP_CMP_MASKED_EQ, O_ACCMODE, O_WRONLY));
    rc |= seccomp_rule_add(ctx, deny, SCMP_SYS(openat), 1,
                           SCMP_A2(SCMP_CMP_MASKED_EQ, O_ACCMODE, O_RDWR));
    rc |= seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    if (rc != 0) {
        seccomp_release(ctx);
        throw std::runtime_error("seccomp rules refused");
    }
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("no pipe for the seccomp filter");
    rc = seccomp_export_bpf(ctx, fds[1]);
    close(fds[1]);
    seccomp_release(ctx);
    std::vector<unsigned char> bpf;
    unsigned char chunk[4096];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
        bpf.insert(bpf.end(), chunk, chunk + n);
    close(fds[0]);
    if (rc != 0 || bpf.empty() || bpf.size() % sizeof(sock_filter) != 0)
        throw std::runtime_error("the seccomp filter could not be exported");
    return bpf;
}

void SetLimit(int resource, rlim_t value) {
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
    : settings_(std::move(settings)), filter_(MakeFilter()) {
    if (settings_.workers < 1) settings_.workers = 1;
}

Check VerifierPool::Run(const std::vector<unsigned char>& recording, const std::string& today) {
    {
        std::unique_lock lock(mutex_);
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
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    sock_fprog program{static_cast<unsigned short>(filter_.size() / sizeof(sock_filter)),
                       reinterpret_cast<sock_filter*>(filter_.data())};

    int in[2], out[2];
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
        syscall(SYS_close_range, 3u, ~0u, 0u);
        if (chdir(settings_.working_dir.c_str()) != 0) _exit(126);
        setpgid(0, 0);
        SetLimit(RLIMIT_CPU, static_cast<rlim_t>(settings_.cpu_seconds));
        SetLimit(RLIMIT_FSIZE, 0);
        SetLimit(RLIMIT_CORE, 0);
        SetLimit(RLIMIT_NOFILE, 64);
#ifndef FROSTMERE_SANITIZED
        // AddressSanitizer reserves terabytes of address space for its shadow memory.
        SetLimit(RLIMIT_AS, static_cast<rlim_t>(settings_.memory_bytes));
#endif
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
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
    if (recording.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    for (;;) {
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
    if (timed_out || too_much) kill(-pid, SIGKILL), kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out) return {Check::Kind::failed, "", "timeout"};
    if (too_much) return {Check::Kind::failed, "", "said too much"};
    if (WIFSIGNALED(status)) return {Check::Kind::failed, "", "crashed"};
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0 && code != 1) return {Check::Kind::failed, "", "crashed"};
    return {Check::Kind::answered, output, ""};
}

}  // namespace board
