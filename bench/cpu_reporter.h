// SPDX-License-Identifier: MIT
// Google Benchmark's plain table, keeping each result's CPU time (steadier than wall time on a
// shared machine) so that a benchmark can print its ratios after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class CpuTimeReporter final : public benchmark::ConsoleReporter {
public:
    CpuTimeReporter() : ConsoleReporter(OO_Tabular) {}  // plain text: bench/run.sh reads it
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) us[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> us;
};
