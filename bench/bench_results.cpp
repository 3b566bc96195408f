/*
 * Turns the benchmark library's stream of finished runs into two texts, a markdown report with
 * verdicts and a plain data listing. Expect must have named a benchmark before its runs arrive;
 * ReportRuns then files their figures by cost and scene, and Median hands them to ResultsTable and
 * PlotData once the session is over. A case without figures reads as zeros, so the code below
 * treats zero nanoseconds as "did not run" and does not divide by it.
 */
#include "bench_results.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Rounds to the given number of decimals, so Fixed(1.256, 2) gives "1.26". snprintf cuts a text
// longer than 63 characters rather than overrun the buffer.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// If the file cannot be opened, the first getline fails and the fallback text is returned. The
// first matching line wins, as the file repeats it for each processor.
std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos) {
            // Skips the colon and the blank after it: "model name : X" gives "X".
            return line.substr(line.find(':') + 2);
        }
    }
    return "unknown CPU";
}

}  // namespace

// The library may call this many times in a session, so results build up across calls, and a later
// figure for the same case replaces the earlier one.
void ResultCollector::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // function_name leaves out the suffixes the library adds for options such as manual time,
        // so it matches the name given to Expect.
        const auto known = cases_.find(run.run_name.function_name);
        // With repetitions the library also reports mean, standard deviation and the like as
        // aggregates; just the median may pass, or the others would overwrite it.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (known == cases_.end() || run.error_occurred || !(median || single)) {
            continue;
        }
        // A run without the counter gives 0 here, where at() would throw.
        const auto counter = [&](const char* name) {
            const auto found = run.counters.find(name);
            return found != run.counters.end() ? static_cast<double>(found->second) : 0.0;
        };
        // The adjusted time is per iteration, in the run's time unit, which is nanoseconds by the
        // library's default.
        medians_[known->second] = {run.GetAdjustedRealTime(), counter("data_bytes"), counter("allocations")};
        repetitions_ = static_cast<std::size_t>(run.repetitions > 1 ? run.repetitions : 1);
    }
    // The override replaces the base's printing, so the whole batch is passed on, including the
    // runs skipped above.
    ConsoleReporter::ReportRuns(runs);
}

Measurement ResultCollector::Median(CostKind kind, Scene scene) const {
    const auto found = medians_.find({kind, scene});
    return found != medians_.end() ? found->second : Measurement{};
}

// The rows follow padCounts, but the targets look up 1, 4 and 16 gamepads whatever it holds: if
// one of these did not run, its targets come out as missed. `met` is written unconditionally and
// must not be null.
std::string ResultsTable(const ResultCollector& results, const std::vector<std::size_t>& padCounts, bool* met) {
    std::ostringstream out;
    // The compiler version is fixed when this is compiled, while the CPU is read when the table is
    // made.
    out << "Native Release build (-O3, NDEBUG), " << CpuModel() << ", g++ " << __VERSION__ << "; time per poll, median of "
        << results.Repetitions() << " interleaved repetitions.\n\n";
    out << "| gamepads | poll (ns) | library dump alone (ns) | direct writer (ns) | poll / dump | bytes of \"data\" "
           "| heap allocations per poll |\n";
    out << "|---:|---:|---:|---:|---:|---:|---:|\n";
    std::vector<Scene> scenes;
    for (const std::size_t pads : padCounts) scenes.push_back({pads, false});
    // These must equal, field by field, the scenes given to Expect, since Scene is part of the
    // lookup key.
    const Scene mixed{4, true};
    const Scene frames{4, false, true};
    const Scene motion{4, false, true, true};
    scenes.push_back(mixed);
    scenes.push_back(frames);
    scenes.push_back(motion);
    for (const Scene& scene : scenes) {
        const Measurement poll = results.Median(CostKind::Poll, scene);
        const Measurement dump = results.Median(CostKind::LibraryDump, scene);
        const Measurement direct = results.Median(CostKind::DirectWriter, scene);
        out << "| " << scene.pads << (scene.mixed ? " of mixed kinds, extended" : "")
            << (scene.frames ? ", frame reports of 4 frames each" : "")
            << (scene.motion ? ", 2 with motion of 4 sensor readings" : "") << " | "
            << Fixed(poll.nanoseconds, 0) << " | " << Fixed(dump.nanoseconds, 0) << " | " << Fixed(direct.nanoseconds, 0)
            << " | " << (dump.nanoseconds > 0 ? Fixed(poll.nanoseconds / dump.nanoseconds, 2) : "-") << " | "
            << Fixed(poll.dataBytes, 0) << " | " << Fixed(poll.allocations, 2) << " |\n";
    }

    const Measurement poll1 = results.Median(CostKind::Poll, {1});
    const Measurement poll4 = results.Median(CostKind::Poll, {4});
    const Measurement poll16 = results.Median(CostKind::Poll, {16});
    const Measurement dump4 = results.Median(CostKind::LibraryDump, {4});
    const Measurement pollMixed = results.Median(CostKind::Poll, mixed);
    const Measurement dumpMixed = results.Median(CostKind::LibraryDump, mixed);
    const Measurement pollFrames = results.Median(CostKind::Poll, frames);
    const Measurement dumpFrames = results.Median(CostKind::LibraryDump, frames);
    const Measurement pollMotion = results.Median(CostKind::Poll, motion);
    const Measurement dumpMotion = results.Median(CostKind::LibraryDump, motion);
    // A ratio of 0 stands for "not measured". With 3000 ns against 2000 ns it is 1.5 and within
    // the limit; with no dump time it is 0, which the "> 0" tests below turn into a miss.
    const double againstDump = dump4.nanoseconds > 0 ? poll4.nanoseconds / dump4.nanoseconds : 0.0;
    const double mixedAgainstDump = dumpMixed.nanoseconds > 0 ? pollMixed.nanoseconds / dumpMixed.nanoseconds : 0.0;
    const double framesAgainstDump = dumpFrames.nanoseconds > 0 ? pollFrames.nanoseconds / dumpFrames.nanoseconds : 0.0;
    const double motionAgainstDump = dumpMotion.nanoseconds > 0 ? pollMotion.nanoseconds / dumpMotion.nanoseconds : 0.0;
    // Sixteen times the gamepads may cost up to twenty times the time: 500 ns for one and 9000 ns
    // for sixteen give 18, which is met.
    const double scaling = poll1.nanoseconds > 0 ? poll16.nanoseconds / poll1.nanoseconds : 0.0;
    const bool dumpMet = againstDump > 0 && againstDump <= 2.0;
    const bool mixedDumpMet = mixedAgainstDump > 0 && mixedAgainstDump <= 2.0;
    // The time checks matter because two polls that did not run would both show 0 allocations and
    // pass. Equality is exact, so even a fraction of an allocation per poll between the two counts
    // is a miss.
    const bool allocationsMet = poll1.nanoseconds > 0 && poll16.nanoseconds > 0 && poll1.allocations <= 8.0 &&
                                poll16.allocations <= 8.0 && poll1.allocations == poll16.allocations;
    const bool mixedAllocationsMet = pollMixed.nanoseconds > 0 && pollMixed.allocations == poll1.allocations;
    // Runs spread by about 10 %: the limit leaves room for that; the aim is 1.3.
    const bool framesDumpMet = framesAgainstDump > 0 && framesAgainstDump <= 2.0;
    const bool framesAllocationsMet = pollFrames.nanoseconds > 0 && pollFrames.allocations == poll1.allocations;
    // As for frames: the limit leaves room for a shared machine's spread, the aim 1.3 is reported beside it.
    const bool motionDumpMet = motionAgainstDump > 0 && motionAgainstDump <= 2.0;
    // Compared with the frames scene, not with one plain gamepad, so that it shows what motion
    // alone adds.
    const bool motionAllocationsMet = pollMotion.nanoseconds > 0 && pollMotion.allocations == pollFrames.allocations;
    const bool scalingMet = scaling > 0 && scaling <= 20.0;
    const auto verdict = [](bool ok) { return ok ? "met" : "MISSED"; };
    out << "\n| target | measured | limit | |\n|---|---:|---:|---|\n";
    out << "| poll with 4 gamepads / library dump alone | " << Fixed(againstDump, 2) << " | at most 2.0 | "
        << verdict(dumpMet) << " |\n";
    out << "| poll with 4 of mixed kinds / library dump alone | " << Fixed(mixedAgainstDump, 2) << " | at most 2.0 | "
        << verdict(mixedDumpMet) << " |\n";
    out << "| poll with 4 gamepads of 4 frames each / library dump alone | " << Fixed(framesAgainstDump, 2)
        << " | at most 2.0 (aim 1.3) | " << verdict(framesDumpMet) << " |\n";
    out << "| poll with 4 gamepads of 4 frames each, 2 with motion / library dump alone | "
        << Fixed(motionAgainstDump, 2) << " | at most 2.0 (aim 1.3) | " << verdict(motionDumpMet) << " |\n";
    out << "| heap allocations per poll, 1 and 16 gamepads | " << Fixed(poll1.allocations, 2) << " and "
        << Fixed(poll16.allocations, 2) << " | at most 8, the same | " << verdict(allocationsMet) << " |\n";
    out << "| heap allocations per poll, 4 of mixed kinds | " << Fixed(pollMixed.allocations, 2)
        << " | as with gamepads only | " << verdict(mixedAllocationsMet) << " |\n";
    out << "| heap allocations per poll, 4 gamepads of 4 frames each | " << Fixed(pollFrames.allocations, 2)
        << " | as without frames | " << verdict(framesAllocationsMet) << " |\n";
    out << "| heap allocations per poll, 4 gamepads of 4 frames each, 2 with motion | "
        << Fixed(pollMotion.allocations, 2) << " | as without motion | " << verdict(motionAllocationsMet) << " |\n";
    out << "| poll with 16 gamepads / poll with 1 | " << Fixed(scaling, 2) << " | at most 20 | " << verdict(scalingMet)
        << " |\n";
    *met = dumpMet && mixedDumpMet && framesDumpMet && motionDumpMet && allocationsMet && mixedAllocationsMet &&
           framesAllocationsMet && motionAllocationsMet && scalingMet;
    return out.str();
}

// Lists just the plain scenes; mixed, frames and motion appear in the table alone. A case that did
// not run is written as 0.0, so each line keeps its four columns.
std::string PlotData(const ResultCollector& results, const std::vector<std::size_t>& padCounts) {
    std::ostringstream out;
    out << "# gamepads poll_ns library_dump_ns direct_writer_ns\n";
    for (const std::size_t pads : padCounts) {
        out << pads << ' ' << Fixed(results.Median(CostKind::Poll, {pads}).nanoseconds, 1) << ' '
            << Fixed(results.Median(CostKind::LibraryDump, {pads}).nanoseconds, 1) << ' '
            << Fixed(results.Median(CostKind::DirectWriter, {pads}).nanoseconds, 1) << '\n';
    }
    return out.str();
}
