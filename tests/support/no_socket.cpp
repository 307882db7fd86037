// SPDX-License-Identifier: MIT
// Runs a program under a seccomp filter that kills it at its first try to make a socket of any
// kind: a test that it never opens a network connection exits with the program's own status,
// one that tried ends by SIGSYS.
//   no_socket PROGRAM [ARG]...
#include <seccomp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: no_socket PROGRAM [ARG]...\n");
        return 2;
    }
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter || seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, SCMP_SYS(socket), 0) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, SCMP_SYS(socketpair), 0) != 0 ||
        seccomp_load(filter) != 0) {
        std::fprintf(stderr, "no_socket: cannot set up the filter\n");
        return 2;
    }
    seccomp_release(filter);
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "no_socket: %s: %s\n", argv[1], std::strerror(errno));
    return 2;
}
