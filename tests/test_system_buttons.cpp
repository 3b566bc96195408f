// The home button: the system-button callback, registered by extended
// "init"s beside the device callback, and the 17th button it presses.
#include "case_names.h"
#include "module_fixture.h"

namespace {

using SystemButtonTest = ModuleTest;

const std::string kInitialize = "GameInputInitialize({20efc1c7-5d9a-43ba-b26f-b807fa48609c})";
const std::string kRegisterExtended =
    "gameInput1.RegisterDeviceCallback(null, 0x0004000e, 0x00000001, 2, context, callback)";
const std::string kRegisterSystemButtons = "gameInput1.RegisterSystemButtonCallback(null, 0x00000001, context, callback)";
const std::string kSucceeded = "HostLog(0, \"[GameInput] Successfully initialized GameInput\")";

// An extended gamepad of the stand-in's ids and labels, at rest but for its
// home button, written by hand on purpose.
std::string HomePad(const std::string& id, int index, bool homePressed) {
    std::string text = R"({"axes":[0.0,-0.0,0.0,-0.0],"buttons":[)";
    for (int i = 0; i < 16; ++i) text.append(R"({"pressed":false,"value":0.0},)");
    text.append(homePressed ? R"({"pressed":true,"value":1.0})" : R"({"pressed":false,"value":0.0})");
    return text + "],\"id\":\"" + id + "\",\"index\":" + std::to_string(index) + "," +
           ExtendedGamepadMembers(kFakeVendorId, kFakeProductId) + R"("vibrationEffects":["dual-rumble","trigger-rumble"]})";
}

// Every "init" that asks for extended reports: frame reports are extended
// ones too.
const InitCase kExtendedForms[] = {
    {"extended", {BooleanParam(true)}},
    {"extended, frames not asked for", {BooleanParam(true), BooleanParam(false)}},
    {"frame reports", {BooleanParam(true), BooleanParam(true)}},
};

class ExtendedInits : public ModuleTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(ExtendedInits, RegisterTheCallbackAfterTheDeviceCallbackAndUnregisterItRightAfterIt) {
    fake->Connect(AddPad("A", 0x0a, "Pad A"));
    Clear();
    Send("init", GetParam().params, 1.0);
    EXPECT_EQ(Traffic(), (Lines{
                             kInitialize,
                             "gameInput1.CreateDispatcher",
                             kRegisterExtended,
                             "callback(A, 0x00000001)",
                             "A.GetDeviceInfo",
                             "A.AddRef",
                             "HostLog(0, \"" + ConnectedLine(0, "Pad A", 0x0a) + "\")",
                             kRegisterSystemButtons,
                             kSucceeded,
                             "SendPageMessage(\"\", 1, [isOk:Boolean=1], 1)",
                         }));
    Clear();
    extension->Shutdown();
    EXPECT_EQ(FakeCalls(*fake), (Lines{"gameInput1.UnregisterCallback(1)", "gameInput1.UnregisterCallback(2)",
                                       "dispatcher1.Release", "gameInput1.Release"}));
}

INSTANTIATE_TEST_SUITE_P(Forms, ExtendedInits, ::testing::ValuesIn(kExtendedForms), NamedCase());

TEST_F(SystemButtonTest, APlainInitRegistersNoSystemButtonCallbackAndItsReportsHaveNoHomeButton) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->Connect(a);
    Clear();
    Init();
    fake->SetSystemButtons(a, GameInputSystemButtonGuide);
    Poll();
    for (const std::string& call : FakeCalls(*fake)) {
        EXPECT_EQ(call.find("SystemButton"), std::string::npos) << call;
    }
    EXPECT_EQ(Reports(), Lines{Report(RestingPad("Pad A", 0))});
    Clear();
    extension->Shutdown();
    EXPECT_EQ(FakeCalls(*fake), (Lines{"gameInput1.UnregisterCallback(1)", "dispatcher1.Release", "gameInput1.Release"}));
}

// Wherever the device callback goes, the system-button callback goes next.
TEST_F(SystemButtonTest, ItIsUnregisteredRightAfterTheDeviceCallbackAtShutdownAndAtTheNextInit) {
    fake->Connect(AddPad("A", 0x0a, "Pad A"));
    InitExtended();
    Clear();
    extension->Shutdown();
    EXPECT_EQ(FakeCalls(*fake), (Lines{"gameInput1.UnregisterCallback(1)", "gameInput1.UnregisterCallback(2)",
                                       "dispatcher1.Release", "gameInput1.Release"}));
    Clear();
    extension->Shutdown();
    EXPECT_EQ(FakeCalls(*fake), Lines{}) << "nothing left to unregister";

    InitExtended(2.0);
    Clear();
    Init(3.0);  // plain: the old registrations go, no new system-button one comes
    EXPECT_EQ(FakeCalls(*fake), (Lines{
                                    "gameInput2.UnregisterCallback(3)",
                                    "gameInput2.UnregisterCallback(4)",
                                    "dispatcher2.Release",
                                    "gameInput2.Release",
                                    kInitialize,
                                    "gameInput3.CreateDispatcher",
                                    "gameInput3.RegisterDeviceCallback(null, 0x00040000, 0x00000001, 2, context, callback)",
                                    "callback(A, 0x00000001)",
                                    "A.GetDeviceInfo",
                                }));
    Clear();
    extension->Shutdown();
    EXPECT_EQ(FakeCalls(*fake), (Lines{"gameInput3.UnregisterCallback(5)", "dispatcher3.Release", "gameInput3.Release"}));
    EXPECT_EQ(Held(), "A=1");
}

TEST_F(SystemButtonTest, AFailingRegistrationIsLoggedAndInitStillSucceedsWithPadsThatWork) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->Connect(a);
    fake->SetResult(FakeOperation::RegisterSystemButtonCallback, static_cast<GameInputResult>(0x80004005));
    Clear();
    InitExtended(6.0);
    EXPECT_EQ(host->Described(), (Lines{
                                     "HostLog(0, \"" + ConnectedLine(0, "Pad A", 0x0a) + "\")",
                                     "HostLog(2, \"[GameInput] Failed to register system button callback (-2147467259)\")",
                                     kSucceeded,
                                     "SendPageMessage(\"\", 1, [isOk:Boolean=1], 6)",
                                 }));
    fake->SetSystemButtons(a, GameInputSystemButtonGuide);
    Poll();
    EXPECT_EQ(Reports(), Lines{Report(HomePad("Pad A", 0, false))}) << "the pad reports; its home button stays up";
    Clear();
    extension->Shutdown();
    EXPECT_EQ(FakeCalls(*fake), (Lines{"gameInput1.UnregisterCallback(1)", "dispatcher1.Release", "gameInput1.Release"}))
        << "what was never registered is not unregistered";
}

// What the page sees at each poll, for the guide button's changes before it.
struct GuideCase {
    const char* name;
    std::vector<std::vector<GameInputSystemButtons>> beforePolls;  // the guide's states set before each poll
    std::vector<bool> homePressed;                                  // in each poll's report
};
void PrintTo(const GuideCase& c, std::ostream* out) { *out << c.name; }

constexpr GameInputSystemButtons kDown = GameInputSystemButtonGuide;
constexpr GameInputSystemButtons kUp = GameInputSystemButtonNone;

const GuideCase kGuideCases[] = {
    {"held over three polls, then released", {{kDown}, {}, {}, {kUp}, {}}, {true, true, true, false, false}},
    {"pressed and released between two polls", {{kDown, kUp}, {}, {}}, {true, false, false}},
    {"pressed twice between two polls", {{kDown, kUp, kDown, kUp}, {}}, {true, false}},
    {"released between polls, pressed again before the next", {{kDown}, {kUp, kDown}, {kUp}, {}},
     {true, true, false, false}},
    {"the share button alone", {{GameInputSystemButtonShare}, {}}, {false, false}},
};

class GuidePresses : public ModuleTest, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(GuidePresses, NoPressOfTheGuideButtonIsLost) {
    const GuideCase& c = GetParam();
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->SetSupportedSystemButtons(a, GameInputSystemButtonGuide | GameInputSystemButtonShare);
    fake->Connect(a);
    InitExtended();
    Clear();
    Lines expected;
    for (std::size_t poll = 0; poll < c.beforePolls.size(); ++poll) {
        for (const GameInputSystemButtons buttons : c.beforePolls[poll]) fake->SetSystemButtons(a, buttons);
        Poll();
        expected.push_back(Report(HomePad("Pad A", 0, c.homePressed[poll])));
    }
    EXPECT_EQ(Reports(), expected);
}

INSTANTIATE_TEST_SUITE_P(Sequences, GuidePresses, ::testing::ValuesIn(kGuideCases), NamedCase());

// A poll that cannot read a pad leaves it out, and its latched press with
// it: the press shows at the next poll that reads the pad, while another pad
// is read and shown alike at every poll.
struct UnreadCase {
    const char* name;
    FakeOperation failing;
    const char* line;
};
void PrintTo(const UnreadCase& c, std::ostream* out) { *out << c.name; }

const UnreadCase kUnreadCases[] = {
    {"its reading fails", FakeOperation::GetCurrentReading,
     "[GameInput] GetCurrentReading() failed for device 'Pad A' (-5)"},
    {"its state call answers false", FakeOperation::GetGamepadState,
     "[GameInput] GetGamepadState() not available for device 'Pad A'"},
};

class UnreadPad : public ModuleTest, public ::testing::WithParamInterface<UnreadCase> {};

TEST_P(UnreadPad, AGuidePressShowsAtTheNextPollThatReadsThePad) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    const FakeDevice b = AddPad("B", 0x0b, "Pad B");
    fake->Connect(a);
    fake->Connect(b);
    InitExtended();
    Poll();
    fake->SetSystemButtons(a, kDown);
    fake->SetSystemButtons(a, kUp);
    fake->SetDeviceResult(a, GetParam().failing, -5);
    Clear();
    Poll();
    EXPECT_EQ(host->LogLines(), Lines{GetParam().line});
    fake->SetDeviceResult(a, GetParam().failing, 0);
    Poll();
    Poll();
    const std::string padB = HomePad("Pad B", 1, false);
    EXPECT_EQ(Reports(), (Lines{Report(padB), Report(HomePad("Pad A", 0, true) + "," + padB),
                                Report(HomePad("Pad A", 0, false) + "," + padB)}));
}

INSTANTIATE_TEST_SUITE_P(Reads, UnreadPad, ::testing::ValuesIn(kUnreadCases), NamedCase());

TEST_F(SystemButtonTest, TheCallbackRunsInsideDispatchInOrderWithTheDeviceCallbacks) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    InitExtended();
    fake->Connect(a);
    fake->SetSystemButtons(a, GameInputSystemButtonGuide);  // heard after A's connection, so A is known by then
    Clear();
    Poll();
    EXPECT_EQ(Traffic(), (Lines{"callback(A, 0x00000001)", "A.GetDeviceInfo", "A.AddRef",
                                "HostLog(0, \"" + ConnectedLine(0, "Pad A", 0x0a) + "\")",
                                "systemButtonCallback(A, 0x00000001)"}));
    EXPECT_EQ(Reports(), Lines{Report(HomePad("Pad A", 0, true))});
}

TEST_F(SystemButtonTest, APadThatLeavesWithTheGuideDownComesBackWithItUp) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->Connect(a);
    InitExtended();
    fake->SetSystemButtons(a, GameInputSystemButtonGuide);
    Poll();
    fake->Disconnect(a, 0);
    Poll();
    fake->Connect(a);  // no callback says the guide came up: the new entry starts released
    Poll();
    EXPECT_EQ(Reports(), (Lines{Report(HomePad("Pad A", 0, true)), Report(""), Report(HomePad("Pad A", 0, false))}));
}

// An entry whose departure went unheard keeps its guide as last told; the
// stand-in tells what changed while the pad was away once it is back.
TEST_F(SystemButtonTest, AGuideReleasedWhileThePadWasAwayIsToldWhenItComesBack) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->Connect(a);
    InitExtended();
    fake->SetSystemButtons(a, GameInputSystemButtonGuide);
    Poll();
    fake->SetDeviceResult(a, FakeOperation::GetDeviceInfo, -1);
    fake->Disconnect(a, 0);  // unheard: the entry stays
    Poll();
    fake->SetSystemButtons(a, GameInputSystemButtonNone);
    fake->SetDeviceResult(a, FakeOperation::GetDeviceInfo, 0);
    fake->Connect(a);
    Clear();
    Poll();
    EXPECT_EQ(Traffic(), (Lines{"callback(A, 0x00000001)", "A.GetDeviceInfo", "systemButtonCallback(A, 0x00000000)"}));
    EXPECT_EQ(Reports(), Lines{Report(HomePad("Pad A", 0, false))});
}

TEST_F(SystemButtonTest, ANewInitForgetsAGuideButtonNoCallbackWillReleaseAnyMore) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->Connect(a);
    InitExtended();
    fake->SetSystemButtons(a, GameInputSystemButtonGuide);
    Poll();
    InitExtended(2.0);
    Poll();
    EXPECT_EQ(Reports(), (Lines{Report(HomePad("Pad A", 0, true)), Report(HomePad("Pad A", 0, false))}));
}

// The runtime lends the callback a device; only a gamepad's entry takes it.
TEST_F(SystemButtonTest, ACallbackForADeviceNoGamepadEntryHoldsChangesNothing) {
    const FakeDevice wheel = AddPad("W", 0x01, "Wheel");
    fake->SetSupportedInput(wheel, GameInputKindRacingWheel | GameInputKindController);
    fake->SetSupportedSystemButtons(wheel, GameInputSystemButtonGuide);
    const FakeDevice unknown = AddPad("U", 0x02, "Unread");
    fake->SetDeviceResult(unknown, FakeOperation::GetDeviceInfo, -1);  // never registered
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->Connect(wheel);
    fake->Connect(unknown);
    fake->Connect(a);
    InitExtended();
    Poll();
    const std::string before = Reports().back();
    Clear();
    fake->SetSystemButtons(wheel, GameInputSystemButtonGuide);
    fake->SetSystemButtons(unknown, GameInputSystemButtonGuide);
    Poll();
    EXPECT_EQ(Traffic(), (Lines{"systemButtonCallback(W, 0x00000001)", "systemButtonCallback(U, 0x00000001)"}));
    EXPECT_EQ(Reports(), Lines{before}) << "the wheel has no home button, the pad's stays up";
    EXPECT_EQ(host->LogLines(), Lines{});
}

}  // namespace
