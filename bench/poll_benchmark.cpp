// What a poll costs: the module answering "poll-gamepad-state" through its
// export, against two floors for the very same reports: the JSON library's
// dump alone of the finished document, and a direct byte writer. Before
// anything is timed, both floors are checked to give the module's bytes.
//
//   poll_benchmark [--results=FOLDER] [benchmark flags]
//
// FOLDER receives poll-results.md (the table) and poll-results.dat (plot data).
#include "standin/counted_heap.h"
#include "bench_results.h"
#include "direct_report_writer.h"
#include "poll_scene.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::vector<std::size_t> kPadCounts = {0, 1, 4, 8, 16};

// The same states, in the forms the floors take them, per gamepad count.
struct Floors {
    std::vector<nlohmann::json> documents;        // one per step, parsed from the module's text
    std::vector<std::vector<PadInput>> inputs;    // one per step
};

int Fail(const std::string& why) {
    std::fprintf(stderr, "poll_benchmark: %s\n", why.c_str());
    return 2;
}

std::string Dump(const nlohmann::json& document) {
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Takes the scene to the benchmark's devices and form.
void Enter(PollScene& scene, Scene which) {
    if (which.mixed) {
        scene.ConnectMixed();
    } else if (which.frames) {
        scene.ConnectFrames(which.motion);
    } else {
        scene.Connect(which.pads);
    }
}

std::string SceneText(Scene which) {
    return std::to_string(which.pads) + (which.mixed ? " controllers of mixed kinds" : " gamepads") +
           (which.frames ? " in frame reports" : "") + (which.motion ? ", two with motion" : "");
}

// GameInput's clock at a step's poll, which a frame report carries.
std::optional<std::uint64_t> NowOf(Scene which, std::size_t step) {
    return which.frames ? std::optional<std::uint64_t>(PollScene::NowAt(step)) : std::nullopt;
}

// Every step's report from the module, against the direct writer's bytes
// and the library's dump of the same document.
bool CheckFloors(PollScene& scene, Scene which, Floors* floors, std::string* error) {
    const std::size_t pads = which.pads;
    Enter(scene, which);
    scene.host.keepTexts = true;
    std::vector<char> buffer(ReportCapacity(pads));
    for (std::size_t step = 0; step < PollScene::kSteps; ++step) {
        scene.SetStep(step);
        scene.Poll();
        const std::string& text = scene.host.lastData;
        floors->inputs.push_back(scene.Inputs(step));
        const char* end =
            WriteReport(buffer.data(), floors->inputs.back().data(), floors->inputs.back().size(), NowOf(which, step));
        const std::string written(static_cast<const char*>(buffer.data()), end);
        if (written != text) {
            std::size_t at = 0;
            while (at < written.size() && at < text.size() && written[at] == text[at]) ++at;
            *error = "direct writer differs from the module at byte " + std::to_string(at) + " of step " +
                     std::to_string(step) + " with " + SceneText(which) + ":\n  module: " +
                     text.substr(at > 40 ? at - 40 : 0, 100) + "\n  writer: " +
                     written.substr(at > 40 ? at - 40 : 0, 100);
            return false;
        }
        floors->documents.push_back(nlohmann::json::parse(text));
        if (Dump(floors->documents.back()) != text) {
            *error = "the library's dump of the parsed report differs from the module's text";
            return false;
        }
    }
    scene.host.keepTexts = false;
    if (scene.host.logLines != 0) {
        *error = "a poll logged: " + scene.host.lines.front();
        return false;
    }
    if (scene.fake->FaultCount() != 0) {
        *error = std::string("the stand-in saw a fault: ") + scene.fake->Fault(0);
        return false;
    }
    return true;
}

void CountPerPoll(benchmark::State& state, std::uint64_t allocationsBefore, std::uint64_t bytes) {
    using benchmark::Counter;
    state.counters["allocations"] =
        Counter(static_cast<double>(counted_heap::Allocations() - allocationsBefore), Counter::kAvgIterations);
    state.counters["data_bytes"] = Counter(static_cast<double>(bytes), Counter::kAvgIterations);
}

// Only the poll is timed: the stand-in's making of the step's readings is the
// devices' work (twenty readings a poll in the scene of frames), not the
// module's; reading them in the poll is.
void PollBenchmark(benchmark::State& state, PollScene* scene, Scene which) {
    Enter(*scene, which);
    std::size_t step = 0;
    std::uint64_t bytes = 0;
    const std::uint64_t before = counted_heap::Allocations();
    for (auto _ : state) {
        scene->SetStep(step++);
        const auto start = std::chrono::steady_clock::now();
        scene->Poll();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        bytes += scene->host.lastDataLength;
    }
    CountPerPoll(state, before, bytes);
    if (scene->host.logLines != 0) {
        state.SkipWithError("a poll logged");
    }
}

// Each step's document is dumped once untimed first: a poll dumps the
// document it has just built, in memory the building has brought into the
// cache, and the floor must not be slower for lack of that.
void LibraryDumpBenchmark(benchmark::State& state, const Floors* floors) {
    std::size_t step = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        const nlohmann::json& document = floors->documents[step++ % PollScene::kSteps];
        benchmark::DoNotOptimize(Dump(document).size());
        const auto start = std::chrono::steady_clock::now();
        const std::string text = Dump(document);
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(text.data());
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        bytes += text.size();
    }
    const std::uint64_t before = counted_heap::Allocations();
    benchmark::DoNotOptimize(Dump(floors->documents.front()).size());
    state.counters["allocations"] = static_cast<double>(counted_heap::Allocations() - before);
    state.counters["data_bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void DirectWriterBenchmark(benchmark::State& state, const Floors* floors, Scene which) {
    std::vector<char> buffer(ReportCapacity(which.pads));
    std::size_t step = 0;
    std::uint64_t bytes = 0;
    const std::uint64_t before = counted_heap::Allocations();
    for (auto _ : state) {
        const std::vector<PadInput>& inputs = floors->inputs[step % PollScene::kSteps];
        char* end = WriteReport(buffer.data(), inputs.data(), inputs.size(), NowOf(which, step));
        ++step;
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
        bytes += static_cast<std::uint64_t>(end - buffer.data());
    }
    CountPerPoll(state, before, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults first, so that the same flags given on the command line win.
    std::string resultsFolder;
    std::vector<char*> args = {argv[0]};
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char minTime[] = "--benchmark_min_time=0.1";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.end(), {repetitions, interleaving, minTime, aggregatesOnly});
    for (int at = 1; at < argc; ++at) {
        if (std::strncmp(argv[at], "--results=", 10) == 0) {
            resultsFolder = argv[at] + 10;
        } else {
            args.push_back(argv[at]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }

    static PollScene scene;  // the module keeps a pointer to its host for the life of the process
    std::string error;
    if (!scene.Start(&error)) {
        return Fail("cannot load the module: " + error);
    }
    if (scene.allocationsAtStart == 0) {
        return Fail("the allocation counter does not see the module's allocations");
    }
    // Each gamepad count in plain reports, then four controllers of mixed
    // kinds in extended ones, then four gamepads of four frames each, and
    // the same with two of them turning.
    std::vector<Scene> scenes;
    for (const std::size_t pads : kPadCounts) scenes.push_back({pads, false});
    scenes.push_back({4, true});
    scenes.push_back({4, false, true});
    scenes.push_back({4, false, true, true});
    static std::map<Scene, Floors> floors;
    for (const Scene& which : scenes) {
        if (!CheckFloors(scene, which, &floors[which], &error)) {
            return Fail(error);
        }
    }

    ResultCollector results;
    for (const Scene& which : scenes) {
        const std::string suffix = std::string("/")
                                       .append(which.mixed ? "mixed" : which.motion ? "motion" : which.frames ? "frames" : "")
                                       .append(std::to_string(which.pads));
        results.Expect(std::string("poll").append(suffix), CostKind::Poll, which);
        results.Expect(std::string("library_dump").append(suffix), CostKind::LibraryDump, which);
        results.Expect(std::string("direct_writer").append(suffix), CostKind::DirectWriter, which);
        benchmark::RegisterBenchmark(std::string("poll").append(suffix).c_str(), PollBenchmark, &scene, which)
            ->UseManualTime();
        benchmark::RegisterBenchmark(std::string("library_dump").append(suffix).c_str(), LibraryDumpBenchmark,
                                     &floors[which])
            ->UseManualTime();
        benchmark::RegisterBenchmark(std::string("direct_writer").append(suffix).c_str(), DirectWriterBenchmark,
                                     &floors[which], which);
    }
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();

    bool met = false;
    const std::string table = ResultsTable(results, kPadCounts, &met);
    std::printf("\n%s", table.c_str());
    if (!resultsFolder.empty()) {
        std::ofstream(resultsFolder + "/poll-results.md") << table;
        std::ofstream(resultsFolder + "/poll-results.dat") << PlotData(results, kPadCounts);
    }
    return met ? 0 : 1;
}
