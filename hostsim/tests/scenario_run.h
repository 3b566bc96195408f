// Scenario files the tests write to their scratch folder, and the
// simulator's readable output of one.
#pragma once

#include "simulation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <source_location>
#include <sstream>
#include <string>
#include <vector>

// Writes `text` to the scratch folder under `name`; its path, in UTF-8.
inline std::string ScenarioFile(const std::string& name, const std::string& text) {
    const std::filesystem::path folder = HOSTSIM_SCRATCH;
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / name;
    std::ofstream(file, std::ios::binary) << text;
    const std::u8string path = file.u8string();
    return std::string(path.begin(), path.end());
}

// The simulator's output of a scenario, run fast at 20 polls a second with
// the arguments given; Readable's with plain reports unless told otherwise.
// A run that does not complete fails the test that asked for it, at the
// caller's line.
inline std::string RunScenario(const std::string& scenario, std::vector<std::string> arguments,
                       std::source_location caller = std::source_location::current()) {
    arguments.insert(arguments.begin(), {"--fast", "--rate", "20"});
    arguments.push_back(ScenarioFile("readable.scenario", scenario));
    std::ostringstream out;
    std::ostringstream err;
    if (const int status = RunHostSimulator(arguments, out, err); status != kRunCompleted) {
        ADD_FAILURE_AT(caller.file_name(), static_cast<int>(caller.line()))
            << "the run ended with status " << status << ": " << err.str();
    }
    return out.str();
}

inline std::string Readable(const std::string& scenario, bool plainReports = true,
                            std::source_location caller = std::source_location::current()) {
    return RunScenario(scenario, plainReports ? std::vector<std::string>{"--plain-reports"} : std::vector<std::string>{}, caller);
}
