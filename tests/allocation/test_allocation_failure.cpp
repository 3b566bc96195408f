// Every heap allocation the module makes inside one operation, made to fail
// in turn: the host's process goes on, no message leaves half built, the
// GameInput references balance, and the next operation works. And a long
// run of polls whose heap use must stop growing.
#include "case_names.h"
#include "expected_texts.h"
#include "standin/driven_clock.h"
#include "failing_allocator.h"
#include "standin/fake_gameinput_control.h"
#include "standin/fake_gamepad_info.h"
#include "module_loader.h"
#include "recording_host.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using allocation::Failure;
using allocation::NotTheModule;

const std::string kOutOfMemory = "[GameInput] Unexpected failure: std::bad_alloc";

// The recording host, whose own allocations are not the module's.
class Host final : public StandInHost {
public:
    RecordingHost recorded;

    void SetComponentName(const char* name) override {
        NotTheModule scope;
        recorded.SetComponentName(name);
    }
    void SendPageMessage(const char* messageId, std::uint64_t paramCount, const NamedMessageParam* params,
                         double asyncId) override {
        NotTheModule scope;
        recorded.SendPageMessage(messageId, paramCount, params, asyncId);
    }
    void SetStartupOption(std::int32_t value) override {
        NotTheModule scope;
        recorded.SetStartupOption(value);
    }
    void HostLog(LogLevel level, const char* text) override {
        NotTheModule scope;
        recorded.HostLog(level, text);
    }
    void UnusedSlot(int slot) override {
        NotTheModule scope;
        recorded.UnusedSlot(slot);
    }
};

// One extension on its own host, with the stand-in underneath.
struct World {
    FakeGameInputControl* fake = GetFakeGameInputControl();
    Host* host = nullptr;
    IExtension* extension = nullptr;
    std::vector<FakeDevice> pads;
    bool mixedKinds = false;  // made by MakeMixedKinds

    World() {
        // Earlier worlds' extensions are never called again.
        fake->Discard();
        fake->SetClock(DrivenClockMicroseconds);
        static auto* hosts = new std::vector<std::unique_ptr<Host>>;
        hosts->push_back(std::make_unique<Host>());
        host = hosts->back().get();
        const struct {
            const char* label;
            std::uint8_t fill;
            const char* name;
        } pads_[] = {{"A", 0x0a, "Pad A"}, {"B", 0x0b, "Manette \xc3\xa9"}, {"C", 0x0c, "Pad C"}, {"D", 0x0d, "Pad D"},
                     {"E", 0x0e, "Pad E"}, {"F", 0x0f, "Pad F"}, {"G", 0x10, "Pad G"}, {"H", 0x11, "Pad H"}};
        for (const auto& pad : pads_) {
            std::uint8_t id[32];
            std::memset(id, pad.fill, sizeof id);
            pads.push_back(fake->AddDevice(pad.label, id, pad.name));
        }
        GameInputGamepadState held{};
        held.buttons = GameInputGamepadA;
        held.leftTrigger = 0.75f;
        fake->SetState(pads[1], held);
        fake->SetDeviceResult(pads[3], FakeOperation::GetCurrentReading, -5);  // logged at every poll
    }

    // As a host does, the extension is kept for the life of the process.
    ~World() {
        static auto* extensions = new std::vector<IExtension*>;
        extensions->push_back(extension);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Load() { extension = WrapperExtInit(host); }
    void Send(const char* id, double asyncId) { extension->HandlePageMessage(id, 0, nullptr, asyncId); }
    void Init() { Send("init", 5.0); }
    void InitExtended() {
        const MessageParam askExtended{MessageParamType::Boolean, 0, 1.0, nullptr};
        extension->HandlePageMessage("init", 1, &askExtended, 5.0);
    }
    void InitFrames() {
        const MessageParam askFrames[] = {{MessageParamType::Boolean, 0, 1.0, nullptr},
                                          {MessageParamType::Boolean, 0, 1.0, nullptr}};
        extension->HandlePageMessage("init", 2, askFrames, 5.0);
    }
    // Each connected pad presses and releases buttons between two polls, and
    // reports once more: frames for the next poll to walk.
    void Tap(std::uint32_t step) {
        for (std::size_t pad = 0; pad < pads.size(); ++pad) {
            GameInputGamepadState state{};
            state.buttons = (step + static_cast<std::uint32_t>(pad)) & 0x3FFF;
            fake->SetState(pads[pad], state);
            state.leftTrigger = 0.5f;
            fake->SetState(pads[pad], state);
            state.buttons = 0;
            fake->SetState(pads[pad], state);
            fake->Report(pads[pad]);
        }
    }
    void Poll() { Send("poll-gamepad-state", -1.0); }
    // A dual-rumble on the pad of index 0.
    void Play(double durationMs, double asyncId) {
        const MessageParam params[] = {{MessageParamType::Number, 0, 0.0, nullptr},
                                       {MessageParamType::String, 0, 0.0, "dual-rumble"},
                                       {MessageParamType::Number, 0, durationMs, nullptr},
                                       {MessageParamType::Number, 0, 0.0, nullptr},
                                       {MessageParamType::Number, 0, 1.0, nullptr}};
        extension->HandlePageMessage("play-effect", std::size(params), params, asyncId);
    }
    void ConnectAll() {
        for (const FakeDevice pad : pads) fake->Connect(pad);
    }
    // Pad A an Elite pad with Sony's labels, read when it connects.
    void MakeAnElitePad() {
        GameInputGamepadInfo elite = kFakeSonyGamepadInfo;
        elite.supportedLayout = kFakeEliteLayout;
        fake->SetGamepadInfo(pads[0], &elite);
    }
    // Its guide pressed and released since the last poll, and the paddles P1 and P4 held.
    void HoldPaddlesAndPressTheGuide() {
        GameInputGamepadState paddles{};
        paddles.buttons = GameInputGamepadPaddleRight1 | GameInputGamepadPaddleLeft2;
        fake->SetState(pads[0], paddles);
        PressAndReleaseTheGuide();
    }
    void PressAndReleaseTheGuide() {
        fake->SetSystemButtons(pads[0], GameInputSystemButtonGuide);
        fake->SetSystemButtons(pads[0], GameInputSystemButtonNone);
    }
    // Pads A to D with an accelerometer, a gyrometer and orientation, C and
    // D keeping their sensor state in readings of their own.
    void MakeMotionPads() {
        const GameInputSensorsInfo sensors{GameInputSensorsAccelerometer | GameInputSensorsGyrometer |
                                           GameInputSensorsOrientation};
        for (std::size_t at = 0; at < 4; ++at) {
            fake->SetSupportedInput(pads[at], GameInputKindGamepad | GameInputKindSensors);
            fake->SetSensorsInfo(pads[at], &sensors);
            fake->SetSensorsApart(pads[at], at >= 2);
        }
    }
    // Each of them turns twice between two polls, 4 ms apart, at times of the step's.
    void Turn(std::uint32_t step) {
        for (std::size_t at = 0; at < 4; ++at) {
            GameInputSensorsState state{};
            state.accelerationInGY = 1.0f;
            state.orientationW = 1.0f;
            std::int64_t time = 200000 * static_cast<std::int64_t>(step + 1);
            for (const float turn : {-3.0f, 0.5f}) {
                SetDrivenClock(time += 4000);
                state.angularVelocityInRadPerSecY = turn * static_cast<float>(step + at + 1);
                fake->SetSensorsState(pads[at], state);
            }
        }
    }
    // Every pad but A another kind, with states: a racing wheel, a flight
    // stick, an arcade stick, and generic controllers with more controls
    // than a report shows.
    void MakeMixedKinds() {
        mixedKinds = true;
        const GameInputKind kinds[] = {GameInputKindGamepad, GameInputKindRacingWheel | GameInputKindController,
                                       GameInputKindFlightStick | GameInputKindController,
                                       GameInputKindArcadeStick | GameInputKindController, GameInputKindController,
                                       GameInputKindController, GameInputKindControllerAxis | GameInputKindControllerSwitch,
                                       GameInputKindControllerButton};
        FakeControllerState controls;
        controls.axisCount = 14;
        controls.switchCount = 4;
        controls.buttonCount = 40;
        for (std::size_t at = 0; at < kFakeControllerCapacity; ++at) {
            controls.axes[at] = static_cast<float>(at) / kFakeControllerCapacity;
            controls.buttons[at] = at % 3 == 0;
            controls.switches[at] = static_cast<GameInputSwitchPosition>(at % 9);
        }
        for (std::size_t at = 0; at < pads.size(); ++at) {
            fake->SetSupportedInput(pads[at], kinds[at]);
            fake->SetRacingWheelState(pads[at], {0x0105, 2, -0.25f, 0.5f, 0.75f, 0.0f, 1.0f});
            fake->SetFlightStickState(pads[at], {0x0194, 0, 0.1f, -0.2f, 0.3f, 0.4f});
            fake->SetArcadeStickState(pads[at], {0x2041});
            fake->SetControllerState(pads[at], controls);
        }
    }
};

struct Scenario {
    const char* name;
    void (*setUp)(World&);
    void (*operation)(World&);
};
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

const Scenario kScenarios[] = {
    {"loading", [](World&) {}, [](World& world) { world.extension = WrapperExtInit(world.host); }},
    {"init enumerating gamepads",
     [](World& world) {
         world.Load();
         world.fake->Connect(world.pads[0]);
         world.fake->Connect(world.pads[1]);
     },
     [](World& world) { world.Init(); }},
    {"init taking an earlier start down",
     [](World& world) {
         world.Load();
         world.fake->Connect(world.pads[0]);
         world.Init();
         world.Poll();
         world.fake->Connect(world.pads[1]);
     },
     [](World& world) { world.Init(); }},
    {"first poll, whose report of eight gamepads needs memory of its own",
     [](World& world) {
         world.Load();
         world.ConnectAll();
         world.Init();
     },
     [](World& world) { world.Poll(); }},
    {"first poll of eight gamepads in extended reports",
     [](World& world) {
         world.Load();
         world.ConnectAll();
         world.InitExtended();
     },
     [](World& world) { world.Poll(); }},
    {"extended init, registering the system-button callback",
     [](World& world) {
         world.Load();
         world.fake->Connect(world.pads[0]);
         world.fake->Connect(world.pads[1]);
     },
     [](World& world) { world.InitExtended(); }},
    {"extended init whose system-button registration fails, logged",
     [](World& world) {
         world.Load();
         world.fake->Connect(world.pads[0]);
         world.fake->SetResult(FakeOperation::RegisterSystemButtonCallback, static_cast<GameInputResult>(0x80004005));
     },
     [](World& world) { world.InitExtended(); }},
    {"poll of an Elite pad with labels, paddles held and a guide press to show",
     [](World& world) {
         world.Load();
         world.MakeAnElitePad();
         world.ConnectAll();
         world.InitExtended();
         world.Poll();
         world.Poll();
         world.HoldPaddlesAndPressTheGuide();
     },
     [](World& world) { world.Poll(); }},
    {"poll of frame reports of an Elite pad with frames to walk and a guide press to show",
     [](World& world) {
         world.Load();
         world.MakeAnElitePad();
         world.ConnectAll();
         world.InitFrames();
         world.Poll();
         world.Poll();
         world.Tap(1);
         world.HoldPaddlesAndPressTheGuide();
     },
     [](World& world) { world.Poll(); }},
    {"first poll of every kind of controller in extended reports",
     [](World& world) {
         world.Load();
         world.MakeMixedKinds();
         world.ConnectAll();
         world.InitExtended();
     },
     [](World& world) { world.Poll(); }},
    {"first poll of frame reports, which makes the room for frames",
     [](World& world) {
         world.Load();
         world.ConnectAll();
         world.InitFrames();
     },
     [](World& world) { world.Poll(); }},
    {"poll of frame reports with frames of every pad to walk",
     [](World& world) {
         world.Load();
         world.ConnectAll();
         world.InitFrames();
         world.Poll();
         world.Tap(1);
     },
     [](World& world) { world.Poll(); }},
    {"poll of frame reports of pads with motion sensors whose turns are summed",
     [](World& world) {
         SetDrivenClock(0);  // the turns set it
         world.Load();
         world.MakeMotionPads();
         world.ConnectAll();
         world.InitFrames();
         world.Poll();
         world.Tap(1);
         world.Turn(1);
     },
     [](World& world) { world.Poll(); }},
    {"poll with a connection, an announced disconnection and a failed reading",
     [](World& world) {
         world.Load();
         world.fake->Connect(world.pads[0]);
         world.fake->Connect(world.pads[1]);
         world.fake->Connect(world.pads[3]);
         world.Init();
         world.Poll();  // A and B report state
         world.fake->Connect(world.pads[2]);
         world.fake->Disconnect(world.pads[0], 0);
     },
     [](World& world) { world.Poll(); }},
    {"play-effect on a pad without motors, logged",
     [](World& world) {
         world.Load();
         world.fake->SetRumbleMotors(world.pads[0], GameInputRumbleNone);
         world.fake->Connect(world.pads[0]);
         world.Init();
     },
     [](World& world) { world.Play(100, 7.0); }},
    {"poll that completes an effect",
     [](World& world) {
         world.Load();
         world.fake->Connect(world.pads[0]);
         world.fake->Connect(world.pads[1]);
         world.Init();
         world.Poll();
         SetDrivenClock(0);
         world.Play(100, 7.0);
         SetDrivenClock(100000);
     },
     [](World& world) { world.Poll(); }},
};

Lines Since(const World& world, std::size_t from) {
    Lines lines;
    const auto& calls = world.host->recorded.calls;
    for (std::size_t i = from; i < calls.size(); ++i) lines.push_back(Describe(calls[i]));
    return lines;
}

// A report as the page must get it: whole, in its one text form.
::testing::AssertionResult IsWholeReport(const std::string& data) {
    const std::string fault = ReportShapeFault(data, PadsExpected::AsEachPadSays);
    if (!fault.empty()) return ::testing::AssertionFailure() << fault;
    return ::testing::AssertionSuccess();
}

// Every fault found, one a line; a success when there is none.
class Faults {
public:
    void Add(const std::string& fault) { text.append(text.empty() ? "" : "\n").append(fault); }
    ::testing::AssertionResult Result() const {
        if (text.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << text;
    }

private:
    std::string text;
};

// The host's last call: a report, and whole.
std::string ReportFault(const World& world) {
    const auto& calls = world.host->recorded.calls;
    if (calls.empty() || calls.back().text != "input-update" || calls.back().params.size() != 1) {
        return calls.empty() ? std::string("no report") : std::string("not a report: ").append(Describe(calls.back()));
    }
    const ::testing::AssertionResult whole = IsWholeReport(calls.back().params[0].text);
    return whole ? std::string() : std::string(whole.message());
}

::testing::AssertionResult OnlyWholeMessages(const World& world, std::size_t from, const Lines& reference) {
    Faults faults;
    const auto& calls = world.host->recorded.calls;
    for (std::size_t i = from; i < calls.size(); ++i) {
        const HostCall& call = calls[i];
        const std::string line = Describe(call);
        if (call.kind == HostCall::SendPageMessage && call.text == "input-update") {
            if (call.params.size() != 1 || call.params[0].name != "data" || call.asyncId() != -1.0) {
                faults.Add(std::string("a report not as one \"data\" record of async id -1: ").append(line));
                continue;
            }
            const ::testing::AssertionResult whole = IsWholeReport(call.params[0].text);
            if (!whole) faults.Add(whole.message());
        } else if (call.kind == HostCall::SendPageMessage &&
                   std::find(reference.begin(), reference.end(), line) == reference.end()) {
            // Log lines may differ (a gamepad whose connection failed leaves
            // its index to the next), messages other than the report may not.
            faults.Add(std::string("a message the operation never sends when memory suffices: ").append(line));
        }
    }
    return faults.Result();
}

// The next operations work, and once every gamepad has left and input has
// stopped, no reference is held.
::testing::AssertionResult Recovers(World& world) {
    Faults faults;
    std::size_t from = world.host->recorded.calls.size();
    world.ConnectAll();
    world.mixedKinds ? world.InitExtended() : world.Init();  // plain reports would not hear the others leave
    const Lines calls = Since(world, from);
    const Lines started = {"HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                           "SendPageMessage(\"\", 1, [isOk:Boolean=1], 5)"};
    if (calls.size() < 2 || !std::equal(started.begin(), started.end(), calls.end() - 2)) {
        faults.Add(std::string("the next \"init\" did not succeed: ").append(::testing::PrintToString(calls)));
    }

    from = world.host->recorded.calls.size();
    world.Poll();
    if (const std::string fault = ReportFault(world); !fault.empty()) faults.Add(fault);
    for (const std::string& line : Since(world, from)) {
        if (line.find("Unexpected failure") != std::string::npos) faults.Add(line);
    }

    for (const FakeDevice pad : world.pads) world.fake->Disconnect(pad, 0);
    world.Poll();
    const HostCall& last = world.host->recorded.calls.back();
    if (last.text != "input-update" || last.params.size() != 1 || last.params[0].text != "{\"gamepads\":[]}") {
        faults.Add(std::string("not every entry gone with its gamepad: ").append(Describe(last)));
    }
    for (const FakeDevice pad : world.pads) {
        const GameInputRumbleParams rumble = world.fake->RumbleState(pad);
        if (rumble.lowFrequency != 0 || rumble.highFrequency != 0) {
            faults.Add(std::string("pad ").append(std::to_string(pad)).append(" left rumbling"));
        }
    }
    world.extension->Shutdown();
    if (const std::string held = world.fake->HeldReferences(); !held.empty()) {
        faults.Add(std::string("references held after Shutdown: ").append(held));
    }
    return faults.Result();
}

// A failure that reaches a noexcept function (a destructor, say) ends the
// process; say in which case it did.
std::string currentCase;
[[noreturn]] void OnTerminate() {
    std::fprintf(stderr, "the process ended (std::terminate) in %s\n", currentCase.c_str());
    std::abort();
}

// What the stand-in saw go wrong with references, one fault a line.
::testing::AssertionResult NoFaults(const World& world) {
    Faults faults;
    for (std::size_t i = 0; i < world.fake->FaultCount(); ++i) {
        faults.Add(std::string("GameInput fault: ").append(world.fake->Fault(i)));
    }
    return faults.Result();
}

class AllocationFailureTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(AllocationFailureTest, EveryAllocationOfAnOperationMayFail) {
    std::set_terminate(OnTerminate);
    const Scenario& scenario = GetParam();
    // With memory enough: what the operation does, and how many allocations it makes.
    World reference;
    scenario.setUp(reference);
    const std::size_t before = reference.host->recorded.calls.size();
    allocation::Arm(0, Failure::None);
    scenario.operation(reference);
    const std::size_t allocations = allocation::Disarm();
    const Lines expected = Since(reference, before);
    ASSERT_GT(allocations, 0u);

    for (const Failure failure : {Failure::Once, Failure::FromThenOn}) {
        for (std::size_t failAt = 1; failAt <= allocations + 1; ++failAt) {
            currentCase = std::string(scenario.name) + ", " +
                          (failure == Failure::Once ? "only allocation " : "allocations from ") +
                          std::to_string(failAt) + " of " + std::to_string(allocations) + " failing";
            SCOPED_TRACE(currentCase);
            World world;
            scenario.setUp(world);
            const std::size_t from = world.host->recorded.calls.size();
            allocation::Arm(failAt, failure);
            try {
                scenario.operation(world);
            } catch (...) {
                allocation::Disarm();
                ADD_FAILURE() << "a failure left the module";
            }
            allocation::Disarm();
            EXPECT_TRUE(NoFaults(world));
            if (failAt > allocations) {
                EXPECT_FALSE(allocation::Failed());
                EXPECT_EQ(Since(world, from), expected) << "the count differs from one run to the next";
                continue;
            }
            ASSERT_TRUE(allocation::Failed());
            EXPECT_TRUE(OnlyWholeMessages(world, from, expected));
            const Lines calls = Since(world, from);
            if (world.extension == nullptr) {
                EXPECT_EQ(calls, Lines{}) << "no host call before the object exists";
                world.Load();
            } else if (failure == Failure::Once) {
                EXPECT_EQ(std::count(calls.begin(), calls.end(), "HostLog(2, \"" + kOutOfMemory + "\")"), 1)
                    << "the failure is logged where it is caught";
            }
            EXPECT_TRUE(Recovers(world));
            EXPECT_TRUE(NoFaults(world));
            if (HasFailure()) return;  // one failing case of the operation tells enough
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, AllocationFailureTest, ::testing::ValuesIn(kScenarios), NamedCase());


// A guide press shown by a report the page never got is still to be shown:
// whichever allocation of the poll fails, the next poll has the home button
// pressed, and the one after released.
TEST(GuideAllocationTest, AGuidePressOutlivesAPollThatFailed) {
    const auto pressedBeforeAPoll = [](World& world) {
        world.Load();
        world.fake->Connect(world.pads[0]);
        world.InitExtended();
        world.Poll();
        world.Poll();  // the arena has grown: a steady poll
        world.PressAndReleaseTheGuide();
    };
    World reference;
    pressedBeforeAPoll(reference);
    allocation::Arm(0, Failure::None);
    reference.Poll();
    const std::size_t allocations = allocation::Disarm();
    ASSERT_GT(allocations, 0u);
    for (std::size_t failAt = 1; failAt <= allocations; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " of " + std::to_string(allocations) + " failing");
        World world;
        pressedBeforeAPoll(world);
        allocation::Arm(failAt, Failure::Once);
        world.Poll();
        allocation::Disarm();
        ASSERT_TRUE(allocation::Failed());
        const std::size_t from = world.host->recorded.calls.size();
        world.Poll();
        world.Poll();
        const std::string home = ",{\"pressed\":true,\"value\":1.0}]";
        const Lines reports = Since(world, from);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_NE(reports[0].find(home), std::string::npos) << reports[0];
        EXPECT_EQ(reports[1].find(home), std::string::npos) << reports[1];
        EXPECT_TRUE(NoFaults(world));
    }
}

// Starting and ending effects need no memory at all: no shortage can leave a
// pad rumbling or a request unanswered.
TEST(EffectAllocationTest, PlayingAndEndingEffectsAllocateNothing) {
    World world;
    world.Load();
    world.fake->Connect(world.pads[0]);
    world.Init();
    SetDrivenClock(0);
    allocation::Arm(1, Failure::FromThenOn);
    world.Play(100, 6.0);
    world.Play(100, 7.0);  // preempts the first
    SetDrivenClock(100000);
    world.extension->OnHostNotification();  // completes the second
    EXPECT_EQ(allocation::Disarm(), 0u);
    EXPECT_EQ(Since(world, 0).back(), "SendPageMessage(\"\", 2, [isOk:Boolean=1, result:String=\"complete\"], 7)");
    EXPECT_TRUE(NoFaults(world));
}

// Polls at up to 240 a second for as long as a game runs: with gamepads
// changing every poll and leaving and coming back in a fixed cycle, every poll
// from the third cycle on (the first two may grow what is kept) asks the heap
// for exactly what the same step of the cycle before did, in count and bytes. Memory kept from poll to poll
// (the reports' arena) would show as a poll that asks for more. The
// environment's GAMEINPUT_SOAK_POLLS sets the length; the benchmark's script
// runs 100,000.
// In plain reports, and in frame reports with three changes and a report of
// every pad between two polls to walk.
class SteadyPollTest : public ::testing::TestWithParam<bool> {};

TEST_P(SteadyPollTest, FromTheThirdCycleOnEachPollAsksTheHeapForWhatTheCycleBeforeDid) {
    const bool frames = GetParam();
    constexpr std::size_t kCycle = 64;
    const char* const length = std::getenv("GAMEINPUT_SOAK_POLLS");
    const std::size_t polls = length != nullptr ? std::strtoull(length, nullptr, 10) : 20 * kCycle;
    World world;
    world.fake->SetRecording(false);  // the stand-in's call record would grow without end
    world.Load();
    world.ConnectAll();
    frames ? world.InitFrames() : world.Init();
    struct Use {
        std::size_t allocations;
        std::size_t bytes;
        bool operator==(const Use&) const = default;
    };
    std::vector<Use> cycleBefore(kCycle);
    for (std::size_t poll = 0; poll < polls; ++poll) {
        const std::size_t step = poll % kCycle;
        // Pad step / 8 leaves at every eighth step and is back four polls later.
        const FakeDevice moving = world.pads[step / 8];
        if (step % 8 == 0) world.fake->Disconnect(moving, 0);
        if (step % 8 == 4) world.fake->Connect(moving);
        for (std::size_t pad = 0; pad < world.pads.size(); ++pad) {
            GameInputGamepadState state{};
            state.buttons = static_cast<std::uint32_t>((step * 37 + pad) & 0x3FFF);
            state.leftTrigger = static_cast<float>(step) / kCycle;
            state.leftThumbstickX = -static_cast<float>(pad) / 8;
            world.fake->SetState(world.pads[pad], state);
        }
        if (frames) world.Tap(static_cast<std::uint32_t>(step));
        allocation::Arm(0, Failure::None);
        world.Poll();
        const Use use{allocation::Disarm(), allocation::CountedBytes()};
        if (poll >= 2 * kCycle && !(use == cycleBefore[step])) {
            FAIL() << "poll " << poll << " (step " << step << ") made " << use.allocations << " allocations of "
                   << use.bytes << " bytes; the same step of the cycle before made " << cycleBefore[step].allocations
                   << " of " << cycleBefore[step].bytes;
        }
        cycleBefore[step] = use;
    }
    EXPECT_TRUE(NoFaults(world));
    if (frames) {
        const std::string report = world.host->recorded.calls.back().params.at(0).text;
        EXPECT_NE(report.find(R"("frames":[{"axes")"), std::string::npos) << "the polls measured walk frames: " << report;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SteadyPollTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FrameReports" : "PlainReports");
                         });

// The report of World's pads once MakeMixedKinds has made them, written out by
// hand (not taken from the module): A a gamepad at rest, B a racing wheel,
// C a flight stick with its hat up-right, D left out (its reading fails),
// E to H generic controllers: axis i at i/64 (2v - 1 shown), of the four
// switches the two that fit in 16 (centred, up), every third button pressed,
// G without buttons, H without axes and switches.
std::string MixedKindsReport() {
    const auto buttons = [](const std::string& pressed) {
        std::string text = "[";
        for (std::size_t at = 0; at < pressed.size(); ++at) {
            text.append(at ? "," : "")
                .append(pressed[at] == '1' ? R"({"pressed":true,"value":1.0})" : R"({"pressed":false,"value":0.0})");
        }
        return text + "]";
    };
    const auto pad = [](const std::string& axes, const std::string& buttonList, const std::string& id, int index,
                        const std::string& kind) {
        return "{\"axes\":" + axes + ",\"buttons\":" + buttonList + ",\"id\":\"" + id +
               "\",\"index\":" + std::to_string(index) + ",\"kind\":\"" + kind +
               R"(","mapping":"","productId":2834,"vendorId":1118,"vibrationEffects":["dual-rumble","trigger-rumble"]})";
    };
    const std::string axes = "[-1.0,-0.96875,-0.9375,-0.90625,-0.875,-0.84375,-0.8125,-0.78125,-0.75,-0.71875,"
                             "-0.6875,-0.65625,-0.625,-0.59375,1.2857142857142858,-1.0]";
    const std::string everyThird = buttons("10010010010010010010010010010010");
    return Report(RestingPad("Pad A", 0, ExtendedGamepadMembers(0x045e, 0x0b12)) + "," +
                  pad("[-0.25,0.5,0.75,0.0,1.0]", buttons("10001001000000"), "Manette \xc3\xa9", 1, "racing-wheel") +
                  "," +
                  pad("[0.10000000149011612,-0.20000000298023224,0.30000001192092896,0.4000000059604645,"
                      "-0.7142857142857143]",
                      buttons("1010000000"), "Pad C", 2, "flight-stick") +
                  "," + pad(axes, everyThird, "Pad E", 4, "controller") + "," +
                  pad(axes, everyThird, "Pad F", 5, "controller") + "," + pad(axes, "[]", "Pad G", 6, "controller") +
                  "," + pad("[]", everyThird, "Pad H", 7, "controller"));
}

// What the heap gives a poll once four before it have grown the arena: the
// world's pads made by `prepare` before the module loads, all connected and
// started by `start`, and `between(world, poll)` done before each poll, the
// measured one (poll 4) too. With the report it sent and the world's faults.
struct SteadyPoll {
    std::size_t allocations;
    std::string report;
    ::testing::AssertionResult faults;
};
template <typename Prepare, typename Start, typename Between>
SteadyPoll MeasureSteadyPoll(Prepare prepare, Start start, Between between) {
    World world;
    world.fake->SetRecording(false);
    prepare(world);
    world.Load();
    world.ConnectAll();
    start(world);
    for (std::uint32_t poll = 0; poll < 4; ++poll) {
        between(world, poll);
        world.Poll();
    }
    between(world, 4);
    allocation::Arm(0, Failure::None);
    world.Poll();
    const std::size_t allocations = allocation::Disarm();
    return {allocations, world.host->recorded.calls.back().params.at(0).text, NoFaults(world)};
}

const auto kNothing = [](World&) {};
const auto kStartExtended = [](World& world) { world.InitExtended(); };
const auto kStartFrames = [](World& world) { world.InitFrames(); };
const auto kNoChange = [](World&, std::uint32_t) {};
const auto kTap = [](World& world, std::uint32_t step) { world.Tap(step); };

// Other kinds are read into fixed room and written as a gamepad is, in the
// poll's arena: a poll of mixed kinds asks the heap for no more than one of
// gamepads alone.
TEST(SteadyPollOfKindsTest, APollOfMixedKindsAsksTheHeapForNoMoreThanOneOfGamepadsAlone) {
    const auto [mixed, mixedReport, mixedFaults] =
        MeasureSteadyPoll([](World& world) { world.MakeMixedKinds(); }, kStartExtended, kNoChange);
    const auto [gamepads, gamepadsReport, gamepadsFaults] = MeasureSteadyPoll(kNothing, kStartExtended, kNoChange);
    EXPECT_LE(mixed, gamepads);
    EXPECT_EQ(mixedReport, MixedKindsReport()) << "the poll measured is one of mixed kinds";
    EXPECT_TRUE(mixedFaults);
    EXPECT_TRUE(gamepadsFaults);
}

// Motion is read into fixed room and written into the poll's arena: a poll
// of frame reports of pads with motion sensors that turn asks the heap for
// no more than one of the same pads without.
TEST(SteadyPollOfKindsTest, APollOfMotionPadsAsksTheHeapForNoMoreThanOneWithoutMotion) {
    const auto tapAndTurn = [](World& world, std::uint32_t step) {
        world.Tap(step);
        world.Turn(step);
    };
    const auto [motion, motionReport, motionFaults] =
        MeasureSteadyPoll([](World& world) { world.MakeMotionPads(); }, kStartFrames, tapAndTurn);
    const auto [still, stillReport, stillFaults] = MeasureSteadyPoll(kNothing, kStartFrames, tapAndTurn);
    EXPECT_LE(motion, still);
    EXPECT_NE(motionReport.find(R"("rotation":[0.0,)"), std::string::npos) << "the poll measured has turns: " << motionReport;
    EXPECT_EQ(motionReport.find(R"("rotation":[0.0,0.0,0.0])"), std::string::npos)
        << "the poll measured sums turns: " << motionReport;
}

// Frames are walked in room made once and written into the poll's arena: a
// poll of frame reports asks the heap for no more than an extended one.
TEST(SteadyPollOfKindsTest, APollOfFrameReportsAsksTheHeapForNoMoreThanAnExtendedOne) {
    const auto [frames, framesReport, framesFaults] = MeasureSteadyPoll(kNothing, kStartFrames, kTap);
    const auto [extended, extendedReport, extendedFaults] = MeasureSteadyPoll(kNothing, kStartExtended, kTap);
    EXPECT_LE(frames, extended);
    EXPECT_NE(framesReport.find(R"("frames":[{"axes")"), std::string::npos) << framesReport;
}

}  // namespace
