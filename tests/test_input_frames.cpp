// Frame reports ("init" [true, true]): each pad's input frames from
// GameInput's reading history since the last report, its current reading's
// time, whether frames were lost, and GameInput's clock in the document; the
// references the walk holds and drops. Expected texts are written by hand.
#include "case_names.h"
#include "module_fixture.h"
#include "standin/fake_gamepad_info.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// The axes of a gamepad whose state is all zeros. Positions 1 and 3 are -0.0 because the report
// shows the thumbsticks' Y values negated, and a negated 0.0 keeps its sign in the text.
constexpr char kRest[] = "[0.0,-0.0,0.0,-0.0]";
constexpr char kReleased[] = R"({"pressed":false,"value":0.0})";
constexpr char kPressed[] = R"({"pressed":true,"value":1.0})";

// A gamepad's 17 buttons, A (position 0) pressed or not, and the home
// button (16) as given.
std::string GamepadButtons(bool aPressed, bool homePressed = false) {
    std::string text = "[";
    text.append(aPressed ? kPressed : kReleased);
    // Position 0 is already written, so each turn puts its comma first and no comma trails. With
    // the first one that makes 17 buttons.
    for (int i = 1; i < 17; ++i) text.append(",").append(i == 16 && homePressed ? kPressed : kReleased);
    return text + "]";
}

// Any kind's buttons, one per character: '1' pressed, '0' not.
std::string Buttons(const std::string& pressed) {
    std::string text = "[";
    for (std::size_t at = 0; at < pressed.size(); ++at) text.append(at ? "," : "").append(pressed[at] == '1' ? kPressed : kReleased);
    return text + "]";
}

// An extended object of the stand-in's ids and four motors; a gamepad's
// with the stand-in's labels.
std::string ExtendedPad(const std::string& axes, const std::string& buttons, const std::string& id, int index,
                        const std::string& kind = "gamepad", const std::string& mapping = "standard") {
    // Members stand in alphabetical order, since the tests compare whole texts. The labels member
    // has to bring its own trailing comma, so that leaving it out for other kinds still gives a
    // well-formed object.
    return "{\"axes\":" + axes + ",\"buttons\":" + buttons + ",\"id\":\"" + id + "\",\"index\":" +
           std::to_string(index) + ",\"kind\":\"" + kind + "\"," + (kind == "gamepad" ? kXboxLabelsMember : "") +
           "\"mapping\":\"" + mapping +
           R"(","productId":2834,"vendorId":1118,"vibrationEffects":["dual-rumble","trigger-rumble"]})";
}

// Gamepad A of index 0 in a frame report.
std::string PadA(bool aPressed, const std::string& frames, bool lost, std::uint64_t timestamp,
                 const std::string& axes = kRest, bool homePressed = false) {
    return WithFrames(ExtendedPad(axes, GamepadButtons(aPressed, homePressed), "A", 0), frames, lost, timestamp);
}

// Everything but A stays zero, so the axes of such a state read as kRest and two states differ in
// button 0 alone.
GameInputGamepadState PressingA(bool pressed) {
    GameInputGamepadState state{};
    state.buttons = pressed ? std::uint32_t{GameInputGamepadA} : 0u;
    return state;
}

class FramesTest : public ModuleTest {
protected:
    // Pad A connected at 0, frame reports started and the first poll at 1000 ms.
    void StartWithPadA() {
        a = AddPad("A", 0x0a, "A");
        fake->Connect(a);
        InitFrames();
        At(1000);
        Poll();
        Clear();
    }
    void Press(double ms, bool pressed) {
        At(ms);
        fake->SetState(a, PressingA(pressed));
    }
    void ReportAt(double ms) {
        At(ms);
        fake->Report(a);
    }

    FakeDevice a = 0;
};

// What A does between the polls at 1000 and 1016.667 ms: a press (true), a
// release (false) or a report of what it holds (none), each at its time.
struct Step {
    double ms;
    std::optional<bool> pressed;
};
// The frames and the current state are given apart because the newest reading is never a frame: it
// is the report's current state. Times in the texts and in currentTimestamp are in microseconds,
// those of the steps in milliseconds.
struct FramesCase {
    const char* name;
    std::vector<Step> steps;
    std::string frames;  // as the report writes them
    bool currentPressed;
    std::uint64_t currentTimestamp;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failure would print the case as raw bytes.
void PrintTo(const FramesCase& c, std::ostream* out) { *out << c.name; }

// Each reading is compared with the one before it, beginning with the released state shown at 1000
// ms. In the second case 1005 and 1010 differ from what precedes them and become frames, while
// 1012 is the current reading. In the third, 1002 repeats the released state and 1007 repeats the
// press, so 1005 is the one frame and 1009 gives the current time.
const FramesCase kFramesCases[] = {
    {"a tap shorter than a poll: its press a frame, its release the current state",
     {{1005, true}, {1010, false}},
     "[" + Frame(kRest, GamepadButtons(true), 1005000) + "]", false, 1010000},
    {"a tap the pad reports again after: two frames",
     {{1005, true}, {1010, false}, {1012, std::nullopt}},
     "[" + Frame(kRest, GamepadButtons(true), 1005000) + "," + Frame(kRest, GamepadButtons(false), 1010000) + "]",
     false, 1012000},
    {"readings that change nothing are skipped",
     {{1002, std::nullopt}, {1005, true}, {1007, std::nullopt}, {1009, std::nullopt}},
     "[" + Frame(kRest, GamepadButtons(true), 1005000) + "]", true, 1009000},
    {"two taps",
     {{1003, true}, {1005, false}, {1008, true}, {1011, false}},
     "[" + Frame(kRest, GamepadButtons(true), 1003000) + "," + Frame(kRest, GamepadButtons(false), 1005000) + "," +
         Frame(kRest, GamepadButtons(true), 1008000) + "]",
     false, 1011000},
    {"a press held over the poll is the current state alone", {{1005, true}}, "[]", true, 1005000},
    {"nothing new", {}, "[]", false, 0},
};

class FramesBetweenPolls : public FramesTest, public ::testing::WithParamInterface<FramesCase> {};

TEST_P(FramesBetweenPolls, EachChangeSinceTheLastReportIsAFrameAtItsOwnTime) {
    const FramesCase& c = GetParam();
    StartWithPadA();
    for (const Step& step : c.steps) {
        // Tests whether there is a value, not what it is: a release holds false and still goes to
        // Press.
        if (step.pressed) {
            Press(step.ms, *step.pressed);
        } else {
            ReportAt(step.ms);
        }
    }
    At(1016.667);
    Poll();
    // Comparing the whole list also proves that the poll sent exactly one report. Its clock is the
    // poll's time in microseconds, 1016.667 ms being 1016667.
    EXPECT_EQ(Reports(), Lines{FrameReport(PadA(c.currentPressed, c.frames, false, c.currentTimestamp), 1016667)});
    EXPECT_EQ(host->LogLines(), Lines{});
    // Accounts in the order the stand-in made them: reading1 at A's connection, before GameInput.
    EXPECT_EQ(Held(), c.steps.empty() ? "A=1 reading1=1 gameInput1=1 dispatcher1=1"
                                      : "A=1 gameInput1=1 dispatcher1=1 reading" + std::to_string(c.steps.size() + 1) + "=1")
        << "the current reading kept, and nothing else";
}

INSTANTIATE_TEST_SUITE_P(Taps, FramesBetweenPolls, ::testing::ValuesIn(kFramesCases), NamedCase());

// Readings are numbered as they are made: 1 at the connection, 2 the press, 3 the release, 4 the
// repeat. The walk has to know reading4 as the one it got first, and stop there.
TEST_F(FramesTest, WalkingStopsAtTheCurrentReadingAndReleasesEachReadingOnceTheNextIsGot) {
    StartWithPadA();
    Press(1005, true);
    Press(1010, false);
    ReportAt(1012);
    At(1016.667);
    Poll();
    // The exact order matters. The current reading is got first and marks the end of the walk.
    // reading2 and reading3 are each released only after serving as the reference for the next
    // GetNextReading, and reading1 stays held until the walk is over, when reading4 takes its
    // place.
    EXPECT_EQ(FakeCalls(*fake), (Lines{
                                    "dispatcher1.Dispatch(1000)",
                                    "gameInput1.GetCurrentReading(0x00040000, A)",
                                    "reading4.GetGamepadState",
                                    "reading1.GetGamepadState",  // the state the last report showed
                                    "gameInput1.GetNextReading(reading1, 0x00040000, A)",
                                    "reading2.GetGamepadState",
                                    "reading2.GetTimestamp",
                                    "gameInput1.GetNextReading(reading2, 0x00040000, A)",
                                    "reading2.Release",
                                    "reading3.GetGamepadState",
                                    "reading3.GetTimestamp",
                                    "gameInput1.GetNextReading(reading3, 0x00040000, A)",
                                    "reading3.Release",
                                    "reading4.Release",  // met: the current reading, got once more
                                    "reading4.GetTimestamp",
                                    "reading1.Release",  // replaced by the current reading
                                    "gameInput1.GetCurrentTimestamp",
                                }));
    // reading4 was got twice, by GetCurrentReading and by the last GetNextReading. One reference
    // was released when the walk met it, and the other is kept for the next report.
    EXPECT_EQ(Held(), "A=1 gameInput1=1 dispatcher1=1 reading4=1");
}

// A -0.0 is another value than 0.0, as its text is; values the report writes
// as null alike are no change.
TEST_F(FramesTest, AFrameIsAReadingThatAReportWouldWriteOtherwise) {
    StartWithPadA();
    // One state is changed step by step, so the -0.0 set at 1002 stays in the later readings and
    // axis 1 reads 0.0 in all of them.
    GameInputGamepadState state{};
    At(1002);
    state.leftThumbstickY = -0.0f;  // the report's axis 1 reads 0.0, not -0.0
    fake->SetState(a, state);
    At(1004);
    state.leftThumbstickX = std::numeric_limits<float>::quiet_NaN();
    fake->SetState(a, state);
    At(1006);
    state.leftThumbstickX = std::numeric_limits<float>::infinity();  // null as well
    fake->SetState(a, state);
    At(1008);
    // X differs from the null before it, yet this gives no frame, as the reading at 1008 is the
    // current one.
    state.leftThumbstickX = 0.0f;
    fake->SetState(a, state);
    At(1016.667);
    Poll();
    // Four readings give two frames: 1002 changes axis 1 and 1004 turns axis 0 to null. The one at
    // 1006 is null again and is skipped.
    const std::string frames = "[" + Frame("[0.0,0.0,0.0,-0.0]", GamepadButtons(false), 1002000) + "," +
                               Frame("[null,0.0,0.0,-0.0]", GamepadButtons(false), 1004000) + "]";
    EXPECT_EQ(LastReport(), FrameReport(PadA(false, frames, false, 1008000, "[0.0,0.0,0.0,-0.0]"), 1016667));
}

TEST_F(FramesTest, EveryKindsFramesAreInItsOwnLayout) {
    // The supported kinds are set before the device is connected. All but the gamepad and the
    // joystick get a kind of their own besides the controller kind, and the report is to show the
    // more specific one.
    const auto add = [&](const char* label, std::uint8_t fill, const char* name, GameInputKind kinds) {
        const FakeDevice device = AddPad(label, fill, name);
        fake->SetSupportedInput(device, kinds);
        return device;
    };
    const FakeDevice wheel = add("W", 0x01, "Wheel", GameInputKindRacingWheel | GameInputKindController);
    const FakeDevice stick = add("F", 0x02, "Stick", GameInputKindFlightStick | GameInputKindController);
    const FakeDevice arcade = add("R", 0x03, "Arcade", GameInputKindArcadeStick | GameInputKindController);
    const FakeDevice joystick = add("J", 0x04, "Joy", GameInputKindController);
    const FakeDevice pad = add("G", 0x05, "Pad", GameInputKindGamepad);
    // Two axes, three buttons and a switch, with the axes in the middle of their range: 0.5 is
    // reported as 0.0 and 1.0 as 1.0. The switch adds a third axis, which reads -1.0 when it
    // points up.
    FakeControllerState controls;
    controls.axisCount = 2;
    controls.buttonCount = 3;
    controls.switchCount = 1;
    controls.axes[0] = controls.axes[1] = 0.5f;
    fake->SetControllerState(joystick, controls);
    // The order of connecting decides the indexes 0 to 4 in the expected report.
    for (const FakeDevice device : {wheel, stick, arcade, joystick, pad}) fake->Connect(device);
    InitFrames();
    At(1000);
    Poll();
    At(1004);
    fake->SetRacingWheelState(wheel, {GameInputRacingWheelA, 0, -0.5f, 0, 0, 0, 0});
    fake->SetFlightStickState(stick, {GameInputFlightStickHatUp, 0, 0, 0, 0, 0});
    fake->SetArcadeStickState(arcade, {GameInputArcadeStickAction1});
    // `controls` still holds the counts and the 0.5 of axis 1 from above, so only axis 0 and the
    // switch change.
    controls.axes[0] = 1.0f;
    controls.switches[0] = GameInputSwitchUp;
    fake->SetControllerState(joystick, controls);
    GameInputGamepadState held{};
    held.buttons = GameInputGamepadB;
    held.rightTrigger = 0.75f;
    fake->SetState(pad, held);
    At(1008);
    // Repeats every state at 1008, so that the change at 1004 is no longer the current reading but
    // one the walk passes. Without this the reports would have no frames.
    for (const FakeDevice device : {wheel, stick, arcade, joystick, pad}) fake->Report(device);
    At(1016.667);
    Poll();
    // The reading at 1008 repeats that at 1004, so a pad's one frame and its current state have
    // the same axes and buttons and differ only in time.
    const auto withFrame = [](const std::string& pad, const std::string& frameAxes, const std::string& frameButtons) {
        std::string frames = "[";
        frames.append(Frame(frameAxes, frameButtons, 1004000)).append("]");
        return WithFrames(pad, frames, false, 1008000);
    };
    const std::string wheelAxes = "[-0.5,0.0,0.0,0.0,0.0]";
    const std::string wheelButtons = Buttons("10000000000000");
    const std::string stickAxes = "[0.0,0.0,0.0,0.0,-1.0]";
    const std::string stickButtons = Buttons("0000000000");
    const std::string arcadeButtons = Buttons("10000000000000");
    const std::string joyAxes = "[1.0,0.0,-1.0]";
    const std::string joyButtons = Buttons("000");
    // B pressed, the right trigger at 0.75.
    std::string gamepadButtons = "[" + std::string(kReleased) + "," + kPressed;
    // The loop starts at 2 because A and B are already written. Position 7 is the right trigger,
    // whose value is the analog 0.75 while it counts as pressed.
    for (int i = 2; i < 17; ++i) gamepadButtons.append(",").append(i == 7 ? R"({"pressed":true,"value":0.75})" : kReleased);
    gamepadButtons += "]";
    // Pads that are not gamepads have an empty mapping and no labels, and the arcade stick has no
    // axes at all.
    EXPECT_EQ(LastReport(),
              FrameReport(withFrame(ExtendedPad(wheelAxes, wheelButtons, "Wheel", 0, "racing-wheel", ""), wheelAxes,
                                    wheelButtons) +
                              "," +
                              withFrame(ExtendedPad(stickAxes, stickButtons, "Stick", 1, "flight-stick", ""),
                                        stickAxes, stickButtons) +
                              "," +
                              withFrame(ExtendedPad("[]", arcadeButtons, "Arcade", 2, "arcade-stick", ""), "[]",
                                        arcadeButtons) +
                              "," +
                              withFrame(ExtendedPad(joyAxes, joyButtons, "Joy", 3, "controller", ""), joyAxes,
                                        joyButtons) +
                              "," + withFrame(ExtendedPad(kRest, gamepadButtons, "Pad", 4), kRest, gamepadButtons),
                          1016667));
}

// How frames are lost: none of it is logged, and the frames got before stay.
struct LostCase {
    const char* name;
    void (*between)(FakeGameInputControl& fake, FakeDevice a);  // the driven clock in microseconds
    double pollAt;
    std::string frames;
    bool currentPressed;
    std::uint64_t currentTimestamp;
};
void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

// In the last case the failure is set only around the release at 1005. The walk has the press at
// 1003 by then, which stays as a frame, and the current reading at 1010 can be read, so the report
// is sent with framesLost true.
const LostCase kLostCases[] = {
    {"the page stalled: the history left the reading it showed",
     [](FakeGameInputControl& fake, FakeDevice a) {
         SetDrivenClock(1005000);
         fake.SetState(a, PressingA(true));
     },
     1505.001, "[]", true, 1005000},
    {"GetNextReading fails",
     [](FakeGameInputControl& fake, FakeDevice a) {
         SetDrivenClock(1005000);
         fake.SetState(a, PressingA(true));
         fake.SetDeviceResult(a, FakeOperation::GetNextReading, static_cast<GameInputResult>(0x80004005));
     },
     1016.667, "[]", true, 1005000},
    {"a walked reading holds no state of its kind; the frames before it stay",
     [](FakeGameInputControl& fake, FakeDevice a) {
         SetDrivenClock(1003000);
         fake.SetState(a, PressingA(true));
         SetDrivenClock(1005000);
         fake.SetDeviceResult(a, FakeOperation::GetGamepadState, -1);
         fake.SetState(a, PressingA(false));
         fake.SetDeviceResult(a, FakeOperation::GetGamepadState, 0);
         SetDrivenClock(1010000);
         fake.SetState(a, PressingA(true));
     },
     1016.667, "[" + Frame(kRest, GamepadButtons(true), 1003000) + "]", true, 1010000},
};

class LostFrames : public FramesTest, public ::testing::WithParamInterface<LostCase> {};

// Losing frames must cost nothing else: the current state and its time are still right, and no
// line is logged.
TEST_P(LostFrames, FramesLostIsTrueWithoutALine) {
    const LostCase& c = GetParam();
    StartWithPadA();
    c.between(*fake, a);
    At(c.pollAt);
    Poll();
    EXPECT_EQ(Reports(), Lines{FrameReport(PadA(c.currentPressed, c.frames, true, c.currentTimestamp),
                                           static_cast<std::uint64_t>(c.pollAt * 1000.0))});
    EXPECT_EQ(host->LogLines(), Lines{});
    // Lets the second poll walk normally after the case that made GetNextReading fail. For the
    // other cases it changes nothing.
    fake->SetDeviceResult(a, FakeOperation::GetNextReading, 0);
    Clear();
    At(c.pollAt + 10);
    Poll();
    // No reading was made in these 10 ms, so the current reading is the kept one: no frames, the
    // same timestamp, and framesLost false again, as it speaks of one report only.
    EXPECT_EQ(Reports(), Lines{FrameReport(PadA(c.currentPressed, "[]", false, c.currentTimestamp),
                                           static_cast<std::uint64_t>((c.pollAt + 10) * 1000.0))})
        << "the next report starts from this one's current reading";
}

INSTANTIATE_TEST_SUITE_P(Ways, LostFrames, ::testing::ValuesIn(kLostCases), NamedCase());

// At most 64 frames, the newest; and a walk goes no further than 4096
// readings. Between two polls A changes `changes` times (pressed at every
// other change), then reports `reports` times unchanged.
struct CapCase {
    const char* name;
    int changes;
    int reports;
    bool lost;
};
void PrintTo(const CapCase& c, std::ostream* out) { *out << c.name; }

// The last of the changes and reports is the current reading. So 64 changes and a report give 64
// frames, and 65 changes give one too many, of which the oldest goes. The current reading counts
// towards the walk: with 4096 repeats it is the 4096th reading and is just reached, with 4097 it
// is not.
const CapCase kCapCases[] = {
    {"64 frames", 64, 1, false},
    {"65 frames: the newest 64", 65, 1, true},
    {"a walk of 4096 readings", 0, 4096, false},
    {"a walk of more than 4096 readings", 0, 4097, true},
};

class FrameLimits : public FramesTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(FrameLimits, AReportShowsTheNewestSixtyFourFramesOfAWalkOfNoMoreThan4096Readings) {
    const CapCase& c = GetParam();
    StartWithPadA();
    std::string frames;
    // The clock stays at 1000 ms throughout, so every frame has the time 1000000 and only the
    // button tells them apart.
    for (int change = 0; change < c.changes; ++change) {
        const bool pressed = change % 2 == 0;
        fake->SetState(a, PressingA(pressed));
        // Expects the last 64 changes. For 65 changes the bound is 1, so the press of change 0 is
        // left out and the frames begin with a release. For 64 the bound is 0 and all are kept.
        if (change >= c.changes - 64) {
            frames.append(frames.empty() ? "" : ",").append(Frame(kRest, GamepadButtons(pressed), 1000000));
        }
    }
    // At least one repeat follows the changes, which makes the last change a walked reading and
    // not the current one.
    for (int report = 0; report < c.reports; ++report) fake->Report(a);
    Poll();
    // Change 0 is a press, so an odd count ends pressed: of 65 changes the last is number 64, a
    // press.
    const bool lastPressed = c.changes % 2 == 1;
    EXPECT_EQ(Reports(), Lines{FrameReport(PadA(lastPressed, "[" + frames + "]", c.lost, 1000000), 1000000)});
}

INSTANTIATE_TEST_SUITE_P(Limits, FrameLimits, ::testing::ValuesIn(kCapCases), NamedCase());

// lastReading is dropped, member first, before the device's reference when
// the pad leaves, and before GameInput's at Shutdown and at every "init".
TEST_F(FramesTest, TheLastReadingGoesBeforeTheDeviceWhenThePadLeaves) {
    StartWithPadA();
    EXPECT_EQ(Held(), "A=1 reading1=1 gameInput1=1 dispatcher1=1");
    fake->Disconnect(a, 0);
    Poll();
    // A reading must not outlive the references it was got through, so the order of the two calls
    // is checked and not just that both were made.
    EXPECT_LT(FakeCallAt("reading1.Release"), FakeCallAt("A.Release"));
    EXPECT_EQ(Held(), "gameInput1=1 dispatcher1=1");
    // The pad that comes back does not take up the old reading: the press at 1005 shows only as
    // the current state.
    fake->Connect(a);
    Press(1005, true);
    At(1010);
    Poll();
    EXPECT_EQ(LastReport(), FrameReport(PadA(true, "[]", false, 1005000), 1010000))
        << "a new entry: its first report has no frames";
}

TEST_F(FramesTest, ShutdownDropsTheLastReadingsBeforeGameInput) {
    StartWithPadA();
    extension->Shutdown();
    EXPECT_LT(FakeCallAt("reading1.Release"), FakeCallAt("gameInput1.Release"));
    // Shutdown drops the readings, GameInput and the dispatcher, but not the device's own
    // reference.
    EXPECT_EQ(Held(), "A=1") << "the registry keeps its entry";
}

const InitCase kReinitCases[] = {
    {"an init without frames", {BooleanParam(true)}},
    {"an init with frames again", {BooleanParam(true), BooleanParam(true)}},
    {"a plain init", {}},
};

class Reinit : public FramesTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(Reinit, EveryInitStartsWithoutHistory) {
    const InitCase& c = GetParam();
    StartWithPadA();
    // Makes a reading that no report has shown, which the new "init" must not turn into a frame.
    Press(1005, true);
    Send("init", c.params, 2.0);
    EXPECT_LT(FakeCallAt("reading1.Release"), FakeCallAt("gameInput1.Release"));
    // The second GameInput and dispatcher have replaced the first ones, and no reading is held
    // until the next poll.
    EXPECT_EQ(Held(), "A=1 gameInput2=1 dispatcher2=1");
    Press(1010, false);
    At(1016.667);
    // Forgets the calls made up to here, so that the check for GetNextReading looks at the next
    // poll alone.
    Clear();
    Poll();
    EXPECT_FALSE(Called("GetNextReading")) << "nothing to walk from";
    // Only the form with two parameters asks for frames. The reports of the other forms have
    // another text and are not compared here.
    if (c.params.size() == 2) {
        EXPECT_EQ(LastReport(), FrameReport(PadA(false, "[]", false, 1010000), 1016667));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Reinit, ::testing::ValuesIn(kReinitCases), NamedCase());

// Leaving the second parameter out and sending it as false must come to the same.
const InitCase kFormsWithoutFrames[] = {
    {"plain", {}},
    {"extended", {BooleanParam(true)}},
    {"extended, frames not asked for", {BooleanParam(true), BooleanParam(false)}},
};

class WithoutFrames : public FramesTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(WithoutFrames, PollsCallNoneOfTheHistorysOperations) {
    a = AddPad("A", 0x0a, "A");
    fake->Connect(a);
    Send("init", GetParam().params, 1.0);
    // A first poll, after which a frame report would have kept a reading, followed by a tap that
    // would have been a frame. The later checks would prove little without either.
    Poll();
    Press(1005, true);
    Press(1010, false);
    At(1016.667);
    Poll();
    for (const char* call : {"GetNextReading", "GetCurrentTimestamp", "GetTimestamp"}) {
        EXPECT_FALSE(Called(call)) << call;
    }
    EXPECT_EQ(Held(), "A=1 gameInput1=1 dispatcher1=1") << "no reading kept";
}

INSTANTIATE_TEST_SUITE_P(Forms, WithoutFrames, ::testing::ValuesIn(kFormsWithoutFrames), NamedCase());

// A current reading that cannot be read changes nothing kept: the next
// report's frames go back to the one before.
TEST_F(FramesTest, AFailedReadingKeepsTheLastReadingAsItWas) {
    StartWithPadA();
    Press(1005, true);
    // The first of two ways to fail: no current reading is got at all. Further down the reading is
    // got but its state cannot be read.
    fake->SetDeviceResult(a, FakeOperation::GetCurrentReading, -5);
    At(1016.667);
    Poll();
    EXPECT_EQ(host->LogLines(), Lines{"[GameInput] GetCurrentReading() failed for device 'A' (-5)"});
    fake->SetDeviceResult(a, FakeOperation::GetCurrentReading, 0);
    fake->SetDeviceResult(a, FakeOperation::GetGamepadState, -1);
    At(1033.333);
    Poll();
    // After both failures reading1 is still the one kept, and the reading got by the second poll
    // has been released again.
    EXPECT_EQ(Held(), "A=1 reading1=1 gameInput1=1 dispatcher1=1");
    fake->SetDeviceResult(a, FakeOperation::GetGamepadState, 0);
    Press(1040, false);
    At(1050);
    Clear();
    Poll();
    // The walk goes from reading1 over the press at 1005 to the release at 1040. The press comes
    // two polls late but keeps its own time, and nothing counts as lost.
    EXPECT_EQ(LastReport(), FrameReport(PadA(false, "[" + Frame(kRest, GamepadButtons(true), 1005000) + "]", false, 1040000),
                                        1050000));
}

TEST_F(FramesTest, EveryFrameReportHasGameInputsClockAndZeroWhenThereIsNoGameInput) {
    InitFrames();
    At(20);
    Poll();
    // The next "init" gets no GameInput. Its report is still sent, with clock 0 although the
    // driven clock stands at 20 ms.
    fake->SetResult(FakeOperation::GameInputInitialize, -1);
    InitFrames(2.0);
    Poll();
    EXPECT_EQ(Reports(), (Lines{FrameReport("", 20000), FrameReport("", 0)}));
}

// A first report after frames were switched on has none.
TEST_F(FramesTest, FramesSwitchedOnStartFromTheNextReport) {
    a = AddPad("A", 0x0a, "A");
    fake->Connect(a);
    InitExtended();
    Poll();
    // Pressed while frames are still off. After the switch it is only the current state of the
    // next report, with its time 5000.
    Press(5, true);
    InitFrames(2.0);
    At(10);
    Poll();
    Press(12, false);
    At(20);
    Poll();
    const Lines reports = Reports();
    // Stops the test here if a report is missing, as the indexes below would then read past the
    // end. The first report is the extended one without frames.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1], FrameReport(PadA(true, "[]", false, 5000), 10000));
    // The walk starts from the press at 5 ms and the release at 12 ms is the current reading, so
    // nothing lies between them.
    EXPECT_EQ(reports[2], FrameReport(PadA(false, "[]", false, 12000), 20000));
}

// The whole pad in frame reports: a gamepad's frames carry the buttons of
// its current state, an Elite pad's paddles too, and its object the labels.
TEST_F(FramesTest, AnElitePadsFramesCarryItsPaddlesAndItsObjectItsLabels) {
    a = AddPad("A", 0x0a, "A");
    GameInputGamepadInfo elite = kFakeXboxGamepadInfo;
    elite.supportedLayout = kFakeEliteLayout;
    // Set before the pad is connected, so that its first report already has the Elite layout.
    fake->SetGamepadInfo(a, &elite);
    fake->Connect(a);
    InitFrames();
    At(1000);
    Poll();
    GameInputGamepadState paddle{};
    paddle.buttons = GameInputGamepadPaddleRight1;  // P1, button 17
    At(1005);
    fake->SetState(a, paddle);
    At(1010);
    fake->SetState(a, {});
    At(1016.667);
    Poll();
    // Written by hand: 21 buttons, P1 pressed in the frame, and the Xbox labels with the paddles'.
    const auto buttons = [](bool p1) {
        std::string text = "[";
        for (int i = 0; i < 21; ++i) text.append(i ? "," : "").append(i == 17 && p1 ? kPressed : kReleased);
        return text + "]";
    };
    // Written out in full because PadA knows only 17 buttons and the labels without paddles.
    const std::string pad =
        "{\"axes\":[0.0,-0.0,0.0,-0.0],\"buttons\":" + buttons(false) + ",\"frames\":[" +
        Frame(kRest, buttons(true), 1005000) +
        R"(],"framesLost":false,"id":"A","index":0,"kind":"gamepad","labels":["A","B","X","Y","LB","RB","","","View",)"
        R"("Menu","LS","RS","Up","Down","Left","Right","","P1","P2","P3","P4"],"mapping":"standard","productId":2834,)"
        R"("timestamp":1010000,"vendorId":1118,"vibrationEffects":["dual-rumble","trigger-rumble"]})";
    EXPECT_EQ(LastReport(), FrameReport(pad, 1016667));
}

// The home button is in no reading: every frame of a report shows the guide
// as the report's current state does (a press latched since the last report
// included), and a guide press alone makes no frame. Between the polls at
// 1000 and 1016.667 ms the guide does as the case says, and A is tapped at
// 1005 and 1010 ms when `tap`; between that poll and the next at 1033.333 ms
// A is tapped at 1020 and 1025 ms.
struct GuideFramesCase {
    const char* name;
    std::vector<std::pair<double, GameInputSystemButtons>> guide;
    bool tap;
    bool homeFirst;   // in the first report, its frames and its current state
    bool homeSecond;  // likewise in the second
};
void PrintTo(const GuideFramesCase& c, std::ostream* out) { *out << c.name; }

// In the latched case the guide is up again at 1004, before the tap at 1005 and the poll at
// 1016.667. The first report and its frame still show it pressed, the second shows it released.
const GuideFramesCase kGuideFramesCases[] = {
    {"the guide up", {}, true, false, false},
    {"the guide held over both polls", {{1003, GameInputSystemButtonGuide}}, true, true, true},
    {"the guide pressed and released between two polls: latched for one report",
     {{1002, GameInputSystemButtonGuide}, {1004, GameInputSystemButtonNone}}, true, true, false},
    {"a guide press alone makes no frame", {{1005, GameInputSystemButtonGuide}}, false, true, true},
};

class GuideInFrames : public FramesTest, public ::testing::WithParamInterface<GuideFramesCase> {};

TEST_P(GuideInFrames, EveryFrameShowsTheGuideAsItsReportDoes) {
    const GuideFramesCase& c = GetParam();
    StartWithPadA();
    // The guide's steps run before the tap, so in a case with a tap their times must lie before
    // 1005 or the clock would go back.
    for (const auto& [ms, buttons] : c.guide) {
        At(ms);
        fake->SetSystemButtons(a, buttons);
    }
    if (c.tap) {
        Press(1005, true);
        Press(1010, false);
    }
    At(1016.667);
    Poll();
    // Every case has this tap, so the second report has a frame to show whether the guide is still
    // held or its latch is gone.
    Press(1020, true);
    Press(1025, false);
    At(1033.333);
    Poll();
    const std::string firstFrames = c.tap ? "[" + Frame(kRest, GamepadButtons(true, c.homeFirst), 1005000) + "]" : "[]";
    // Without a tap the first report's timestamp is 0, the time of the connection: a change of the
    // guide makes no new reading.
    EXPECT_EQ(Reports(),
              (Lines{FrameReport(PadA(false, firstFrames, false, c.tap ? 1010000 : 0, kRest, c.homeFirst), 1016667),
                     FrameReport(PadA(false, "[" + Frame(kRest, GamepadButtons(true, c.homeSecond), 1020000) + "]",
                                      false, 1025000, kRest, c.homeSecond),
                                 1033333)}));
}

INSTANTIATE_TEST_SUITE_P(WholePad, GuideInFrames, ::testing::ValuesIn(kGuideFramesCases), NamedCase());

}  // namespace
