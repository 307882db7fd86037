// SPDX-License-Identifier: MIT
// The stand-in board as a program for the shell tests: serves until its standard input closes,
// writing its port to PORT_FILE first and each request it was sent to OUT_DIR as it goes.
//   stub_board accept|refuse|busy|hang PORT_FILE OUT_DIR
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/stub_board.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string mode = argv[1];
    StubBoard board(mode == "refuse" ? StubBoard::Mode::refuse
                    : mode == "busy" ? StubBoard::Mode::busy
                    : mode == "hang" ? StubBoard::Mode::hang
                                     : StubBoard::Mode::accept);
    {
        std::ofstream port(std::string(argv[2]) + ".part");
        port << board.Port() << "\n";
    }
    std::rename((std::string(argv[2]) + ".part").c_str(), argv[2]);
    std::size_t saved = 0;
    char c;
    for (;;) {
        // Every tenth of a second: what came in is written out; a closed input ends the board.
        fd_set read_set;
        FD_ZERO(&read_set);
        FD_SET(0, &read_set);
        timeval tenth{0, 100000};
        const int ready = ::select(1, &read_set, nullptr, nullptr, &tenth);
        const auto requests = board.Requests();
        for (; saved < requests.size(); ++saved) {
            const std::string base = std::string(argv[3]) + "/" + std::to_string(saved + 1);
            std::ofstream(base + ".head") << requests[saved].head;
            std::ofstream(base + ".rec", std::ios::binary) << requests[saved].body;
        }
        if (ready > 0 && ::read(0, &c, 1) <= 0) return 0;
    }
}
