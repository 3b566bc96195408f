// Each SetRumbleState the module makes is recorded under the pad's index as
// a page knows it: from the reports, where the pad's "id" stands beside its
// "index", never from the module's log lines, whose wording may change.
#include "record_writer.h"
#include "simulated_host.h"
#include "scenario_run.h"
#include "simulation.h"
#include "standin/fake_gameinput_control.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

class RumbleRecords : public ::testing::Test {
protected:
    void SetUp() override { GetFakeGameInputControl()->Reset(); }
    void TearDown() override { GetFakeGameInputControl()->Reset(); }

    // The host's page receives a report of pads of these indices and names.
    void Report(const std::vector<std::pair<int, std::string>>& pads) {
        std::string data = R"({"gamepads":[)";
        for (const auto& [index, name] : pads) {
            data.append(data.back() == '[' ? "" : ",")
                .append(R"({"axes":[],"buttons":[],"id":")")
                .append(name)
                .append(R"(","index":)")
                .append(std::to_string(index))
                .append(R"(,"vibrationEffects":[]})");
        }
        data.append("]}");
        const NamedMessageParam param{"data", MessageParamType::String, 0, 0.0, data.c_str()};
        host_.SendPageMessage("input-update", 1, &param, -1.0);
    }
    void Disconnected(int index) {
        const NamedMessageParam param{"index", MessageParamType::Number, 0, static_cast<double>(index), nullptr};
        host_.SendPageMessage("gamepad-disconnected", 1, &param, -1.0);
    }
    // The rumble records written, one a line; the rest is left out.
    std::string Rumbles() const {
        std::istringstream lines(out_.str());
        std::string rumbles;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with(R"({"high")")) rumbles.append(line).append("\n");
        }
        return rumbles;
    }

    std::ostringstream out_;
    RecordWriter writer_{out_, OutputForm::Json};
    SimulatedHost host_{writer_};
};

constexpr GameInputRumbleParams kStrong = {1.0f, 0.5f, 0.0f, 0.0f};

// Two pads of one name are told apart by the order they came in; a pad that
// takes a freed index has that one; a pad no report showed has none. A
// connection line that names another index changes nothing.
TEST_F(RumbleRecords, HaveTheIndexTheReportsShowThePadAt) {
    host_.HostLog(LogLevel::Info, "[GameInput] Device index 7 connected: 'Pad' (0000)");
    Report({{0, "Pad"}, {1, "Pad"}, {2, "Wheel"}});
    host_.Rumbled({"B", "Pad", 1}, kStrong);
    host_.Rumbled({"A", "Pad", 0}, kStrong);
    host_.Rumbled({"W", "Wheel", 0}, kStrong);
    Disconnected(0);
    Report({{1, "Pad"}, {2, "Wheel"}});
    Report({{0, "Pad"}, {1, "Pad"}, {2, "Wheel"}});
    host_.Rumbled({"C", "Pad", 1}, kStrong);  // after B, which came before it
    host_.Rumbled({"B", "Pad", 0}, kStrong);
    host_.Rumbled({"Q", "Quick Pad", 0}, kStrong);
    EXPECT_EQ(Rumbles(),
              "{\"high\":0.5,\"index\":1,\"kind\":\"rumble\",\"leftTrigger\":0.0,\"low\":1.0,\"rightTrigger\":0.0,\"t\":0.0}\n"
              "{\"high\":0.5,\"index\":0,\"kind\":\"rumble\",\"leftTrigger\":0.0,\"low\":1.0,\"rightTrigger\":0.0,\"t\":0.0}\n"
              "{\"high\":0.5,\"index\":2,\"kind\":\"rumble\",\"leftTrigger\":0.0,\"low\":1.0,\"rightTrigger\":0.0,\"t\":0.0}\n"
              "{\"high\":0.5,\"index\":0,\"kind\":\"rumble\",\"leftTrigger\":0.0,\"low\":1.0,\"rightTrigger\":0.0,\"t\":0.0}\n"
              "{\"high\":0.5,\"index\":1,\"kind\":\"rumble\",\"leftTrigger\":0.0,\"low\":1.0,\"rightTrigger\":0.0,\"t\":0.0}\n"
              "{\"high\":0.5,\"index\":null,\"kind\":\"rumble\",\"leftTrigger\":0.0,\"low\":1.0,\"rightTrigger\":0.0,\"t\":0.0}\n");
}

// The same through a whole run: two pads of one name rumble under their own
// indices, and so does a third of that name at the index the first left.
TEST_F(RumbleRecords, InAScenarioFollowThePadsOfOneName) {
    const std::string scenario =
        "0 connect A 256eb7004992db246db6ff4891da236cb5fe4790d9226bb4fd468fd8216ab3fc \"Pad\"\n"
        "100 connect B 4a93dc256eb7004992db246db6ff4891da236cb5fe4790d9226bb4fd468fd821 \"Pad\"\n"
        "200 play-effect 1 dual-rumble 100 0 1 0.5\n"
        "400 play-effect 0 dual-rumble 100 0 0.5 0.5\n"
        "600 disconnect A\n"
        "700 connect C c0ffee256eb7004992db246db6ff4891da236cb5fe4790d9226bb4fd468fd821 \"Pad\"\n"
        "800 play-effect 0 dual-rumble 100 0 0.25 0.5\n"
        "1000 end\n";
    std::istringstream lines(Readable(scenario));
    std::string rumbles;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" rumble ") != std::string::npos) rumbles.append(line).append("\n");
    }
    EXPECT_EQ(rumbles,
              " 200.000 pad 1 rumble low 1.00 high 0.50\n"
              " 300.000 pad 1 rumble low 0.00 high 0.00\n"
              " 400.000 pad 0 rumble low 0.50 high 0.50\n"
              " 500.000 pad 0 rumble low 0.00 high 0.00\n"
              " 800.000 pad 0 rumble low 0.25 high 0.50\n"
              " 900.000 pad 0 rumble low 0.00 high 0.00\n");
}

}  // namespace
