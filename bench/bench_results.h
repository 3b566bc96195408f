// The runs of one benchmark session, reduced to a table per scene, checked
// against the poll's cost targets.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <compare>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Which cost a benchmark measures.
enum class CostKind { Poll, LibraryDump, DirectWriter };

// The scene a benchmark measures: N gamepads in plain reports, the four
// controllers of mixed kinds in extended ones, or N gamepads in frame
// reports with four frames each per poll, two of them with motion sensors
// that read as often.
struct Scene {
    std::size_t pads = 0;
    bool mixed = false;
    bool frames = false;
    bool motion = false;
    auto operator<=>(const Scene&) const = default;
};

struct Measurement {
    double nanoseconds = 0.0;  // wall-clock time per poll
    double dataBytes = 0.0;    // of "data", per poll
    double allocations = 0.0;  // heap allocations per poll
};

// Prints as the console reporter does and keeps each case's medians (or its
// one run's figures, without repetitions).
class ResultCollector final : public benchmark::ConsoleReporter {
public:
    // Names the benchmark that measures `kind` in the scene.
    void Expect(const std::string& name, CostKind kind, Scene scene) { cases_[name] = {kind, scene}; }

    void ReportRuns(const std::vector<Run>& runs) override;

    // Zeros for a case that did not run.
    Measurement Median(CostKind kind, Scene scene) const;
    std::size_t Repetitions() const { return repetitions_; }

private:
    std::map<std::string, std::pair<CostKind, Scene>> cases_;
    std::map<std::pair<CostKind, Scene>, Measurement> medians_;
    std::size_t repetitions_ = 1;
};

// The table in markdown, for these gamepad counts, the mixed scene and the
// scene of frames, with the targets; *met tells whether all of them were met.
std::string ResultsTable(const ResultCollector& results, const std::vector<std::size_t>& padCounts, bool* met);

// One line per gamepad count: pads, then nanoseconds of poll, library dump and direct writer.
std::string PlotData(const ResultCollector& results, const std::vector<std::size_t>& padCounts);
