// SPDX-License-Identifier: MIT
// SDL's headless drivers for the kit's tests: dummy video with the software renderer, and the
// disk audio driver, so that what the mixer produced can be read back. A test program that links
// sdl_disk_audio.cpp has them chosen before any test touches SDL; a driver chosen by the caller is
// kept.
#pragma once

#include <string>

namespace disk_audio {

// True once the drivers are chosen; a fixture asserts it before it starts the kit.
bool DriversChosen();
// The disk driver's file: this test program's own, in the temporary folder; it goes when the
// program ends.
const std::string& File();
// Whether the kit's audio runs on the disk driver (the caller may have chosen another).
bool OnDiskDriver();
// Loudest sample in the last `ms` of what the disk driver has written; -1 before that much.
int RecentPeak(int ms);
// Waits on the audio thread, pumping like the game does.
void RunFor(int ms);

}  // namespace disk_audio
