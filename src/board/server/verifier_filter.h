// SPDX-License-Identifier: MIT
// The seccomp filter a verifier child runs under: only the calls frostmere-verify makes to start,
// play a hunt, answer and play a refused hunt again in a fresh copy of itself.
#pragma once

#include <vector>

namespace board {

// The filter as a ready BPF program (sock_filter records). Made with libseccomp in the parent,
// since a child of a threaded server may only make plain system calls until it execs.
std::vector<unsigned char> MakeVerifierFilter();

}  // namespace board
