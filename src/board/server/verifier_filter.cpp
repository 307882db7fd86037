// SPDX-License-Identifier: MIT
#include "board/server/verifier_filter.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace board {

namespace {

// The calls the verifier makes, found by tracing it on sound and refused hunts, and the few the
// C library may make on the same paths instead (the clock, memory, signals). Anything else kills
// the child at once, which the pool reports as a refused call: a clear verdict, where an error
// code could be taken for a verdict of the hunt.
constexpr int kAllowed[] = {
    // The loader and the C library's start.
    SCMP_SYS(execve),  // the pool's own exec, and the verifier's of itself
    SCMP_SYS(access),  // /etc/ld.so.preload
    SCMP_SYS(read),
    SCMP_SYS(pread64),
    SCMP_SYS(close),
    SCMP_SYS(fstat),
    SCMP_SYS(newfstatat),
    SCMP_SYS(lseek),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(mprotect),
    SCMP_SYS(madvise),
    SCMP_SYS(brk),
    SCMP_SYS(arch_prctl),
    SCMP_SYS(set_tid_address),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(prlimit64),
    SCMP_SYS(getrandom),
    SCMP_SYS(futex),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
    // The clock, where the vDSO falls back to the kernel.
    SCMP_SYS(clock_gettime),
    SCMP_SYS(gettimeofday),
    // The game's assets beside the program: its path, its folder listed.
    SCMP_SYS(readlink),
    SCMP_SYS(getdents64),
    SCMP_SYS(fcntl),  // a listed folder's flags; a pipe's size
    // The answer on standard output, which stdio first asks whether it is a terminal.
    SCMP_SYS(write),
    // A refused hunt played again: the hunt through a pipe as standard input of a new copy.
    SCMP_SYS(pipe2),
    SCMP_SYS(dup),
    SCMP_SYS(dup2),
    SCMP_SYS(dup3),
#ifdef FROSTMERE_SANITIZED
    // LeakSanitizer stops the program from a task of its own with ptrace to look for leaks; it
    // lists the threads, waits for them, and handles its signals on a stack of its own.
    SCMP_SYS(clone),
    SCMP_SYS(ptrace),
    SCMP_SYS(wait4),
    SCMP_SYS(prctl),
    SCMP_SYS(getdents),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(getpid),
    SCMP_SYS(getppid),
    SCMP_SYS(gettid),
#endif
};

}  // namespace

std::vector<unsigned char> MakeVerifierFilter() {
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!ctx) throw std::runtime_error("seccomp_init failed");
    int rc = 0;
    for (int call : kAllowed) rc |= seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 0);
    // Files open for reading only: a file made, emptied or open for writing is refused, as an
    // error the program sees. `flags`: the argument that holds the open flags.
    auto read_only = [&](int call, unsigned flags) {
        constexpr scmp_datum_t writing = O_ACCMODE | O_CREAT | O_TRUNC;
        rc |= seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 1,
                               scmp_arg_cmp{flags, SCMP_CMP_MASKED_EQ, writing, O_RDONLY});
        for (scmp_datum_t bits : {O_WRONLY, O_RDWR})
            rc |= seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), call, 1,
                                   scmp_arg_cmp{flags, SCMP_CMP_MASKED_EQ, O_ACCMODE, bits});
        for (scmp_datum_t bit : {O_CREAT, O_TRUNC})
            rc |= seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), call, 1,
                                   scmp_arg_cmp{flags, SCMP_CMP_MASKED_EQ, bit, bit});
    };
    read_only(SCMP_SYS(openat), 2);
#ifdef FROSTMERE_SANITIZED
    read_only(SCMP_SYS(open), 1);  // the sanitizers' own reads of /proc
#endif
    // isatty() on standard output, and no other device request.
    rc |= seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), 1, SCMP_A1(SCMP_CMP_EQ, TCGETS));
    if (rc != 0) {
        seccomp_release(ctx);
        throw std::runtime_error("seccomp rules refused");
    }
    int fds[2];
    if (pipe(fds) != 0) {
        seccomp_release(ctx);
        throw std::runtime_error("no pipe for the seccomp filter");
    }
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

}  // namespace board
