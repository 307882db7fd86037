// SPDX-License-Identifier: MIT
// SIGTERM, SIGINT and SIGHUP end a run as closing the window does: the frame loop sees them at
// its next frame, and the recording, the trace and the settings are finished as after Esc. A
// second one before that is done removes the files still being written and ends the process
// at once, so no half-written file is ever left under its temporary name.
#pragma once

// Before the kit starts: SDL then leaves these signals to us.
void CatchStopSignals();
// The signal that asked the run to end, or 0.
int StopSignal();
