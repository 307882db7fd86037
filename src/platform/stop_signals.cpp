// SPDX-License-Identifier: MIT
#include "platform/stop_signals.h"

#include <csignal>

#include "platform/files/files.h"

namespace {

volatile std::sig_atomic_t g_signal = 0;

void OnStopSignal(int signal) {
    if (g_signal != 0) {
        files::RemoveUnfinished();
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so the raised one takes its default
        // action once this handler returns.
        std::raise(signal);
        return;
    }
    g_signal = signal;
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // System calls the signal interrupts are resumed where they can be, so the stop is noticed by
    // asking StopSignal.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

int StopSignal() {
    return g_signal;
}
