// The readable form of the page's "input-update" reports: at 60 a second the
// full JSON would drown what happens, so a pad's first report is shown in
// full and after that one short line per change ("pad 0 A down",
// "pad 0 left stick 0.50 -0.25", "pad 1 RT 0.40").
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ReportChanges {
public:
    static constexpr std::size_t kAnalogCount = 4;  // two sticks, two triggers

    // The lines for one report's JSON text, none when nothing changed; no
    // value for a text that is not a report of the known shape (it is then
    // best shown as it is). Members of a pad other than "axes", "buttons",
    // "id" and "index" are shown, as JSON, when they change.
    std::optional<std::vector<std::string>> Lines(const std::string& report);

    // The page heard that this index is free: whatever comes there next is a
    // new pad, shown in full.
    void Forget(double index);

private:
    struct Pad {
        nlohmann::json last;     // the previous report
        nlohmann::json printed;  // the axes and buttons as last shown
        std::array<std::vector<double>, kAnalogCount> velocity;  // each control's move into `last`
    };

    std::map<double, Pad> pads_;
};
