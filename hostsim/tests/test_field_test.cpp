// The check program's field test in-process, with the stand-in as the
// machine and a tester the test plays: each prompt's answer at the console
// and the hands on the stand-in to match it. The module is the one on the
// driven clock, so that every time in the file is the polls' own.
#include "exit_status.h"
#include "field_test.h"
#include "scripted_tester.h"
#include "connected_controller.h"
#include "standin/fake_gameinput_control.h"
#include "standin/fake_gamepad_info.h"
#include "standin/module_library.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Act = ScriptedTester::Act;
using Json = nlohmann::json;

constexpr double kRate = 60.0;
constexpr char kPadId[] = "e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1";

std::string Scratch(const std::string& name) {
    const std::filesystem::path folder = HOSTSIM_SCRATCH;
    std::filesystem::create_directories(folder);
    const std::u8string path = (folder / name).u8string();
    return std::string(path.begin(), path.end());
}

Json ReadJson(const std::string& path) {
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str(), nullptr, false);
}

// An Elite pad with motion sensors, its state as the tester's hands leave it.
class ElitePad {
public:
    explicit ElitePad(FakeGameInputControl& gameInput) : gameInput_(gameInput) {
        std::uint8_t id[32];
        std::fill(std::begin(id), std::end(id), std::uint8_t{0xe1});
        device_ = gameInput_.AddDevice("E", id, "Elite");
        gameInput_.SetSupportedInput(device_, GameInputKindGamepad | GameInputKindSensors);
        GameInputGamepadInfo info = kFakeXboxGamepadInfo;
        info.supportedLayout = kFakeEliteLayout;
        gameInput_.SetGamepadInfo(device_, &info);
        const GameInputSensorsInfo sensors{GameInputSensorsAccelerometer | GameInputSensorsGyrometer};
        gameInput_.SetSensorsInfo(device_, &sensors);
        gameInput_.SetDeviceFamily(device_, 1);
    }

    FakeDevice Device() const { return device_; }
    Act Connect() {
        return [this] { gameInput_.Connect(device_); };
    }
    Act Disconnect() {
        return [this] { gameInput_.Disconnect(device_, 0); };
    }
    Act Buttons(std::uint32_t bits, bool down) {
        return [this, bits, down] {
            state_.buttons = down ? state_.buttons | bits : state_.buttons & ~bits;
            gameInput_.SetState(device_, state_);
        };
    }
    Act Set(float GameInputGamepadState::*control, float value) {
        return [this, control, value] {
            state_.*control = value;
            gameInput_.SetState(device_, state_);
        };
    }
    Act Guide(bool down) {
        return [this, down] { gameInput_.SetSystemButtons(device_, down ? GameInputSystemButtonGuide : 0); };
    }
    // Turning about its Y axis at this rate, a sensor reading at every poll.
    Act Turn(float radiansPerSecond) {
        return [this, radiansPerSecond] {
            GameInputSensorsState sensors{};
            sensors.accelerationInGY = 1.0f;
            sensors.angularVelocityInRadPerSecY = radiansPerSecond;
            gameInput_.SetSensorsState(device_, sensors);
            gameInput_.Report(device_);
        };
    }

private:
    FakeGameInputControl& gameInput_;
    FakeDevice device_ = 0;
    GameInputGamepadState state_{};
};

class FieldTestRun : public ::testing::Test {
protected:
    void SetUp() override {
        gameInput_.Reset();
        gameInput_.SetClock(DrivenClockMicroseconds);
        SetDrivenClock(0);
        options_.output = Scratch("field-test.json");
        options_.module = DrivenClockModuleBesideProgram();
        options_.rate = kRate;
        std::filesystem::remove(std::filesystem::path(std::u8string(options_.output.begin(), options_.output.end())));
        pad_ = std::make_unique<ElitePad>(gameInput_);
    }
    void TearDown() override {
        EXPECT_EQ(gameInput_.FaultCount(), 0u) << (gameInput_.FaultCount() ? gameInput_.Fault(0) : "");
        gameInput_.Reset();
    }

    int Run() { return RunFieldTest(options_, tester_, tester_); }
    Json File() const { return ReadJson(options_.output); }

    // A press and its release, two polls later, for a prompt holding `part`.
    void Tap(const std::string& part, std::uint32_t bits) {
        tester_.On(part, {{1, pad_->Buttons(bits, true)}, {3, pad_->Buttons(bits, false)}});
    }
    void Move(const std::string& part, float GameInputGamepadState::*control, float to) {
        tester_.On(part, {{1, pad_->Set(control, to)}, {3, pad_->Set(control, 0.0f)}});
    }

    // A tester who does every step as asked, but for the left stick's X,
    // which this pad gives the other way round.
    void EveryStep() {
        using S = GameInputGamepadState;
        // Still, but reporting 240 times a second, as a HID pad does: four readings between two polls.
        std::vector<ScriptedTester::Timed> still;
        for (std::size_t poll = 1; poll < 180; ++poll) {
            still.push_back({poll, [this] {
                                 const std::int64_t at = tester_.MicrosecondsAt(tester_.Tick());
                                 for (std::int64_t before : {12000, 8000, 4000, 0}) {
                                     SetDrivenClock(at - before);
                                     gameInput_.Report(pad_->Device());
                                 }
                             }});
        }
        tester_.On("Hands off", still);
        for (const auto& [part, bits] : std::vector<std::pair<std::string, std::uint32_t>>{
                 {"press A", GameInputGamepadA}, {"press B", GameInputGamepadB}, {"press X", GameInputGamepadX},
                 {"press Y", GameInputGamepadY}, {"(LB)", GameInputGamepadLeftShoulder},
                 {"(RB)", GameInputGamepadRightShoulder}}) {
            Tap(part, bits);
        }
        Move("(LT)", &S::leftTrigger, 1.0f);
        Move("(RT)", &S::rightTrigger, 1.0f);
        for (const auto& [part, bits] : std::vector<std::pair<std::string, std::uint32_t>>{
                 {"(view)", GameInputGamepadView}, {"(menu)", GameInputGamepadMenu},
                 {"(LS)", GameInputGamepadLeftThumbstick}, {"(RS)", GameInputGamepadRightThumbstick},
                 {"up on the d-pad", GameInputGamepadDPadUp}, {"down on the d-pad", GameInputGamepadDPadDown},
                 {"left on the d-pad", GameInputGamepadDPadLeft}, {"right on the d-pad", GameInputGamepadDPadRight}}) {
            Tap(part, bits);
        }
        Move("left stick all the way right", &S::leftThumbstickX, -1.0f);  // the wrong way
        Move("left stick all the way up", &S::leftThumbstickY, 1.0f);       // GameInput's Y points up
        Move("right stick all the way right", &S::rightThumbstickX, 1.0f);
        Move("right stick all the way up", &S::rightThumbstickY, 1.0f);
        // Four taps between two polls each, which only frames see, and one held over a poll.
        std::vector<ScriptedTester::Timed> taps;
        for (std::size_t tap = 0; tap < 4; ++tap) {
            taps.push_back({1 + 2 * tap, [this] {
                                const std::int64_t poll = tester_.MicrosecondsAt(tester_.Tick());
                                SetDrivenClock(poll - 8000);
                                pad_->Buttons(GameInputGamepadA, true)();
                                SetDrivenClock(poll - 4000);
                                pad_->Buttons(GameInputGamepadA, false)();
                                SetDrivenClock(poll);
                            }});
        }
        taps.push_back({9, pad_->Buttons(GameInputGamepadA, true)});
        taps.push_back({11, pad_->Buttons(GameInputGamepadA, false)});
        tester_.On("tap A five times", taps);
        tester_.On("guide button", {{1, pad_->Guide(true)}, {3, pad_->Guide(false)}});
        Tap("upper right paddle", GameInputGamepadPaddleRight1);
        Tap("lower right paddle", GameInputGamepadPaddleRight2);
        Tap("upper left paddle", GameInputGamepadPaddleLeft1);
        Tap("lower left paddle", GameInputGamepadPaddleLeft2);
        // Another window is clicked, A pressed twice there, this one clicked again and Enter pressed.
        for (const char* policy : {"Focus, GameInput's default policy", "Focus, background input"}) {
            tester_.On(policy, {{1, [this] { gameInput_.SetFocus(false); }},
                                {2, pad_->Buttons(GameInputGamepadA, true)},
                                {4, pad_->Buttons(GameInputGamepadA, false)},
                                {6, pad_->Buttons(GameInputGamepadA, true)},
                                {8, pad_->Buttons(GameInputGamepadA, false)},
                                {10, [this] { gameInput_.SetFocus(true); }},
                                {70, tester_.Type("")}});
        }
        // A quarter turn to the right: negative about Y, for half a second.
        std::vector<ScriptedTester::Timed> turn;
        for (std::size_t poll = 1; poll <= 30; ++poll) turn.push_back({poll, pad_->Turn(-3.0f)});
        turn.push_back({31, pad_->Turn(0.0f)});
        tester_.On("quarter turn to the right", turn);
        tester_.On("low-frequency", {{2, tester_.Type("y")}});
        tester_.On("high-frequency", {{2, tester_.Type("yes")}});
        tester_.On("left trigger motor", {{2, tester_.Type("n")}});
        tester_.On("right trigger motor", {{2, tester_.Type("y")}});
    }

    // The step records of a kind, or of every kind.
    std::vector<Json> Steps(const Json& file, const std::string& kind = "") const {
        std::vector<Json> steps;
        for (const Json& step : file["steps"]) {
            if (kind.empty() || step["step"] == kind) steps.push_back(step);
        }
        return steps;
    }
    static std::vector<std::string> Statuses(const std::vector<Json>& steps) {
        std::vector<std::string> statuses;
        for (const Json& step : steps) statuses.push_back(step["status"]);
        return statuses;
    }

    FakeGameInputControl& gameInput_ = *GetFakeGameInputControl();
    FieldTestOptions options_;
    ScriptedTester tester_{kRate};
    std::unique_ptr<ElitePad> pad_;  // made after the stand-in is reset
};

// The whole file, from a run where the tester does every step: its form is
// the file's contract with whoever reads the testers' files. Only what is
// this machine's (its system, the files' paths) is left out of the comparison.
TEST_F(FieldTestRun, WritesEveryMeasurementOfAWholeRun) {
    pad_->Connect()();
    EveryStep();
    ASSERT_EQ(Run(), kRunCompleted);
    Json file = File();
    ASSERT_TRUE(file.is_object());
    const Json machine = file["machine"];
    EXPECT_EQ(machine["module"]["path"], options_.module);
    EXPECT_NE(machine["runtime"]["path"].get<std::string>().find("GameInputRedist"), std::string::npos);
    EXPECT_TRUE(machine["system"].is_string());
    EXPECT_TRUE(file["checkProgram"]["version"].is_string());
    file.erase("machine");
    file["checkProgram"].erase("version");
    const std::string expectedPath = std::string(HOSTSIM_TESTS) + "/field_test_expected.json";
    const Json expected = ReadJson(expectedPath);
    std::ofstream(Scratch("field-test-actual.json"), std::ios::binary) << file.dump(2) << '\n';
    EXPECT_EQ(file, expected) << "the file differs from " << expectedPath << "; this run's is "
                              << Scratch("field-test-actual.json");
    EXPECT_EQ(file["mismatches"],
              Json::array({"pad 0 'Elite': move the left stick all the way right: believed axes[0] +, seen axes[0] - "
                           "(to -1.00)"}));
    EXPECT_TRUE(tester_.said.back().starts_with("Wrote ")) << tester_.said.back();
    EXPECT_TRUE(tester_.said.back().ends_with("field-test.json: 34 steps, 34 done, 1 mismatch. Please send this file "
                                              "back."))
        << tester_.said.back();
}

// Without standard input nothing that needs hands is asked: the hands-off
// step runs, every other step is in the file as having had no console, the
// console says so once, and no motor rumbles for nobody.
TEST_F(FieldTestRun, WithoutStandardInputSkipsAtOnceWhatNeedsHands) {
    pad_->Connect()();
    tester_.CloseInput();
    ASSERT_EQ(Run(), kRunCompleted);
    const Json file = File();
    EXPECT_EQ(file["console"], false);
    const std::vector<Json> steps = Steps(file);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front()["step"], "hands off");
    EXPECT_EQ(steps.front()["status"], "done");
    const std::vector<std::string> statuses = Statuses(std::vector<Json>(steps.begin() + 1, steps.end()));
    EXPECT_EQ(statuses, std::vector<std::string>(steps.size() - 1, "no console"));
    EXPECT_EQ(steps.size(), 1 + 20 + 1 + 1 + 4 + 1 + 1 + 4) << "hands off, controls, taps, home, paddles, focus, motion, "
                                                               "motors";
    const std::string once = "No console to read from (standard input is closed or at its end): the steps that need "
                             "hands are skipped, and the file says so.";
    EXPECT_EQ(std::count(tester_.said.begin(), tester_.said.end(), once), 1);
    EXPECT_EQ(std::count_if(tester_.said.begin(), tester_.said.end(), [](const std::string& line) { return line.starts_with("["); }),
              1) << "the hands-off step's prompt alone";
    for (std::size_t at = 0; at < gameInput_.CallCount(); ++at) {
        EXPECT_EQ(std::string(gameInput_.Call(at)).find("SetRumbleState"), std::string::npos) << gameInput_.Call(at);
    }
}

// Enter skips the step it answers; the next one is asked as ever.
TEST_F(FieldTestRun, EnterSkipsAStepAndTheTestGoesOn) {
    pad_->Connect()();
    tester_.On("press B", {{2, tester_.Type("")}});  // taken before the tester's own press of B
    EveryStep();
    ASSERT_EQ(Run(), kRunCompleted);
    const Json file = File();
    const std::vector<Json> controls = Steps(file, "control");
    ASSERT_GE(controls.size(), 3u);
    EXPECT_EQ(Statuses({controls[0], controls[1], controls[2]}), (std::vector<std::string>{"done", "skipped", "done"}));
    EXPECT_EQ(controls[1]["seen"], nullptr);
    EXPECT_EQ(file["notMeasured"], Json::array({"pad 0 'Elite': press B, then let go: skipped"}));
    EXPECT_NE(std::find(tester_.said.begin(), tester_.said.end(), "    skipped"), tester_.said.end());
}

// A device that leaves in the middle ends the step it was in as having
// left, and the rest of its controls too; the file says it left.
TEST_F(FieldTestRun, ADeviceThatLeavesInTheMiddleEndsItsSteps) {
    pad_->Connect()();
    tester_.On("press X", {{1, pad_->Disconnect()}});
    EveryStep();
    ASSERT_EQ(Run(), kRunCompleted);
    const Json file = File();
    const std::vector<std::string> statuses = Statuses(Steps(file));
    std::vector<std::string> expected = {"done", "done", "done"};  // hands off, A, B
    expected.resize(1 + 20, "device left");  // X to the last control
    EXPECT_EQ(statuses, expected);
    ASSERT_EQ(file["devices"].size(), 1u);
    EXPECT_EQ(file["devices"][0]["left"], true);
    EXPECT_EQ(file["devices"][0]["name"], "Elite");
}

// No device: the machine and the runtime are recorded, with "no device",
// without an error, whether the tester goes on without one or has no console.
TEST_F(FieldTestRun, WithoutADeviceRecordsTheMachineAndTheRuntime) {
    for (const bool console : {true, false}) {
        SCOPED_TRACE(console ? "Enter at the prompt" : "no console");
        ScriptedTester tester(kRate);
        if (console) tester.On("No controller is connected", {{3, tester.Type("")}});
        if (!console) tester.CloseInput();
        ASSERT_EQ(RunFieldTest(options_, tester, tester), kRunCompleted);
        const Json file = File();
        EXPECT_EQ(file["noDevice"], true);
        EXPECT_EQ(file["devices"], Json::array());
        EXPECT_EQ(file["start"]["isOk"], true);
        EXPECT_TRUE(file["machine"]["runtime"]["path"].is_string());
        EXPECT_EQ(Statuses(Steps(file)), std::vector<std::string>{console ? "skipped" : "no console"});
        EXPECT_NE(std::find(tester.said.begin(), tester.said.end(),
                            "No controller: the file records the machine and the runtime."),
                  tester.said.end());
    }
}

// When "init" answers false the file and the console say what the check
// program says: the log line and its result code in words.
TEST_F(FieldTestRun, AStartThatFailsIsInTheFileInWords) {
    pad_->Connect()();
    gameInput_.SetResult(FakeOperation::GameInputInitialize, static_cast<GameInputResult>(0x80070005));
    ASSERT_EQ(Run(), kInitFailed);
    const Json file = File();
    EXPECT_EQ(file["start"]["isOk"], false);
    EXPECT_EQ(file["start"]["log"], Json::array({"[GameInput] Failed to initialize GameInput (-2147024891)"}));
    ASSERT_GE(file["start"]["inWords"].size(), 2u);
    EXPECT_EQ(file["start"]["inWords"][0],
              "zarvel-gameinput-check: \"init\" answered false: GameInput could not be started.");
    EXPECT_EQ(file["start"]["inWords"][1], "zarvel-gameinput-check: -2147024891 (0x80070005) means: access to the "
                                           "GameInput runtime's file was denied.");
    EXPECT_EQ(file["steps"], Json::array());
    for (const Json& line : file["start"]["inWords"]) {
        EXPECT_NE(std::find(tester_.said.begin(), tester_.said.end(), line.get<std::string>()), tester_.said.end());
    }
}

// Every kind's controls are asked for from its layout, with what the module
// believes of each; a generic controller's buttons and axes as it has them,
// its axes believed to rest at GameInput's 0.5. The tester skips each step.
TEST_F(FieldTestRun, AsksForEveryKindsControlsByItsLayout) {
    const auto add = [&](const char* label, std::uint8_t fill, const char* name, GameInputKind kinds) {
        return ConnectedController(gameInput_, label, fill, name, kinds);
    };
    add("W", 0x11, "Wheel", GameInputKindRacingWheel | GameInputKindController);
    add("F", 0x22, "Stick", GameInputKindFlightStick | GameInputKindController);
    const FakeDevice joystick = add("J", 0x44, "Joy", GameInputKindController);
    FakeControllerState controls;
    controls.axisCount = 2;
    controls.axes[0] = 0.5f;  // centred; its second axis rests at 0, where a real one is believed not to
    controls.buttonCount = 3;
    gameInput_.SetControllerState(joystick, controls);
    tester_.On("Hands off", {});
    for (int step = 0; step < 80; ++step) tester_.On("", {{1, tester_.Type("")}});
    ASSERT_EQ(Run(), kRunCompleted);
    // Each device's prompts after its name, up to the time limit; written out
    // here by hand on purpose, not from the layouts they come from.
    std::map<std::string, std::vector<std::string>> prompts;
    for (const std::string& line : tester_.said) {
        const std::size_t name = line.find("] pad ");
        if (!line.starts_with("[") || name == std::string::npos || line.find("rumbles") != std::string::npos) continue;
        const std::size_t colon = line.find(": ", name);
        prompts[line.substr(name + 2, colon - name - 2)].push_back(
            line.substr(colon + 2, line.rfind(" (") - colon - 2));
    }
    const auto asked = [](std::initializer_list<const char*> controls) {
        std::vector<std::string> lines;
        for (const char* control : controls) lines.push_back(std::string(control) + ", then let go");
        return lines;
    };
    std::vector<std::string> wheel = asked({
        "press A", "press B", "press X", "press Y", "shift down a gear (previous gear)", "shift up a gear (next gear)",
        "press the view button", "press the menu button", "press the left stick button (LS)",
        "press the right stick button (RS)", "press up on the d-pad", "press down on the d-pad",
        "press left on the d-pad", "press right on the d-pad", "turn the wheel all the way left",
        "press the throttle pedal all the way down", "press the brake pedal all the way down",
        "press the clutch pedal all the way down", "pull the handbrake all the way"});
    wheel.push_back("tap A five times, as fast as you can");
    std::vector<std::string> stick = asked({
        "pull the trigger (primary fire)", "press the secondary fire button", "press A", "press B", "press X",
        "press Y", "press the left shoulder button (LB)", "press the right shoulder button (RB)",
        "press the view button", "press the menu button", "tilt the stick all the way right",
        "push the stick all the way forward", "twist the stick all the way right",
        "push the throttle all the way forward", "push the hat up"});
    stick.push_back("tap the trigger (primary fire) five times, as fast as you can");
    EXPECT_EQ(prompts["pad 0 'Wheel'"], wheel);
    EXPECT_EQ(prompts["pad 1 'Stick'"], stick);
    EXPECT_EQ(prompts["pad 2 'Joy'"], (std::vector<std::string>{
                                          "press every button once, one after the other; then press Enter",
                                          "move every stick, slider and hat to both of its ends; then press Enter"}));
    // The beliefs beside them: the directions that are believed, and a hat's end.
    const Json file = File();
    std::map<std::string, Json> believed;
    for (const Json& step : Steps(file, "control")) believed[step["control"].get<std::string>()] = step["believed"];
    EXPECT_EQ(believed["wheel"], (Json{{"position", "axes[0]"}, {"direction", "-"}}));
    EXPECT_EQ(believed["throttle"], (Json{{"position", "axes[3]"}, {"direction", "either"}})) << "the stick's, last";
    EXPECT_EQ(believed["roll"], (Json{{"position", "axes[0]"}, {"direction", "+"}}));
    EXPECT_EQ(believed["hat"], (Json{{"position", "axes[4]"}, {"direction", "-"}, {"value", -1.0}}));
    EXPECT_EQ(file["mismatches"], Json::array({"pad 2 'Joy': hands off: axes[1] rests at -1.00, believed 0 (GameInput's "
                                               "0.5)"}));
}

}  // namespace
