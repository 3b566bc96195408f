// Page messages in (dispatch by id) and out (records, replies, events).
#include "gameinput/extension.h"
#include "gameinput/message_bridge.h"
#include "module_fixture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using BridgeTest = ModuleTest;

const std::string kInitializeCall = "GameInputInitialize({20efc1c7-5d9a-43ba-b26f-b807fa48609c})";

TEST_F(BridgeTest, IdsThatAreNotExactlyOursRunNothing) {
    const std::string ids[] = {
        "", "Init", "INIT", "ini", "init ", "init\n", "initx", " init",
        "poll-gamepad-stat", "poll-gamepad-states", "Poll-gamepad-state", "poll_gamepad_state",
        "gamepad-disconnected", "input-update",
    };
    Clear();
    for (const std::string& id : ids) {
        extension->HandlePageMessage(id.c_str(), 0, nullptr, 1.0);
    }
    EXPECT_EQ(host->Described(), Lines{});
    EXPECT_EQ(FakeCalls(*fake), Lines{});
}

TEST_F(BridgeTest, ParametersOfPollsAndOfOtherIdsAreNeverRead) {
    // Records whose texts point nowhere valid: reading any of them would crash.
    const auto* poison = reinterpret_cast<const char*>(std::uintptr_t{1});
    const MessageParam params[] = {
        {MessageParamType::String, 0, 0.0, poison},
        {MessageParamType::Number, 7, std::nan(""), poison},
        {static_cast<MessageParamType>(99), 0, 1.0, poison},
    };
    // Nor their array: one that is not there.
    const auto* nowhere = reinterpret_cast<const MessageParam*>(std::uintptr_t{8});
    Init(5.0);
    Clear();
    extension->HandlePageMessage("poll-gamepad-state", 3, params, 42.0);
    extension->HandlePageMessage("poll-gamepad-state", 0, nullptr, 42.0);
    extension->HandlePageMessage("poll-gamepad-state", 1, nowhere, 42.0);
    for (const char* other : {"Init", "gamepad-disconnected", "input-update", ""}) {
        extension->HandlePageMessage(other, 3, params, 42.0);
        extension->HandlePageMessage(other, 1, nowhere, 42.0);
    }
    EXPECT_EQ(host->Described(), (Lines{
                                     R"(SendPageMessage("input-update", 1, [data:String="{"gamepads":[]}"], -1))",
                                     R"(SendPageMessage("input-update", 1, [data:String="{"gamepads":[]}"], -1))",
                                     R"(SendPageMessage("input-update", 1, [data:String="{"gamepads":[]}"], -1))",
                                 }));
}

TEST_F(BridgeTest, TheReplyToInitCarriesTheRequestsAsyncIdBitForBit) {
    const std::uint64_t bits[] = {
        std::bit_cast<std::uint64_t>(1.0),
        std::bit_cast<std::uint64_t>(0.1),
        std::bit_cast<std::uint64_t>(-1.0),
        std::bit_cast<std::uint64_t>(-0.0),
        std::bit_cast<std::uint64_t>(123456789.5),
        std::bit_cast<std::uint64_t>(std::numeric_limits<double>::denorm_min()),
        std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity()),
        0x7ff8000000000abcull,  // a quiet NaN with a payload
        0xfff0000000000001ull,  // a negative signalling NaN
    };
    for (const std::uint64_t asyncIdBits : bits) {
        Clear();
        extension->HandlePageMessage("init", 0, nullptr, std::bit_cast<double>(asyncIdBits));
        const auto messages = host->calls.back();
        ASSERT_EQ(messages.kind, HostCall::SendPageMessage);
        EXPECT_EQ(Describe(messages), "SendPageMessage(\"\", 1, [isOk:Boolean=1], " + DescribeNumber(asyncIdBits) + ")");
        EXPECT_EQ(messages.asyncIdBits, asyncIdBits);
        EXPECT_FALSE(messages.textIsNull) << "a reply's id is an empty text, not null";
    }
}

TEST_F(BridgeTest, FailedInitIsAnsweredFalseWithANullTextRecord) {
    fake->SetResult(FakeOperation::GameInputInitialize, -1);
    Clear();
    Init(0.25);
    ASSERT_FALSE(host->calls.empty());
    const HostCall& reply = host->calls.back();
    EXPECT_EQ(Describe(reply), "SendPageMessage(\"\", 1, [isOk:Boolean=0], 0.25)");
    ASSERT_EQ(reply.params.size(), 1u);
    EXPECT_EQ(reply.params[0].type, 0);
    EXPECT_EQ(reply.params[0].padding, 0u);
    EXPECT_TRUE(reply.params[0].textIsNull);
    EXPECT_EQ(reply.params[0].numberBits, 0u);
}

// Each "init" asks anew for a report form and, with a third Boolean, for
// input while the process does not have the focus: GameInput's focus policy,
// set on the new GameInput object right after it is made and logged; every
// other form calls nothing, so the default holds.
TEST_F(BridgeTest, OnlyExactBooleanRecordsInInitAskForExtendedOrFrameReportsAndBackgroundInput) {
    const auto* poison = reinterpret_cast<const char*>(std::uintptr_t{1});
    const MessageParam booleanTrue{MessageParamType::Boolean, 0, 1.0, nullptr};
    const MessageParam booleanFalse{MessageParamType::Boolean, 0, 0.0, nullptr};
    const MessageParam numberOne{MessageParamType::Number, 0, 1.0, nullptr};
    enum Form { Plain, Extended, Frames };
    constexpr bool kBackground = true;
    const struct {
        const char* name;
        std::vector<MessageParam> params;
        bool passNull;
        Form form;
        bool background = false;
    } rows[] = {
        {"no parameter", {}, true, Plain},
        {"Boolean true", {booleanTrue}, false, Extended},
        {"Boolean false", {booleanFalse}, false, Plain},
        {"Boolean true, its text not read", {{MessageParamType::Boolean, 7, 1.0, poison}}, false, Extended},
        {"Number 1", {{MessageParamType::Number, 0, 1.0, nullptr}}, false, Plain},
        {"String \"true\"", {{MessageParamType::String, 0, 0.0, "true"}}, false, Plain},
        {"Boolean true again", {booleanTrue}, false, Extended},
        {"an unknown type holding 1", {{static_cast<MessageParamType>(3), 0, 1.0, nullptr}}, false, Plain},
        {"a Boolean that is neither 1 nor 0", {{MessageParamType::Boolean, 0, 2.0, nullptr}}, false, Plain},
        {"a Boolean holding NaN", {{MessageParamType::Boolean, 0, std::nan(""), nullptr}}, false, Plain},
        {"Boolean true, then true: frames", {booleanTrue, booleanTrue}, false, Frames},
        {"Boolean true, then false", {booleanTrue, booleanFalse}, false, Extended},
        {"Boolean false, then true", {booleanFalse, booleanTrue}, false, Plain},
        {"Boolean true, then a String", {booleanTrue, {MessageParamType::String, 0, 0.0, "x"}}, false, Plain},
        {"Boolean true, then Number 1", {booleanTrue, {MessageParamType::Number, 0, 1.0, nullptr}}, false, Plain},
        {"Boolean true, then a Boolean of 0.5", {booleanTrue, {MessageParamType::Boolean, 0, 0.5, nullptr}}, false,
         Plain},
        {"Boolean true three times: frames, background", {booleanTrue, booleanTrue, booleanTrue}, false, Frames,
         kBackground},
        {"true, false, true: extended, background", {booleanTrue, booleanFalse, booleanTrue}, false, Extended,
         kBackground},
        {"true, false, false", {booleanTrue, booleanFalse, booleanFalse}, false, Extended},
        {"true, true, false", {booleanTrue, booleanTrue, booleanFalse}, false, Frames},
        {"false, true, true", {booleanFalse, booleanTrue, booleanTrue}, false, Plain},
        {"true, Number 1, true", {booleanTrue, numberOne, booleanTrue}, false, Plain},
        {"true, true, Number 1", {booleanTrue, booleanTrue, numberOne}, false, Plain},
        {"true, false, a Boolean of 0.5", {booleanTrue, booleanFalse, {MessageParamType::Boolean, 0, 0.5, nullptr}},
         false, Plain},
        {"true, true, a String", {booleanTrue, booleanTrue, {MessageParamType::String, 0, 0.0, "true"}}, false, Plain},
        {"Boolean true four times", {booleanTrue, booleanTrue, booleanTrue, booleanTrue}, false, Plain},
        {"true, false, true again", {booleanTrue, booleanFalse, booleanTrue}, false, Extended, kBackground},
        {"Boolean true after it: the default again", {booleanTrue}, false, Extended},
        {"a count of one without records", {booleanTrue}, true, Plain},
        {"a count of two without records", {booleanTrue, booleanTrue}, true, Plain},
        {"a count of three without records", {booleanTrue, booleanTrue, booleanTrue}, true, Plain},
    };
    const FakeDevice pad = AddPad("A", 0x0a, "A");
    fake->SetUsbIds(pad, 0x057e, 0x2009);
    fake->Connect(pad);
    At(2);  // the pad's one reading is from its connection, at 0
    const std::string extended = RestingPad("A", 0, ExtendedGamepadMembers(0x057e, 0x2009));
    // One extension through all rows: each "init" chooses anew, on a GameInput object of its own.
    int objects = 0;
    for (const auto& row : rows) {
        Clear();
        extension->HandlePageMessage("init", row.params.size(), row.passNull ? nullptr : row.params.data(), 3.0);
        const std::string object = "gameInput" + std::to_string(++objects);
        const Lines calls = FakeCalls(*fake);
        const auto made = std::find(calls.begin(), calls.end(), kInitializeCall);
        ASSERT_TRUE(made != calls.end() && made + 1 != calls.end()) << row.name;
        EXPECT_EQ(made[1], row.background ? object + ".SetFocusPolicy(0x00000040)" : object + ".CreateDispatcher")
            << row.name;
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& call) { return call.find("SetFocusPolicy") != std::string::npos; }),
                  row.background ? 1 : 0)
            << row.name;
        // Logged once, first: before the devices the registration finds.
        const Lines logged = host->Described();
        const std::string enabled = "HostLog(0, \"[GameInput] Background input enabled\")";
        EXPECT_EQ(std::count(logged.begin(), logged.end(), enabled), row.background ? 1 : 0) << row.name;
        if (row.background) {
            EXPECT_EQ(logged.front(), enabled) << row.name;
        }
        Poll();
        EXPECT_EQ(host->Messages().front(), "SendPageMessage(\"\", 1, [isOk:Boolean=1], 3)") << row.name;
        const std::string expected = row.form == Plain      ? Report(RestingPad("A", 0))
                                     : row.form == Extended ? Report(extended)
                                                            : FrameReport(WithFrames(extended, "[]", false, 0), 2000);
        EXPECT_EQ(Reports(), Lines{expected}) << row.name;
    }
}

// Sending through the extension's own operations, as a handler does.
class SendTest : public ::testing::Test {
protected:
    RecordingHost host;
    WrapperExtension extension{&host};
};

TEST_F(SendTest, RecordsComeInAscendingByteOrderAndARepeatedNameKeepsItsFirstValue) {
    extension.SendEvent("event", ParamMap{
                                     {"b", MessageValue::Number(2.5)},
                                     {"a", MessageValue::String("first")},
                                     {"Z", MessageValue::Boolean(true)},
                                     {"a", MessageValue::String("second")},
                                     {"\xc3\xa9", MessageValue::Boolean(false)},
                                     {"ab", MessageValue::Number(-0.0)},
                                 });
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(Describe(host.calls[0]),
              "SendPageMessage(\"event\", 5, [Z:Boolean=1, a:String=\"first\", ab:Number=-0, b:Number=2.5, "
              "\xc3\xa9:Boolean=0], -1)");
    for (const RecordedParam& param : host.calls[0].params) {
        EXPECT_EQ(param.padding, 0u) << param.name;
        if (param.type == 2) {
            EXPECT_EQ(param.numberBits, 0u) << param.name;
        } else {
            EXPECT_TRUE(param.textIsNull) << param.name;
        }
    }
}

TEST_F(SendTest, AnEmptyMapIsSentWithCountZeroAndNoArray) {
    extension.SendEvent("nothing", ParamMap{});
    extension.SendReply(ParamMap{}, 9.0);
    EXPECT_EQ(host.Described(), (Lines{"SendPageMessage(\"nothing\", 0, null, -1)", "SendPageMessage(\"\", 0, null, 9)"}));
}

TEST_F(SendTest, AStringEventCarriesItsTextAndNumberZero) {
    extension.SendEvent("input-update", ParamMap{{"data", MessageValue::String("{\"gamepads\":[]}")}});
    ASSERT_EQ(host.calls.size(), 1u);
    const RecordedParam& param = host.calls[0].params.at(0);
    EXPECT_EQ(param.name, "data");
    EXPECT_EQ(param.type, 2);
    EXPECT_EQ(param.numberBits, 0u);
    EXPECT_EQ(param.text, "{\"gamepads\":[]}");
    EXPECT_EQ(host.calls[0].asyncIdBits, std::bit_cast<std::uint64_t>(-1.0));
}

TEST(BuildParamArrayTest, RecordsPointIntoTheMapsNamesAndTexts) {
    const ParamMap params{{"s", MessageValue::String("text")}, {"n", MessageValue::Number(3.0)}};
    const std::vector<NamedMessageParam> records = BuildParamArray(params);
    ASSERT_EQ(records.size(), 2u);
    std::size_t at = 0;
    for (const auto& [name, value] : params) {
        EXPECT_EQ(records[at].name, name.c_str()) << "no copy of the name";
        EXPECT_EQ(records[at].text, value.type == MessageParamType::String ? value.text.c_str() : nullptr);
        ++at;
    }
    EXPECT_EQ(records[0].number, 3.0);
}

}  // namespace
