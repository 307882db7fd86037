// SPDX-License-Identifier: MIT
// A verifier for the server's tests only: what the hunt's first word says, it does.
//   crash  dies of a signal        spin  computes for ever
//   sleep  waits for ever          talk  says more than a verifier ever would
// Anything else: a refusal.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

int main() {
    std::string in;
    char chunk[4096];
    for (ssize_t n; (n = read(STDIN_FILENO, chunk, sizeof chunk)) > 0;)
        in.append(chunk, static_cast<std::size_t>(n));
    if (in.rfind("crash", 0) == 0) std::raise(SIGSEGV);
    static volatile unsigned long sink = 0;
    if (in.rfind("spin", 0) == 0)
        for (;;) sink = sink + 1;
    if (in.rfind("sleep", 0) == 0)
        for (;;) pause();
    if (in.rfind("talk", 0) == 0)
        for (;;) std::fputs("{\"ok\":true,", stdout);
    std::puts("{\"ok\":false,\"reason\":\"fake\"}");
}
