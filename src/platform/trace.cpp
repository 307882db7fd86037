// SPDX-License-Identifier: MIT
#include "platform/trace.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/files/files.h"
#include "platform/notice.h"

namespace {
bool g_keep = false;
std::unique_ptr<files::OutputFile> g_file;
std::vector<KitCall> g_calls;
std::vector<std::string> g_filter;
}  // namespace

// Called by kit.cpp before it spends anything on describing a call.
namespace {
bool g_held = false;
}  // namespace

void HoldTrace(bool held) {
    g_held = held;
}

bool TraceActive(const char* name) {
    // A hold wins over everything; otherwise a call needs somewhere to go, memory or a file,
    // before its name is looked at.
    if (g_held || (!g_keep && g_file == nullptr)) return false;
    return g_filter.empty() || std::find(g_filter.begin(), g_filter.end(), name) != g_filter.end();
}

void TraceRecord(KitCall call) {
    if (g_file) {
        std::string line = call.Line();
        line += '\n';
        g_file->Write(line);
    }
    // Last, because the call is moved away here and the file's line above is built from it.
    if (g_keep) g_calls.push_back(std::move(call));
}

std::string KitCall::Line() const {
    char state[96];
    std::snprintf(state, sizeof state, " | target=%s blend=%s:%d bright=%d,%d,%d", target.c_str(),
                  blend ? "alpha" : "none", opacity, bright_r, bright_g, bright_b);
    // With args "a 1" and the default state on target "back", a call named DrawImage gives
    // "DrawImage a 1 | target=back blend=none:255 bright=255,255,255". Empty args add no extra
    // space.
    return name + (args.empty() ? "" : " " + args) + state;
}

bool StartTrace(bool keep_in_memory, const std::string& file_path, std::string* error) {
    // Finishes any earlier trace first. That also empties the filter, so SetTraceFilter has to
    // come after this call to have effect. Calls already kept in memory stay until ClearTrace.
    StopTrace();
    // Set before the file is tried: when the open fails this returns false, yet calls are still
    // kept in memory if that was asked for.
    g_keep = keep_in_memory;
    if (file_path.empty()) return true;
    auto file = std::make_unique<files::OutputFile>();
    if (!file->Open(file_path)) {
        if (error) *error = file->message();
        return false;
    }
    if (!file->note().empty()) Notice(file->note());
    g_file = std::move(file);
    return true;
}

bool StopTrace() {
    bool ok = true;
    if (g_file && !g_file->Commit()) {
        Notice("the trace is lost: " + g_file->message());
        ok = false;
    }
    g_file.reset();
    g_keep = false;
    g_filter.clear();
    return ok;
}

void SetTraceFilter(std::vector<std::string> names) {
    g_filter = std::move(names);
}

const std::vector<KitCall>& TracedCalls() {
    return g_calls;
}

void ClearTrace() {
    g_calls.clear();
}

std::vector<KitCall> TracedCallsNamed(const std::string& name) {
    std::vector<KitCall> out;
    for (const auto& c : g_calls)
        if (c.name == name) out.push_back(c);
    return out;
}
