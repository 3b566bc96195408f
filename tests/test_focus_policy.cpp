// Input while the process does not have the focus: the "init" that asks for
// it sets GameInput's focus policy on its new object; without it the default
// holds, under which the stand-in, as a real runtime is reported to, reads
// every pad at rest and keeps the guide button to the system.
#include "case_names.h"
#include "module_fixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace {

using FocusPolicyTest = ModuleTest;

// An extended gamepad object of the stand-in's ids and labels with these
// buttons pressed (the home button is 16), written by hand on purpose.
std::string Pad(const std::string& id, int index, const std::set<int>& pressed) {
    std::string text = R"({"axes":[0.0,-0.0,0.0,-0.0],"buttons":[)";
    for (int at = 0; at < 17; ++at) {
        text.append(at ? "," : "")
            .append(pressed.count(at) ? R"({"pressed":true,"value":1.0})" : R"({"pressed":false,"value":0.0})");
    }
    return text + "],\"id\":\"" + id + "\",\"index\":" + std::to_string(index) + "," +
           ExtendedGamepadMembers(kFakeVendorId, kFakeProductId) + R"("vibrationEffects":["dual-rumble","trigger-rumble"]})";
}

TEST_F(FocusPolicyTest, BackgroundInputIsSetRightAfterTheObjectIsMadeAndLoggedBeforeTheDispatcher) {
    fake->Connect(AddPad("A", 0x0a, "Pad A"));
    Clear();
    Send("init", {BooleanParam(true), BooleanParam(false), BooleanParam(true)}, 1.0);
    EXPECT_EQ(Traffic(), (Lines{
                             "GameInputInitialize({20efc1c7-5d9a-43ba-b26f-b807fa48609c})",
                             "gameInput1.SetFocusPolicy(0x00000040)",
                             "HostLog(0, \"[GameInput] Background input enabled\")",
                             "gameInput1.CreateDispatcher",
                             "gameInput1.RegisterDeviceCallback(null, 0x0004000e, 0x00000001, 2, context, callback)",
                             "callback(A, 0x00000001)",
                             "A.GetDeviceInfo",
                             "A.AddRef",
                             "HostLog(0, \"" + ConnectedLine(0, "Pad A", 0x0a) + "\")",
                             "gameInput1.RegisterSystemButtonCallback(null, 0x00000001, context, callback)",
                             "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                             "SendPageMessage(\"\", 1, [isOk:Boolean=1], 1)",
                         }));
}

// A failed start after the policy was set: the object goes, the next start
// is a new object with the default unless it asks again.
TEST_F(FocusPolicyTest, AStartThatFailsAfterThePolicyLeavesNothingForTheNext) {
    fake->SetResult(FakeOperation::CreateDispatcher, static_cast<GameInputResult>(0x80004005));
    Send("init", {BooleanParam(true), BooleanParam(true), BooleanParam(true)}, 1.0);
    fake->SetResult(FakeOperation::CreateDispatcher, 0);
    Clear();
    InitExtended(2.0);
    const Lines calls = FakeCalls(*fake);
    const auto released = std::find(calls.begin(), calls.end(), "gameInput1.Release");
    ASSERT_TRUE(calls.end() - released >= 3) << ::testing::PrintToString(calls);
    EXPECT_EQ(Lines(released, released + 3),
              (Lines{"gameInput1.Release", "GameInputInitialize({20efc1c7-5d9a-43ba-b26f-b807fa48609c})",
                     "gameInput2.CreateDispatcher"}));
}

// What the page sees of pad A (A held down) at each poll while the process
// loses the focus, B and the guide are pressed without it, and it comes back.
struct FocusCase {
    const char* name;
    Params init;
    std::set<int> unfocused;       // pressed in the reports while the process has no focus
    std::set<int> unfocusedLater;  // after B and the guide went down without it
};
void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

const FocusCase kFocusCases[] = {
    // At rest without the focus: A seems released and B is never seen.
    {"the default policy", {BooleanParam(true)}, {}, {}},
    // Input goes on; the guide stays the system's, as the module leaves it.
    {"background input", {BooleanParam(true), BooleanParam(false), BooleanParam(true)}, {0}, {0, 1}},
};

class UnderEachPolicy : public FocusPolicyTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(UnderEachPolicy, TheFocusLossShowsInTheReportsAsThePolicySays) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->Connect(a);
    GameInputGamepadState state{};
    state.buttons = GameInputGamepadA;
    fake->SetState(a, state);
    Send("init", GetParam().init, 1.0);
    Poll();
    fake->SetFocus(false);
    Poll();
    state.buttons |= GameInputGamepadB;
    fake->SetState(a, state);
    fake->SetSystemButtons(a, GameInputSystemButtonGuide);
    Poll();
    fake->SetFocus(true);
    Poll();
    EXPECT_EQ(Reports(), (Lines{
                             Report(Pad("Pad A", 0, {0})),
                             Report(Pad("Pad A", 0, GetParam().unfocused)),
                             Report(Pad("Pad A", 0, GetParam().unfocusedLater)),
                             Report(Pad("Pad A", 0, {0, 1, 16})),  // back: the guide is still held
                         }));
}

INSTANTIATE_TEST_SUITE_P(Policies, UnderEachPolicy, ::testing::ValuesIn(kFocusCases), NamedCase());

// Frame reports walk the history as the object's policy reads it: under the
// default, the loss is one frame at rest and nothing made without the focus
// shows, not even at the return.
TEST_F(FocusPolicyTest, FramesUnderTheDefaultPolicyShowTheLossAndNothingMadeWithoutTheFocus) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->Connect(a);
    Send("init", {BooleanParam(true), BooleanParam(true)}, 1.0);
    Poll();
    GameInputGamepadState state{};
    At(10);
    state.buttons = GameInputGamepadA;
    fake->SetState(a, state);
    At(20);
    fake->SetFocus(false);
    At(30);
    fake->SetState(a, GameInputGamepadState{});  // a tap of A without the focus
    At(40);
    fake->SetState(a, state);
    At(50);
    fake->SetFocus(true);
    At(60);
    Poll();
    const nlohmann::json report = nlohmann::json::parse(Reports().back());
    std::vector<std::pair<std::uint64_t, bool>> frames;  // each frame's time and whether A is down in it
    for (const auto& frame : report["gamepads"][0]["frames"]) {
        frames.emplace_back(frame["timestamp"].get<std::uint64_t>(), frame["buttons"][0]["pressed"].get<bool>());
    }
    EXPECT_EQ(frames, (std::vector<std::pair<std::uint64_t, bool>>{{10000, true}, {20000, false}}));
    EXPECT_EQ(report["gamepads"][0]["timestamp"], 50000) << "the current reading is the return's";
    EXPECT_EQ(report["gamepads"][0]["buttons"][0]["pressed"], true);
}

}  // namespace
