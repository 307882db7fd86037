// SPDX-License-Identifier: MIT
// A verifier for the server's tests only: what the hunt's first word says, it does.
//   crash  dies of a signal        spin  computes for ever
//   sleep  waits for ever          talk  says more than a verifier ever would
//   socket opens a socket          unlink PATH, create PATH  removes or makes a file
// Anything else, or a call that fails: a refusal, whose reason is the call's errno.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

int main() {
    std::string in;
    char chunk[4096];
    for (ssize_t n; (n = read(STDIN_FILENO, chunk, sizeof chunk)) > 0;)
        in.append(chunk, static_cast<std::size_t>(n));
    // A fault of its own: raise() would ask the kernel, which the sandbox may refuse first.
    if (in.rfind("crash", 0) == 0) __builtin_trap();
    static volatile unsigned long sink = 0;
    if (in.rfind("spin", 0) == 0)
        for (;;) sink = sink + 1;
    // Waits on a pipe no one writes to: pause() is no call a verifier makes, so the sandbox
    // would end it first.
    int never[2];
    if (in.rfind("sleep", 0) == 0 && pipe2(never, 0) == 0)
        for (char c; read(never[0], &c, 1) >= 0;) {
        }
    if (in.rfind("talk", 0) == 0)
        for (;;) std::fputs("{\"ok\":true,", stdout);
    const std::string path = in.substr(in.find(' ') + 1);
    int result = 0;
    if (in.rfind("socket", 0) == 0) result = socket(AF_INET, SOCK_STREAM, 0);
    if (in.rfind("unlink ", 0) == 0) result = unlink(path.c_str());
    if (in.rfind("create ", 0) == 0) result = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (result < 0) return std::printf("{\"ok\":false,\"reason\":\"errno-%d\"}\n", errno), 1;
    std::puts("{\"ok\":false,\"reason\":\"fake\"}");
}
