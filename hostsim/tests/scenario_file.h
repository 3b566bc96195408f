// Scenario files the tests write to their scratch folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// Writes `text` to the scratch folder under `name`; its path, in UTF-8.
inline std::string ScenarioFile(const std::string& name, const std::string& text) {
    const std::filesystem::path folder = HOSTSIM_SCRATCH;
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / name;
    std::ofstream(file, std::ios::binary) << text;
    const std::u8string path = file.u8string();
    return std::string(path.begin(), path.end());
}
