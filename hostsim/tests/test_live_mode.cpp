// Live mode in-process, against the stand-in that the module finds beside
// the program as it would find the real runtime: no scenario drives it, so
// whatever the runtime holds when the run starts is what the page sees.
#include "connected_controller.h"
#include "standin/fake_gameinput_control.h"
#include "standin/module_library.h"
#include "report_text.h"
#include "live.h"
#include "simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Where the runtime comes from, as the check program says it on this system.
#if defined(_WIN32)
constexpr char kGetTheRuntime[] =
    "install Microsoft's GameInput redistributable, GameInputRedist.msi (in Microsoft's GameInput NuGet "
    "package, Microsoft.GameInput, and in Microsoft's public GameInput repository), as a game's installer does, "
    "or ship the runtime 4.0 or later as GameInputRedist.dll beside the application";
#else
constexpr char kGetTheRuntime[] =
    "put libGameInputRedist.so, the project's GameInput stand-in, beside libzarvel-gameinput.so "
    "(natively it is the only runtime there is)";
#endif

// The runtime line after the reply: the stand-in the program links, which
// sits in its folder, under Wine with the version of its version resource.
std::string RuntimeLine() {
#if defined(_WIN32)
    return "   0.000 runtime " + ProgramFolder() + "GameInputRedist.dll, file version " STANDIN_FILE_VERSION "\n";
#else
    return "   0.000 runtime " + ProgramFolder() + "libGameInputRedist.so, the project's GameInput stand-in\n";
#endif
}

// The same as a JSON record: the path's backslashes escaped, the version or,
// natively, that it is the stand-in.
std::string RuntimeRecord() {
    std::string path;
    for (const char c : ProgramFolder()) path += c == '\\' ? std::string("\\\\") : std::string(1, c);
#if defined(_WIN32)
    return "{\"kind\":\"runtime\",\"path\":\"" + path + "GameInputRedist.dll\",\"t\":0.0,\"version\":\"" STANDIN_FILE_VERSION "\"}\n";
#else
    return "{\"kind\":\"runtime\",\"path\":\"" + path + "libGameInputRedist.so\",\"standIn\":true,\"t\":0.0,\"version\":null}\n";
#endif
}

constexpr char kId[] = "256eb7004992db246db6ff4891da236cb5fe4790d9226bb4fd468fd8216ab3fc";

// The operations whose calls the tests follow, and the stand-in's record of
// gamepad A's reading (GameInputKindGamepad) on the runtime's first object.
constexpr std::string_view kReadingCall = ".GetCurrentReading(";
constexpr std::string_view kUnregisterCall = ".UnregisterCallback(";
constexpr char kReadingOfA[] = "gameInput1.GetCurrentReading(0x00040000, A)";

constexpr char kStart[] =
    "   0.000 host SetStartupOption 2\n"
    "   0.000 host SetComponentName zarvel-gameinput\n"
    "   0.000 log  info  [GameInput] Loaded extension\n"
    "   0.000 page -> init [true] (async 1)\n";

class LiveMode : public ::testing::Test {
protected:
    void SetUp() override { gameInput_.Reset(); }
    void TearDown() override {
        EXPECT_EQ(gameInput_.FaultCount(), 0u);
        gameInput_.Reset();
    }

    int Run(const std::vector<std::string>& arguments) {
        return RunHostSimulator(arguments, out_, err_);
    }

    // The stand-in's record of the calls made on these operations, in order.
    std::vector<std::string> CallsOf(std::initializer_list<std::string_view> operations) const {
        std::vector<std::string> calls;
        for (std::size_t at = 0; at < gameInput_.CallCount(); ++at) {
            const std::string call = gameInput_.Call(at);
            for (const std::string_view operation : operations) {
                if (call.find(operation) != std::string::npos) calls.push_back(call);
            }
        }
        return calls;
    }

    FakeGameInputControl& gameInput_ = *GetFakeGameInputControl();
    std::ostringstream out_;
    std::ostringstream err_;
};

// A pad with A held down when the run starts: it is registered before the
// reply, reported in full at the first poll, and, as nothing changes, never
// again; the run ends after the three polls of 0.05 s at 60 a second.
TEST_F(LiveMode, ReadsWhatTheRuntimeHasUntilTheTimeIsUp) {
    std::uint8_t id[32] = {};
    for (std::size_t at = 0; at < 32; ++at) {
        id[at] = static_cast<std::uint8_t>(std::stoi(std::string(kId + 2 * at, 2), nullptr, 16));
    }
    const FakeDevice pad = gameInput_.AddDevice("A", id, "Pad");
    GameInputGamepadState state{};
    state.buttons = GameInputGamepadA;
    gameInput_.SetState(pad, state);
    gameInput_.Connect(pad);

    ASSERT_EQ(Run({"--live", "--seconds", "0.05"}), kRunCompleted) << err_.str();
    EXPECT_EQ(out_.str(), std::string(kStart) +
                              "   0.000 log  info  [GameInput] Device index 0 connected: 'Pad' (" + kId + ")\n"
                              "   0.000 log  info  [GameInput] Successfully initialized GameInput\n"
                              "   0.000 page <- reply (async 1) isOk=true\n" + RuntimeLine() +
                              "  16.667 pad 0 {\"axes\":[0.0,-0.0,0.0,-0.0],\"buttons\":" + ButtonsText("10000000000000000") +
                              ",\"id\":\"Pad\",\"index\":0,\"kind\":\"gamepad\",\"labels\":[\"A\",\"B\",\"X\",\"Y\",\"LB\",\"RB\",\"\",\"\","
                              "\"View\",\"Menu\",\"LS\",\"RS\",\"Up\",\"Down\",\"Left\",\"Right\",\"\"],\"mapping\":\"standard\","
                              "\"productId\":2834,\"vendorId\":1118,\"vibrationEffects\":[\"dual-rumble\",\"trigger-rumble\"]}\n"
                              "  16.667 pad 0 sensors none\n");
    EXPECT_EQ(err_.str(), std::string("hostsim: GameInput started; press buttons and move the sticks\n"
                                      "hostsim: pad 0 'Pad' gamepad 045e:0b12 (") +
                              kId + "): 3 reports, still connected\n");
    // Three polls, each reading the pad once, then Shutdown let go of
    // GameInput: its device callback, then its system-button one.
    EXPECT_EQ(CallsOf({kReadingCall, kUnregisterCall}),
              (std::vector<std::string>{kReadingOfA, kReadingOfA, kReadingOfA, "gameInput1.UnregisterCallback(1)",
                                        "gameInput1.UnregisterCallback(2)"}));
    EXPECT_EQ(std::string(gameInput_.HeldReferences()), "A=1") << "only the registry's pad, kept until unloading";
}

// With --frames the check program asks for frame reports, as a tester who
// reports back how often a real pad makes readings runs it.
TEST_F(LiveMode, AsksForFrameReportsWhenToldTo) {
    const std::uint8_t id[32] = {};
    gameInput_.Connect(gameInput_.AddDevice("A", id, "Pad"));
    ASSERT_EQ(Run({"--live", "--frames", "--seconds", "0.05"}), kRunCompleted) << err_.str();
    const std::string out = out_.str();
    EXPECT_NE(out.find("   0.000 page -> init [true,true] (async 1)\n"), std::string::npos) << out;
    EXPECT_NE(out.find(R"(,"frames":[],"framesLost":false,"id":"Pad")"), std::string::npos) << out;
    EXPECT_EQ(CallsOf({".GetCurrentTimestamp"}), std::vector<std::string>(3, "gameInput1.GetCurrentTimestamp"));
}

// What a tester with a real pad needs to see of its motion: after its first
// report, which of its sensors the reports show (its motion as it moves is
// the readable output's, as in the simulator).
TEST_F(LiveMode, SaysWhichMotionSensorsAPadHas) {
    std::uint8_t id[32] = {0x5c};
    const FakeDevice pad = gameInput_.AddDevice("S", id, "Sony");
    gameInput_.SetSupportedInput(pad, GameInputKindGamepad | GameInputKindSensors);
    const GameInputSensorsInfo info{GameInputSensorsAccelerometer | GameInputSensorsGyrometer | GameInputSensorsCompass};
    gameInput_.SetSensorsInfo(pad, &info);
    GameInputSensorsState turning{};
    turning.accelerationInGY = 1.0f;
    turning.angularVelocityInRadPerSecY = -3.14f;
    gameInput_.SetSensorsState(pad, turning);
    gameInput_.Connect(pad);

    ASSERT_EQ(Run({"--live", "--seconds", "0.02"}), kRunCompleted) << err_.str();
    const std::string out = out_.str();
    const std::size_t first = out.find("  16.667 pad 0 {");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.substr(out.find('\n', first) + 1), "  16.667 pad 0 sensors accelerometer gyroscope\n");
    EXPECT_NE(out.find(R"("motion":{"acceleration":[0.0,1.0,0.0],"angularVelocity":[0.0,-3.140000104904175,0.0],)"
                       R"("orientation":null,"timestamp":)"),
              std::string::npos)
        << out;
}

// Every kind of controller the runtime holds is shown as the simulator shows
// it: its first report in full, and for a generic controller where its axes
// rest as GameInput gives them, which only a real one can confirm.
TEST_F(LiveMode, ShowsEveryKindOfController) {
    const auto add = [&](const char* label, std::uint8_t fill, const char* name, GameInputKind kinds) {
        return ConnectedController(gameInput_, label, fill, name, kinds);
    };
    const FakeDevice wheel = add("W", 0x11, "Wheel", GameInputKindRacingWheel | GameInputKindController);
    const FakeDevice stick = add("F", 0x22, "Stick", GameInputKindFlightStick | GameInputKindController);
    const FakeDevice arcade = add("R", 0x33, "Arcade", GameInputKindArcadeStick | GameInputKindController);
    const FakeDevice joystick = add("J", 0x44, "Joy", GameInputKindController);
    gameInput_.SetRacingWheelState(wheel, {GameInputRacingWheelA, 0, -0.5f, 0.25f, 0, 0, 0});
    gameInput_.SetFlightStickState(stick, {GameInputFlightStickHatUp, 0, 0, 0, 0, 1.0f});
    gameInput_.SetArcadeStickState(arcade, {GameInputArcadeStickAction1});
    FakeControllerState controls;
    controls.axisCount = 2;
    controls.axes[0] = 0.5f;
    controls.axes[1] = 0.75f;
    controls.buttonCount = 3;
    controls.buttons[1] = 1;
    controls.switchCount = 1;
    gameInput_.SetControllerState(joystick, controls);

    ASSERT_EQ(Run({"--live", "--seconds", "0.02"}), kRunCompleted) << err_.str();
    const auto pad = [](const std::string& axes, const std::string& buttons, const char* name, int index,
                        const char* kind) {
        return std::string("{\"axes\":").append(axes).append(",\"buttons\":").append(buttons).append(",\"id\":\"")
            .append(name).append("\",\"index\":").append(std::to_string(index)).append(",\"kind\":\"").append(kind)
            .append(R"(","mapping":"","productId":2834,"vendorId":1118,"vibrationEffects":["dual-rumble","trigger-rumble"]})");
    };
    const auto connected = [](int index, const char* name, const char* fill) {
        std::string id;
        for (int at = 0; at < 32; ++at) id += fill;
        return std::string("   0.000 log  info  [GameInput] Device index ").append(std::to_string(index))
            .append(" connected: '").append(name).append("' (").append(id).append(")\n");
    };
    EXPECT_EQ(out_.str(),
              std::string(kStart) + connected(0, "Wheel", "11") + connected(1, "Stick", "22") +
                  connected(2, "Arcade", "33") + connected(3, "Joy", "44") +
                  "   0.000 log  info  [GameInput] Successfully initialized GameInput\n"
                  "   0.000 page <- reply (async 1) isOk=true\n" + RuntimeLine() +
                  "  16.667 pad 0 " + pad("[-0.5,0.25,0.0,0.0,0.0]", ButtonsText("10000000000000"), "Wheel", 0, "racing-wheel") + "\n"
                  "  16.667 pad 0 sensors none\n"
                  "  16.667 pad 1 " + pad("[0.0,0.0,0.0,1.0,-1.0]", ButtonsText("0000000000"), "Stick", 1, "flight-stick") + "\n"
                  "  16.667 pad 1 sensors none\n"
                  "  16.667 pad 2 " + pad("[]", ButtonsText("10000000000000"), "Arcade", 2, "arcade-stick") + "\n"
                  "  16.667 pad 2 sensors none\n"
                  "  16.667 pad 3 " + pad("[0.0,0.5,1.2857142857142858]", ButtonsText("010"), "Joy", 3, "controller") + "\n"
                  "  16.667 pad 3 sensors none\n"
                  "  16.667 pad 3 GameInput axes 0.5 0.75\n");
}

// A tester's clock for live mode: each poll's turn is when the test acts.
class ActingClock final : public PollClock {
public:
    explicit ActingClock(std::function<void(std::size_t)> act) : act_(std::move(act)) {}
    bool WaitFor(std::size_t tick) override {
        act_(tick);
        return true;
    }

private:
    std::function<void(std::size_t)> act_;
};

// While no controller is connected the program says so, once, and again when
// the last one leaves; at the end one line for each device it saw: its
// name, kind and USB ids, its id, how many reports showed it and whether it left.
TEST_F(LiveMode, SaysWhenNoControllerIsConnectedAndSumsUpEachDeviceAtTheEnd) {
    std::uint8_t id[32] = {};
    id[0] = 0xab;
    const FakeDevice pad = gameInput_.AddDevice("A", id, "Pad");
    id[0] = 0xcd;
    const FakeDevice wheel = gameInput_.AddDevice("W", id, "Wheel");
    gameInput_.SetSupportedInput(wheel, GameInputKindRacingWheel | GameInputKindController);
    gameInput_.SetUsbIds(wheel, 0x046d, 0xc262);
    ActingClock clock([&](std::size_t tick) {
        if (tick == 2) gameInput_.Connect(pad);
        if (tick == 3) gameInput_.Connect(wheel);
        if (tick == 5) gameInput_.Disconnect(pad, 0);
        if (tick == 6) gameInput_.Disconnect(wheel, 0);
        if (tick == 8) gameInput_.Connect(pad);
    });
    const Options options = ParseCommandLine({"--live", "--seconds", "0.15"});  // 9 polls
    ASSERT_EQ(RunLive(options, Program::Simulator, out_, err_, clock), kRunCompleted) << err_.str();
    const auto idText = [](const char* first) { return first + std::string(62, '0'); };
    EXPECT_EQ(err_.str(), "hostsim: GameInput started; press buttons and move the sticks\n"
                          "hostsim: no controller connected yet; connect one or press Ctrl+C\n"
                          "hostsim: no controller connected yet; connect one or press Ctrl+C\n"
                          "hostsim: pad 0 'Pad' gamepad 045e:0b12 (" + idText("ab") + "): 5 reports, still connected, "
                          "connected 2 times\n"
                          "hostsim: pad 1 'Wheel' racing-wheel 046d:c262 (" + idText("cd") + "): 3 reports, left\n");
}

// Live mode polls seconds × rate times, rounded down, a product that falls
// just short of a whole number in binary included; each poll reads the pad once.
struct PollCount {
    const char* seconds;
    const char* rate;
    std::size_t polls;
};

void PrintTo(const PollCount& row, std::ostream* out) { *out << row.seconds << " s at " << row.rate; }

class LivePolls : public LiveMode, public ::testing::WithParamInterface<PollCount> {};

TEST_P(LivePolls, AreSecondsTimesRate) {
    const std::uint8_t id[32] = {};
    const FakeDevice pad = gameInput_.AddDevice("A", id, "Pad");
    gameInput_.Connect(pad);
    ASSERT_EQ(Run({"--live", "--json", "--seconds", GetParam().seconds, "--rate", GetParam().rate}), kRunCompleted)
        << err_.str();
    EXPECT_EQ(CallsOf({kReadingCall}), std::vector<std::string>(GetParam().polls, kReadingOfA));
}

const PollCount kPollCounts[] = {
    {"0.05", "60", 3},
    {"0.29", "100", 29},  // 28.999999999999996 as a double
    {"0.07", "100", 7},   // 7.000000000000001
    {"0.016", "60", 0},   // 0.96: not a whole poll's time
    {"0", "60", 0},
};

INSTANTIATE_TEST_SUITE_P(Table, LivePolls, ::testing::ValuesIn(kPollCounts),
                         [](const auto& info) { return "Row" + std::to_string(info.index); });

// "init" answering false ends the run at once with status 3, after the log
// line with the result code, the reply and the runtime that refused.
TEST_F(LiveMode, InitAnsweringFalseEndsWithStatus3) {
    gameInput_.SetResult(FakeOperation::GameInputInitialize, static_cast<GameInputResult>(0x80004005));
    ASSERT_EQ(Run({"--live", "--json", "--plain-reports"}), kInitFailed) << err_.str();
    EXPECT_EQ(out_.str(),
              "{\"call\":\"SetStartupOption\",\"kind\":\"host\",\"t\":0.0,\"value\":2}\n"
              "{\"call\":\"SetComponentName\",\"kind\":\"host\",\"name\":\"zarvel-gameinput\",\"t\":0.0}\n"
              "{\"kind\":\"log\",\"level\":0,\"t\":0.0,\"text\":\"[GameInput] Loaded extension\"}\n"
              "{\"asyncId\":1.0,\"id\":\"init\",\"kind\":\"page-sends\",\"t\":0.0}\n"
              "{\"kind\":\"log\",\"level\":2,\"t\":0.0,\"text\":\"[GameInput] Failed to initialize GameInput "
              "(-2147467259)\"}\n"
              "{\"asyncId\":1.0,\"id\":\"\",\"kind\":\"message\",\"params\":[{\"name\":\"isOk\",\"type\":"
              "\"Boolean\",\"value\":false}],\"t\":0.0}\n" +
                  RuntimeRecord());
    EXPECT_EQ(err_.str(), std::string("hostsim: \"init\" answered false: GameInput could not be started.\n"
                                      "hostsim: -2147467259 (0x80004005) is GameInput's own answer at the step the "
                                      "log line names.\n"
                                      "hostsim: next step: ") +
                              kGetTheRuntime +
                              " (the newest there is) and restart the machine; if it still fails, report the log "
                              "line; then run this check again.\n");
}

// After "init" answered false, the result codes a player can meet are
// explained in words, with what to do next; the module's own lines stay
// as they are.
struct Explained {
    const char* name;
    FakeOperation step;
    std::uint32_t code;
    const char* logLine;
    const char* words;  // after "hostsim: "init" answered false: GameInput could not be started."
};

void PrintTo(const Explained& row, std::ostream* out) { *out << row.logLine; }

class LiveModeExplains : public LiveMode, public ::testing::WithParamInterface<Explained> {};

TEST_P(LiveModeExplains, TheResultCodeInWords) {
    const Explained& row = GetParam();
    gameInput_.SetResult(row.step, static_cast<GameInputResult>(row.code));
    ASSERT_EQ(Run({"--live", "--plain-reports"}), kInitFailed) << err_.str();
    EXPECT_EQ(out_.str(), std::string(
                              "   0.000 host SetStartupOption 2\n"
                              "   0.000 host SetComponentName zarvel-gameinput\n"
                              "   0.000 log  info  [GameInput] Loaded extension\n"
                              "   0.000 page -> init (async 1)\n"
                              "   0.000 log  error [GameInput] ") +
                              row.logLine + "\n   0.000 page <- reply (async 1) isOk=false\n" + RuntimeLine());
    std::string words = row.words;
    if (const std::size_t at = words.find("GET_THE_RUNTIME"); at != std::string::npos) {
        words.replace(at, std::strlen("GET_THE_RUNTIME"), kGetTheRuntime);
    }
    EXPECT_EQ(err_.str(), "hostsim: \"init\" answered false: GameInput could not be started.\n" + words);
}

const Explained kExplained[] = {
    {"NoRuntime", FakeOperation::GameInputInitialize, 0x8007007E,
     "Failed to initialize GameInput (-2147024770)",
     "hostsim: -2147024770 (0x8007007E) means: no GameInput runtime was found on this machine.\n"
     "hostsim: next step: GET_THE_RUNTIME; then run this check again.\n"},
    {"RuntimeWithoutTheEntry", FakeOperation::GameInputInitialize, 0x8007007F,
     "Failed to initialize GameInput (-2147024769)",
     "hostsim: -2147024769 (0x8007007F) means: the GameInput runtime found is too old: it has no "
     "GameInputInitialize, which API version 3 needs.\n"
     "hostsim: next step: GET_THE_RUNTIME; then run this check again.\n"},
    {"RuntimeWithoutVersion3", FakeOperation::GameInputInitialize, 0x80004002,
     "Failed to initialize GameInput (-2147467262)",
     "hostsim: -2147467262 (0x80004002) means: the GameInput runtime found is too old: it does not offer API "
     "version 3.\n"
     "hostsim: next step: GET_THE_RUNTIME; then run this check again.\n"},
    {"AccessDenied", FakeOperation::GameInputInitialize, 0x80070005,
     "Failed to initialize GameInput (-2147024891)",
     "hostsim: -2147024891 (0x80070005) means: access to the GameInput runtime's file was denied.\n"
     "hostsim: next step: let the player read the runtime's file (its permissions, or security software that "
     "blocks it), or install the redistributable again as an administrator; then run this check again.\n"},
    {"NotADll", FakeOperation::GameInputInitialize, 0x800700C1,
     "Failed to initialize GameInput (-2147024703)",
     "hostsim: -2147024703 (0x800700C1) means: a GameInput runtime file is not a 64-bit DLL (a 32-bit copy, or a "
     "damaged one).\n"
     "hostsim: next step: replace it with the 64-bit GameInputRedist.dll of the redistributable, or install "
     "GameInputRedist.msi again; then run this check again.\n"},
    // A code of a later step, from the runtime itself.
    {"DispatcherRefused", FakeOperation::CreateDispatcher, 0x8007000E,
     "Failed to create dispatcher (-2147024882)",
     "hostsim: -2147024882 (0x8007000E) is GameInput's own answer at the step the log line names.\n"
     "hostsim: next step: GET_THE_RUNTIME (the newest there is) and restart the machine; if it still fails, "
     "report the log line; then run this check again.\n"},
};

INSTANTIATE_TEST_SUITE_P(Codes, LiveModeExplains, ::testing::ValuesIn(kExplained),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
