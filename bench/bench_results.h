// The runs of one benchmark session, reduced to a table per gamepad count,
// checked against the poll's cost targets.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Which cost a benchmark measures.
enum class CostKind { Poll, LibraryDump, DirectWriter };

struct Measurement {
    double nanoseconds = 0.0;  // wall-clock time per poll
    double dataBytes = 0.0;    // of "data", per poll
    double allocations = 0.0;  // heap allocations per poll
};

// Prints as the console reporter does and keeps each case's medians (or its
// one run's figures, without repetitions).
class ResultCollector final : public benchmark::ConsoleReporter {
public:
    // Names the benchmark that measures `kind` for `pads` gamepads.
    void Expect(const std::string& name, CostKind kind, std::size_t pads) { cases_[name] = {kind, pads}; }

    void ReportRuns(const std::vector<Run>& runs) override;

    // Zeros for a case that did not run.
    Measurement Median(CostKind kind, std::size_t pads) const;
    std::size_t Repetitions() const { return repetitions_; }

private:
    std::map<std::string, std::pair<CostKind, std::size_t>> cases_;
    std::map<std::pair<CostKind, std::size_t>, Measurement> medians_;
    std::size_t repetitions_ = 1;
};

// The table in markdown, for these gamepad counts, with the three targets;
// *met tells whether all of them were met.
std::string ResultsTable(const ResultCollector& results, const std::vector<std::size_t>& padCounts, bool* met);

// One line per gamepad count: pads, then nanoseconds of poll, library dump and direct writer.
std::string PlotData(const ResultCollector& results, const std::vector<std::size_t>& padCounts);
