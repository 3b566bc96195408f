// "init" starts GameInput; Shutdown stops it; the registry lives through both.
#include "case_names.h"
#include "module_fixture.h"

namespace {

using InputServiceTest = ModuleTest;

const std::string kInitialize = "GameInputInitialize({20efc1c7-5d9a-43ba-b26f-b807fa48609c})";
const std::string kRegister = "gameInput1.RegisterDeviceCallback(null, 0x00040000, 0x00000001, 2, context, callback)";

std::string ConnectedLog(int index, const char* name, std::uint8_t fill) {
    return "HostLog(0, \"" + ConnectedLine(index, name, fill) + "\")";
}

TEST_F(InputServiceTest, InitEnumeratesConnectedGamepadsThenRepliesTrue) {
    fake->Connect(AddPad("A", 0x0a, "Pad A"));
    fake->Connect(AddPad("B", 0x0b, "Pad B"));
    Clear();
    Init(-1.0);
    EXPECT_EQ(host->Described(), (Lines{
                                     ConnectedLog(0, "Pad A", 0x0a),
                                     ConnectedLog(1, "Pad B", 0x0b),
                                     "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                                     "SendPageMessage(\"\", 1, [isOk:Boolean=1], -1)",
                                 }));
    EXPECT_EQ(FakeCalls(*fake), (Lines{
                                    kInitialize,
                                    "gameInput1.CreateDispatcher",
                                    kRegister,
                                    "callback(A, 0x00000001)",
                                    "A.GetDeviceInfo",
                                    "A.AddRef",
                                    "callback(B, 0x00000001)",
                                    "B.GetDeviceInfo",
                                    "B.AddRef",
                                }));
    EXPECT_EQ(Held(), "A=1 B=1 gameInput1=1 dispatcher1=1");
}

TEST_F(InputServiceTest, ASecondInitTakesTheFirstDownAndKeepsTheRegistry) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->Connect(a);
    fake->Connect(AddPad("B", 0x0b, "Pad B"));
    Init();
    fake->Disconnect(a, 0);
    fake->Connect(a);  // A's index 0 must survive too: the old callback never hears of this
    Clear();
    Init(2.0);
    EXPECT_EQ(host->Described(), (Lines{
                                     "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                                     "SendPageMessage(\"\", 1, [isOk:Boolean=1], 2)",
                                 }));
    EXPECT_EQ(FakeCalls(*fake), (Lines{
                                    "gameInput1.UnregisterCallback(1)",
                                    "dispatcher1.Release",
                                    "gameInput1.Release",
                                    kInitialize,
                                    "gameInput2.CreateDispatcher",
                                    "gameInput2.RegisterDeviceCallback(null, 0x00040000, 0x00000001, 2, context, callback)",
                                    "callback(B, 0x00000001)",
                                    "B.GetDeviceInfo",
                                    "callback(A, 0x00000001)",
                                    "A.GetDeviceInfo",
                                }));
    EXPECT_EQ(Held(), "A=1 B=1 gameInput2=1 dispatcher2=1");
    Poll();
    EXPECT_EQ(Reports(), Lines{Report(RestingPad("Pad A", 0) + "," + RestingPad("Pad B", 1))});
}

TEST_F(InputServiceTest, ShutdownReleasesGameInputButNotTheRegistryAndInitStartsAgain) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->Connect(a);
    Init();
    Clear();
    extension->Shutdown();
    EXPECT_EQ(host->Described(), Lines{}) << "Shutdown logs and sends nothing";
    EXPECT_EQ(FakeCalls(*fake), (Lines{"gameInput1.UnregisterCallback(1)", "dispatcher1.Release", "gameInput1.Release"}));
    EXPECT_EQ(Held(), "A=1");

    // Leaving while nobody listens: the entry stays until the next "init"
    // finds the pad gone (test_device_registry.cpp).
    fake->Disconnect(a, 0);
    Clear();
    extension->Shutdown();
    EXPECT_EQ(FakeCalls(*fake), Lines{}) << "a second Shutdown makes no call";
    EXPECT_EQ(Held(), "A=1");

    Init(7.0);
    EXPECT_EQ(host->Described(), (Lines{
                                     "HostLog(0, \"" + DisconnectedLine(0, "Pad A", 0x0a) + "\")",
                                     "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                                     "SendPageMessage(\"\", 1, [isOk:Boolean=1], 7)",
                                 }));
    EXPECT_EQ(Held(), "gameInput2=1 dispatcher2=1");
}

struct FailingStep {
    const char* name;
    FakeOperation failing;
    GameInputResult code;
    const char* line;
    Lines calls;
    const char* held;
    Lines shutdownCalls;
};
void PrintTo(const FailingStep& c, std::ostream* out) { *out << c.name; }

const FailingStep kFailingSteps[] = {
    {"GameInputInitialize", FakeOperation::GameInputInitialize, static_cast<GameInputResult>(0x80004002),
     "Failed to initialize GameInput (-2147467262)", {kInitialize}, "", {}},
    {"CreateDispatcher", FakeOperation::CreateDispatcher, static_cast<GameInputResult>(0x80000000),
     "Failed to create dispatcher (-2147483648)", {kInitialize, "gameInput1.CreateDispatcher"}, "gameInput1=1",
     {"gameInput1.UnregisterCallback(0)", "gameInput1.Release"}},
    {"RegisterDeviceCallback", FakeOperation::RegisterDeviceCallback, -1, "Failed to register device callback (-1)",
     {kInitialize, "gameInput1.CreateDispatcher", kRegister}, "gameInput1=1 dispatcher1=1",
     {"gameInput1.UnregisterCallback(0)", "dispatcher1.Release", "gameInput1.Release"}},
};

class FailingInit : public ModuleTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(FailingInit, EachFailingStepIsLoggedAnsweredFalseAndLeavesWhatItHad) {
    const FailingStep& c = GetParam();
    fake->Connect(AddPad("A", 0x0a, "A"));
    fake->SetResult(c.failing, c.code);
    Clear();
    Init(4.5);
    EXPECT_EQ(host->Described(), (Lines{
                                     std::string("HostLog(2, \"[GameInput] ") + c.line + "\")",
                                     "SendPageMessage(\"\", 1, [isOk:Boolean=0], 4.5)",
                                 }));
    EXPECT_EQ(FakeCalls(*fake), c.calls);
    EXPECT_EQ(Held(), c.held);

    Clear();
    extension->Shutdown();
    EXPECT_EQ(FakeCalls(*fake), c.shutdownCalls);
    EXPECT_EQ(Held(), "");
}

INSTANTIATE_TEST_SUITE_P(Steps, FailingInit, ::testing::ValuesIn(kFailingSteps), NamedCase());

TEST_F(InputServiceTest, AFailedInitIsFollowedByAWorkingOne) {
    fake->Connect(AddPad("A", 0x0a, "A"));
    fake->SetResult(FakeOperation::RegisterDeviceCallback, -1);
    Init();
    fake->SetResult(FakeOperation::RegisterDeviceCallback, 0);
    Clear();
    Init(8.0);
    EXPECT_EQ(host->Described(), (Lines{
                                     ConnectedLog(0, "A", 0x0a),
                                     "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                                     "SendPageMessage(\"\", 1, [isOk:Boolean=1], 8)",
                                 }));
    EXPECT_EQ(FakeCalls(*fake).front(), "gameInput1.UnregisterCallback(0)") << "the failed start is taken down first";
    EXPECT_EQ(Held(), "A=1 gameInput2=1 dispatcher2=1");
}

}  // namespace
