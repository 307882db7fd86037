// SPDX-License-Identifier: MIT
// A record of kit calls, one per line, so that tests and runs can be compared call by call.
// The headless kit keeps it in memory for tests; either backend can write it to a file.
#pragma once

#include <string>
#include <vector>

struct KitCall {
    std::string name;    // the kit operation, e.g. "DrawImage"
    std::string args;    // its arguments as text; handles by the asset they came from
    std::string target;  // the draw target at the time ("back" or an image name)
    int blend = 0;       // 0 none, 1 alpha
    int opacity = 255;
    int bright_r = 255, bright_g = 255, bright_b = 255;

    std::string Line() const;
};

// Keeps calls in memory (tests) and/or writes them to a file (--trace; "-": standard output);
// both off by default. The file is made whole when the trace stops, through files::OutputFile:
// false, with the reason in `error`, when the path cannot be written.
bool StartTrace(bool keep_in_memory, const std::string& file_path = "",
                std::string* error = nullptr);
// False, said on standard error, when the trace file could not be written.
bool StopTrace();
// Records only the operations named here (empty: all); keeps long runs cheap to trace.
void SetTraceFilter(std::vector<std::string> names);
// While held, nothing is recorded: frames a review plays unseen on its way to a seek's target
// would otherwise bury the frames it shows.
void HoldTrace(bool held);
const std::vector<KitCall>& TracedCalls();
void ClearTrace();
// Only the calls named `name`, in order.
std::vector<KitCall> TracedCallsNamed(const std::string& name);

// For the kit's seams: whether a call of that name is to be recorded now (asked first, so that
// an untraced run never formats its arguments), and the recording of one.
bool TraceActive(const char* name);
void TraceRecord(KitCall call);
