// Each poll: dispatch, read every gamepad once, send one report.
#include "module_fixture.h"

namespace {

class PollTest : public ModuleTest {
protected:
    // A poll that calls nothing of GameInput and reports no gamepads.
    ::testing::AssertionResult PollsAlone() {
        Clear();
        Poll();
        const Lines expected = {R"(SendPageMessage("input-update", 1, [data:String="{"gamepads":[]}"], -1))"};
        if (!FakeCalls(*fake).empty()) {
            return ::testing::AssertionFailure() << "GameInput was called: "
                                                 << ::testing::PrintToString(FakeCalls(*fake));
        }
        if (host->Described() != expected) {
            return ::testing::AssertionFailure() << "the host got " << ::testing::PrintToString(host->Described());
        }
        return ::testing::AssertionSuccess();
    }
    static GameInputGamepadState WorkedExampleState() {
        GameInputGamepadState state{};
        state.buttons = GameInputGamepadA;
        state.leftTrigger = 0.75f;
        state.leftThumbstickX = 0.5f;
        state.leftThumbstickY = 0.25f;
        return state;
    }
};

TEST_F(PollTest, TheWorkedExampleArrivesByteForByte) {
    AddPad("Z", 0x0f, "Zero");  // takes index 0, then leaves, so Pad gets index 1
    const FakeDevice zero = 0;
    const FakeDevice pad = AddPad("P", 0x01, "Pad");
    fake->Connect(zero);
    fake->Connect(pad);
    fake->SetState(pad, WorkedExampleState());
    Init();
    fake->Disconnect(zero, 0);
    Clear();
    Poll();
    ASSERT_EQ(host->calls.size(), 2u);  // the disconnection line, then the report
    EXPECT_EQ(host->calls[1].params.at(0).text,
              R"({"gamepads":[{"axes":[0.5,-0.25,0.0,-0.0],"buttons":[{"pressed":true,"value":1.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":true,"value":0.75},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0}],"id":"Pad","index":1,"vibrationEffects":[]}]})");
    EXPECT_EQ(host->calls[1].text, "input-update");
    EXPECT_EQ(host->calls[1].asyncId(), -1.0);
}

TEST_F(PollTest, TheWorkedExampleInExtendedFormAddsTheHomeButtonTheKindTheLabelsAndTheUsbIdsOnly) {
    const FakeDevice pad = AddPad("P", 0x01, "Pad");
    fake->SetUsbIds(pad, 0x045e, 0x0b12);
    fake->Connect(pad);
    fake->SetState(pad, WorkedExampleState());
    InitExtended();
    Clear();
    Poll();
    EXPECT_EQ(Reports(),
              Lines{R"({"gamepads":[{"axes":[0.5,-0.25,0.0,-0.0],"buttons":[{"pressed":true,"value":1.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":true,"value":0.75},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0}],"id":"Pad","index":0,"kind":"gamepad","labels":["A","B","X","Y","LB","RB","","","View","Menu","LS","RS","Up","Down","Left","Right",""],"mapping":"standard","productId":2834,"vendorId":1118,"vibrationEffects":["dual-rumble","trigger-rumble"]}]})"});
}

TEST_F(PollTest, TheFormLastsUntilTheNextInitAndPollParametersDoNotChangeIt) {
    const FakeDevice pad = AddPad("A", 0x0a, "A");
    fake->SetUsbIds(pad, 0x054c, 0x0ce6);
    fake->Connect(pad);
    const MessageParam booleanTrue{MessageParamType::Boolean, 0, 1.0, nullptr};
    const std::string plain = Report(RestingPad("A", 0));
    const std::string extended = Report(RestingPad("A", 0, ExtendedGamepadMembers(0x054c, 0x0ce6)));
    Init();
    Poll();
    extension->HandlePageMessage("poll-gamepad-state", 1, &booleanTrue, -1.0);
    InitExtended();
    Poll();
    Poll();
    extension->HandlePageMessage("poll-gamepad-state", 0, nullptr, -1.0);
    Init();
    Poll();
    InitExtended();
    Poll();
    EXPECT_EQ(Reports(), (Lines{plain, plain, extended, extended, extended, plain, extended}));
}

TEST_F(PollTest, UsbIdsAreTheOnesTheGamepadHadWhenItConnected) {
    const FakeDevice a = AddPad("A", 0x0a, "A");
    const FakeDevice b = AddPad("B", 0x0b, "B");  // keeps the stand-in's ids
    fake->SetUsbIds(a, 0x054c, 0x0ce6);
    fake->Connect(a);
    fake->Connect(b);
    InitExtended();
    Poll();
    fake->SetUsbIds(a, 0x057e, 0x2009);  // as the name, read once at connection
    Poll();
    fake->Disconnect(a, 0);
    Poll();
    fake->Connect(a);
    Poll();
    const std::string b1 = RestingPad("B", 1, ExtendedGamepadMembers(kFakeVendorId, kFakeProductId));
    EXPECT_EQ(Reports(), (Lines{
                             Report(RestingPad("A", 0, ExtendedGamepadMembers(0x054c, 0x0ce6)) + "," + b1),
                             Report(RestingPad("A", 0, ExtendedGamepadMembers(0x054c, 0x0ce6)) + "," + b1),
                             Report(b1),
                             Report(b1 + "," + RestingPad("A", 0, ExtendedGamepadMembers(0x057e, 0x2009))),
                         }));
    EXPECT_EQ(ExtendedGamepadMembers(kFakeVendorId, kFakeProductId), ExtendedGamepadMembers(1118, 2834)) << "the stand-in's own ids";
}

TEST_F(PollTest, EachPollDispatchesThenReadsEveryGamepadOnceAndReleasesTheReading) {
    fake->Connect(AddPad("A", 0x0a, "A"));
    fake->Connect(AddPad("B", 0x0b, "B"));
    Init();
    Clear();
    Poll();
    Poll();
    // Each pad's one reading since it connected (reading1 A's, reading2
    // B's), while its state stays the same.
    const Lines onePoll = {
        "dispatcher1.Dispatch(1000)",
        "gameInput1.GetCurrentReading(0x00040000, A)", "reading1.GetGamepadState", "reading1.Release",
        "gameInput1.GetCurrentReading(0x00040000, B)", "reading2.GetGamepadState", "reading2.Release",
    };
    Lines expected = onePoll;
    expected.insert(expected.end(), onePoll.begin(), onePoll.end());
    EXPECT_EQ(FakeCalls(*fake), expected);
    EXPECT_EQ(Held(), "A=1 B=1 gameInput1=1 dispatcher1=1") << "no reading kept";
    EXPECT_EQ(Reports(), (Lines{Report(RestingPad("A", 0) + "," + RestingPad("B", 1)),
                                Report(RestingPad("A", 0) + "," + RestingPad("B", 1))}));
}

TEST_F(PollTest, GamepadsThatCannotBeReadAreLeftOutAndLoggedAtEveryPoll) {
    const FakeDevice noReading = AddPad("A", 0x0a, "Pad \xc3\xa9");
    const FakeDevice noState = AddPad("B", 0x0b, "Pad B");
    fake->Connect(noReading);
    fake->Connect(noState);
    fake->Connect(AddPad("C", 0x0c, "Pad C"));
    fake->SetDeviceResult(noReading, FakeOperation::GetCurrentReading, static_cast<GameInputResult>(0x838A0001));
    fake->SetDeviceResult(noState, FakeOperation::GetGamepadState, -1);
    Init();
    Clear();
    Poll();
    Poll();
    const Lines onePoll = {
        "HostLog(2, \"[GameInput] GetCurrentReading() failed for device 'Pad \xc3\xa9' (-2088108031)\")",
        "HostLog(2, \"[GameInput] GetGamepadState() not available for device 'Pad B'\")",
    };
    ASSERT_EQ(host->calls.size(), 6u);
    for (int poll = 0; poll < 2; ++poll) {
        EXPECT_EQ(Describe(host->calls[poll * 3 + 0]), onePoll[0]);
        EXPECT_EQ(Describe(host->calls[poll * 3 + 1]), onePoll[1]);
        EXPECT_EQ(host->calls[poll * 3 + 2].params.at(0).text, Report(RestingPad("Pad C", 2)));
    }
    EXPECT_EQ(Held(), "A=1 B=1 C=1 gameInput1=1 dispatcher1=1") << "the readings without state are released too";

    // Neither failure marked its gamepad as reported: leaving is not announced.
    Clear();
    fake->Disconnect(noReading, 0);
    fake->Disconnect(noState, 0);
    Poll();
    EXPECT_EQ(host->Messages(), Lines{"SendPageMessage(\"input-update\", 1, [data:String=\"" +
                                      Report(RestingPad("Pad C", 2)) + "\"], -1)"});
}

TEST_F(PollTest, ReportsFollowRegistryOrderNotIndexOrder) {
    const FakeDevice a = AddPad("A", 0x0a, "A");
    fake->Connect(a);
    fake->Connect(AddPad("B", 0x0b, "B"));
    Init();
    fake->Disconnect(a, 0);
    fake->Connect(AddPad("C", 0x0c, "C"));
    Clear();
    Poll();
    EXPECT_EQ(Reports(), Lines{Report(RestingPad("B", 1) + "," + RestingPad("C", 0))});
}

TEST_F(PollTest, ChangesDeliveredByThePollsDispatchShowInThatSamePoll) {
    const FakeDevice a = AddPad("A", 0x0a, "A");
    fake->Connect(a);
    Init();
    Poll();
    fake->Disconnect(a, 0);
    fake->Connect(AddPad("B", 0x0b, "B"));
    Clear();
    Poll();
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], Report(RestingPad("B", 0)));
    ASSERT_EQ(host->Messages().size(), 2u);
    EXPECT_EQ(host->Messages()[0], "SendPageMessage(\"gamepad-disconnected\", 1, [index:Number=0], -1)");
}

TEST_F(PollTest, APollWithoutRunningInputCallsNothingAndReportsNoGamepads) {
    fake->Connect(AddPad("A", 0x0a, "A"));
    EXPECT_TRUE(PollsAlone()) << "before any \"init\"";
    fake->SetResult(FakeOperation::GameInputInitialize, -1);
    Init();
    EXPECT_TRUE(PollsAlone()) << "after a failed \"init\"";
    fake->SetResult(FakeOperation::GameInputInitialize, 0);
    Init();
    extension->Shutdown();
    EXPECT_TRUE(PollsAlone()) << "after Shutdown, with A still registered";
}

TEST_F(PollTest, APollWithAGameInputObjectButNoDispatcherCallsNothing) {
    fake->SetResult(FakeOperation::CreateDispatcher, -1);
    Init();
    Clear();
    Poll();
    EXPECT_EQ(FakeCalls(*fake), Lines{});
    EXPECT_EQ(Reports(), Lines{Report("")});
}

TEST_F(PollTest, ANameThatIsNotUtf8IsReplacedInTheReportOnly) {
    fake->Connect(AddPad("A", 0x0a, "bad\xff name"));
    fake->Connect(AddPad("B", 0x0b, "B"));
    Init();
    Clear();
    Poll();
    Poll();
    EXPECT_EQ(Reports(), (Lines{Report(RestingPad("bad\xef\xbf\xbd name", 0) + "," + RestingPad("B", 1)),
                                Report(RestingPad("bad\xef\xbf\xbd name", 0) + "," + RestingPad("B", 1))}));
    Clear();
    fake->SetDeviceResult(0, FakeOperation::GetGamepadState, -1);
    Poll();
    EXPECT_EQ(host->LogLines(), Lines{"[GameInput] GetGamepadState() not available for device 'bad\xff name'"});
}

}  // namespace
