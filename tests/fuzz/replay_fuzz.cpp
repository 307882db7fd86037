// SPDX-License-Identifier: MIT
// The recording reader against arbitrary bytes, two ways: as a whole file, and resealed (the
// header's size and the checksum made right) so that mutations reach the events. Whatever it
// accepts must encode back to the very same bytes, and must play without harm whatever the run
// asks of it.
#include <sodium.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/replay/replay.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

uint32_t NoLiveValue() {
    std::abort();  // playback never asks the system
}
int32_t NoLiveClock() {
    std::abort();
}

// Drives the seam the way a run does, until the tape says the window closed.
void Play(const replay::Tape& tape) {
    replay::StartPlaying(tape);
    unsigned char keys[256] = {};
    for (std::size_t frame = 0; frame <= tape.payload.size() + 1; ++frame) {
        if (replay::Pump(0, &NoLiveClock) != 0) break;
        replay::Keyboard(keys);
        const int32_t now = replay::Clock(&NoLiveClock);
        Check(now >= 0);
        if (frame % 7 == 3) replay::Random(&NoLiveValue);
    }
    Check(replay::Frames() <= tape.frames);
    replay::Stop();
}

void Accepts(const uint8_t* data, std::size_t size) {
    replay::Tape tape;
    std::string error;
    if (!replay::ParseTape(data, size, tape, error)) {
        Check(!error.empty());
        return;
    }
    const std::vector<unsigned char> again = replay::EncodeTape(tape);
    Check(again.size() == size && std::equal(again.begin(), again.end(), data));
    Play(tape);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Accepts(data, size);

    // Header and events as given, then the size and checksum a recorder would have written.
    // Version 2 put the rules version after the flags.
    constexpr std::size_t kSum = 32;
    const std::size_t header = size > 8 && data[8] >= 2 ? 36 : 32;
    if (size < header + kSum) return 0;
    std::vector<unsigned char> file(data, data + size - kSum);
    const std::size_t payload = file.size() - header;
    for (std::size_t i = 0; i < 4; ++i)
        file[header - 4 + i] = static_cast<unsigned char>(payload >> (8 * i));
    file.resize(file.size() + kSum);
    crypto_generichash(file.data() + file.size() - kSum, kSum, file.data(), file.size() - kSum,
                       nullptr, 0);
    Accepts(file.data(), file.size());
    return 0;
}
