// SPDX-License-Identifier: MIT
#include "platform/notice.h"

namespace {
NoticeSink g_sink = nullptr;
}  // namespace

void SetNoticeSink(NoticeSink sink) {
    // One sink at a time: a new one replaces the last.
    g_sink = sink;
}

void Notice(const std::string& line) {
    if (g_sink) g_sink(line);
}
