// Each poll: dispatch, read every gamepad once, send one report.
#include "module_fixture.h"

namespace {

class PollTest : public ModuleTest {
protected:
    static GameInputGamepadState WorkedExampleState() {
        GameInputGamepadState state{};
        state.buttons = GameInputGamepadA;
        state.leftTrigger = 0.75f;
        state.leftThumbstickX = 0.5f;
        state.leftThumbstickY = 0.25f;
        return state;
    }
    static std::string Report(const std::string& pads) { return "{\"gamepads\":[" + pads + "]}"; }
    static std::string RestingPad(const std::string& id, int index) {
        std::string text = R"({"axes":[0.0,-0.0,0.0,-0.0],"buttons":[)";
        for (int i = 0; i < 16; ++i) text += std::string(i ? "," : "") + R"({"pressed":false,"value":0.0})";
        return text + "],\"id\":\"" + id + "\",\"index\":" + std::to_string(index) + ",\"vibrationEffects\":[]}";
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

TEST_F(PollTest, EachPollDispatchesThenReadsEveryGamepadOnceAndReleasesTheReading) {
    fake->Connect(AddPad("A", 0x0a, "A"));
    fake->Connect(AddPad("B", 0x0b, "B"));
    Init();
    Clear();
    Poll();
    Poll();
    const Lines onePoll = {
        "dispatcher1.Dispatch(1000)",
        "gameInput1.GetCurrentReading(0x00040000, A)", "reading%.GetGamepadState", "reading%.Release",
        "gameInput1.GetCurrentReading(0x00040000, B)", "reading%.GetGamepadState", "reading%.Release",
    };
    Lines expected;
    int reading = 0;
    for (int poll = 0; poll < 2; ++poll) {
        for (std::string call : onePoll) {
            if (call.find('%') != std::string::npos) {
                if (call.find("GetGamepadState") != std::string::npos) ++reading;
                call.replace(call.find('%'), 1, std::to_string(reading));
            }
            expected.push_back(call);
        }
    }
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
    for (const std::string& message : host->Messages()) {
        EXPECT_EQ(message.find("gamepad-disconnected"), std::string::npos) << message;
    }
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
    const auto pollAlone = [&] {
        Clear();
        Poll();
        EXPECT_EQ(FakeCalls(*fake), Lines{});
        EXPECT_EQ(host->Described(),
                  Lines{R"(SendPageMessage("input-update", 1, [data:String="{"gamepads":[]}"], -1))"});
    };
    fake->Connect(AddPad("A", 0x0a, "A"));
    pollAlone();  // before any "init"
    fake->SetResult(FakeOperation::GameInputInitialize, -1);
    Init();
    pollAlone();  // after a failed "init"
    fake->SetResult(FakeOperation::GameInputInitialize, 0);
    Init();
    extension->Shutdown();
    pollAlone();  // after Shutdown, with A still registered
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
