#include "platform/trace.h"

#include <algorithm>
#include <cstdio>

namespace {
bool g_keep = false;
std::FILE* g_file = nullptr;
std::vector<KitCall> g_calls;
std::vector<std::string> g_filter;
}  // namespace

// Called by kit.cpp before it spends anything on describing a call.
bool TraceActive(const char* name) {
    if (!g_keep && g_file == nullptr) return false;
    return g_filter.empty() || std::find(g_filter.begin(), g_filter.end(), name) != g_filter.end();
}

void TraceRecord(KitCall call) {
    if (g_file) {
        std::string line = call.Line();
        std::fputs(line.c_str(), g_file);
        std::fputc('\n', g_file);
        if (call.name == "PresentFrame") std::fflush(g_file);
    }
    if (g_keep) g_calls.push_back(std::move(call));
}

std::string KitCall::Line() const {
    char state[96];
    std::snprintf(state, sizeof state, " | target=%s blend=%s:%d bright=%d,%d,%d", target.c_str(),
                  blend ? "alpha" : "none", opacity, bright_r, bright_g, bright_b);
    return name + (args.empty() ? "" : " " + args) + state;
}

void StartTrace(bool keep_in_memory, const std::string& file_path) {
    StopTrace();
    g_keep = keep_in_memory;
    if (!file_path.empty()) g_file = std::fopen(file_path.c_str(), "w");
}

void StopTrace() {
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    g_keep = false;
    g_filter.clear();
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
