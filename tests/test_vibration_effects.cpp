// "play-effect" and "reset-effects": rumble set and stopped at host calls on
// the driven clock, one reply per request, zeros before any reference goes.
#include "case_names.h"
#include "module_fixture.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <sstream>

namespace {

constexpr double kAsync = 7.0;
const std::string kRumbleA = "A.SetRumbleState(1, 0.5, 0, 0)";
const std::string kStillA = "A.SetRumbleState(0, 0, 0, 0)";

std::string Reply(const char* result, double asyncId = kAsync) {
    const bool ok = std::string(result) != "invalid-parameter";
    return std::string("SendPageMessage(\"\", 2, [isOk:Boolean=") + (ok ? "1" : "0") + ", result:String=\"" +
           result + "\"], " + DescribeNumber(std::bit_cast<std::uint64_t>(asyncId)) + ")";
}

constexpr std::uint32_t kAllMotors = GameInputRumbleLowFrequency | GameInputRumbleHighFrequency |
                                   GameInputRumbleLeftTrigger | GameInputRumbleRightTrigger;

// Pads A and B (all four motors) connected and input started at 1000 ms.
class VibrationTest : public ModuleTest {
protected:
    void SetUp() override { StartWith(kAllMotors); }
    // As SetUp, with A's motors those given.
    void StartWith(std::uint32_t motorsOfA) {
        ModuleTest::SetUp();
        a = AddPad("A", 0x0a, "Pad A");
        b = AddPad("B", 0x0b, "Pad B");
        fake->SetRumbleMotors(a, motorsOfA);
        fake->Connect(a);
        fake->Connect(b);
        At(1000);
        Init();
        Clear();
    }
    void Play(const Params& params, double asyncId = kAsync) { Send("play-effect", params, asyncId); }
    void Reset(double index, double asyncId) { Send("reset-effects", {NumberParam(index)}, asyncId); }
    void PollAt(double milliseconds) {
        At(milliseconds);
        Poll();
    }
    // A 1000 ms dual-rumble on A, strong 1 and weak 0.5, from 1000 ms.
    void Rumble() {
        Play({NumberParam(0), StringParam("dual-rumble"), NumberParam(1000), NumberParam(0), NumberParam(1),
              NumberParam(0.5)});
    }

    static std::string Milliseconds(double at) {
        std::ostringstream text;
        text.precision(10);
        text << at;
        return text.str();
    }
    // The traffic since the last call of this, each line tagged with the call it came at.
    Lines Tagged(const std::string& call) {
        Lines tagged;
        const Lines all = Traffic();
        for (; tagSeen < all.size(); ++tagSeen) tagged.push_back(call + ": " + all[tagSeen]);
        return tagged;
    }
    void Clear() {
        ModuleTest::Clear();
        tagSeen = 0;
    }

    FakeDevice a = 0;
    FakeDevice b = 0;
    std::size_t tagSeen = 0;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();
// A record of a type the module does not know, whose text crashes whoever reads it.
const MessageParam kUnknownType{static_cast<MessageParamType>(99), 0, 2.0,
                                reinterpret_cast<const char*>(std::uintptr_t{1})};

struct TimingCase {
    const char* name;
    Params params;  // after the index 0
    std::vector<double> pollsAt;
    Lines traffic;
};
void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.name; }

const TimingCase kTimingCases[] = {
    {"a dual-rumble drives the low and high motors only",
     {StringParam("dual-rumble"), NumberParam(100), NumberParam(0), NumberParam(1), NumberParam(0.5),
      NumberParam(0.75), NumberParam(1)},
     {1050, 1099.999, 1100, 1150},
     {"play: " + kRumbleA, "1100: " + kStillA, "1100: " + Reply("complete")}},
    {"a trigger-rumble drives all four",
     {StringParam("trigger-rumble"), NumberParam(100), NumberParam(0), NumberParam(0.5), NumberParam(0.25),
      NumberParam(0.75), NumberParam(1)},
     {1100},
     {"play: A.SetRumbleState(0.5, 0.25, 0.75, 1)", "1100: " + kStillA, "1100: " + Reply("complete")}},
    {"a ninth parameter is not read",
     {StringParam("trigger-rumble"), NumberParam(100), NumberParam(0), NumberParam(0.5), NumberParam(0.25),
      NumberParam(0.75), NumberParam(1), StringParam("dual-rumble")},
     {1100},
     {"play: A.SetRumbleState(0.5, 0.25, 0.75, 1)", "1100: A.SetRumbleState(0, 0, 0, 0)",
      std::string("1100: ") + Reply("complete")}},
    {"nor are a ninth to a twelfth of any type",
     {StringParam("trigger-rumble"), NumberParam(100), NumberParam(0), NumberParam(0.5), NumberParam(0.25),
      NumberParam(0.75), NumberParam(1), NumberParam(kNaN), BooleanParam(true), NumberParam(2), kUnknownType},
     {1100},
     {"play: A.SetRumbleState(0.5, 0.25, 0.75, 1)", "1100: A.SetRumbleState(0, 0, 0, 0)",
      std::string("1100: ") + Reply("complete")}},
    {"a start delay waits, and the duration counts from the call that started it",
     {StringParam("dual-rumble"), NumberParam(100), NumberParam(50), NumberParam(1), NumberParam(0.5)},
     {1049, 1060, 1159, 1160},
     {"1060: " + kRumbleA, "1160: " + kStillA, "1160: " + Reply("complete")}},
    {"a duration of 0 completes at once without rumble",
     {StringParam("dual-rumble"), NumberParam(0), NumberParam(100), NumberParam(1), NumberParam(1)},
     {1200},
     {"play: " + Reply("complete")}},
    {"parameters left off count as 0", {StringParam("trigger-rumble")}, {1001}, {"play: " + Reply("complete")}},
    {"a negative duration is clamped to 0",
     {StringParam("dual-rumble"), NumberParam(-5), NumberParam(0), NumberParam(1)},
     {1001},
     {"play: " + Reply("complete")}},
    {"a duration beyond 5 s is clamped to 5 s, a negative delay to 0",
     {StringParam("dual-rumble"), NumberParam(9000), NumberParam(-100), NumberParam(1), NumberParam(0.5)},
     {5999.999, 6000},
     {"play: " + kRumbleA, "6000: " + kStillA, "6000: " + Reply("complete")}},
    {"a delay beyond 5 s is clamped to 5 s",
     {StringParam("dual-rumble"), NumberParam(10), NumberParam(1e300), NumberParam(1), NumberParam(0.5)},
     {5999.999, 6000, 6010},
     {"6000: " + kRumbleA, "6010: " + kStillA, "6010: " + Reply("complete")}},
    {"a duration of less than a microsecond still ends at a later call only",
     {StringParam("dual-rumble"), NumberParam(0.0001), NumberParam(0), NumberParam(1), NumberParam(0.5)},
     {1000, 1000.001},
     {"play: " + kRumbleA, "1000.001: " + kStillA, "1000.001: " + Reply("complete")}},
    {"magnitudes 0 and 1 and -0 are in range",
     {StringParam("trigger-rumble"), NumberParam(10), NumberParam(0), NumberParam(0), NumberParam(1),
      NumberParam(-0.0), NumberParam(1)},
     {1010},
     {"play: A.SetRumbleState(0, 1, -0, 1)", "1010: " + kStillA, "1010: " + Reply("complete")}},
};

class EffectTiming : public VibrationTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(EffectTiming, EffectsRumbleFromTheirStartAndStopAtTheFirstCallAtOrAfterTheirEnd) {
    const TimingCase& c = GetParam();
    Params params = {NumberParam(0)};
    params.insert(params.end(), c.params.begin(), c.params.end());
    Play(params);
    Lines traffic = Tagged("play");
    for (const double at : c.pollsAt) {
        PollAt(at);
        const Lines more = Tagged(Milliseconds(at));
        traffic.insert(traffic.end(), more.begin(), more.end());
    }
    EXPECT_EQ(traffic, c.traffic);
}

INSTANTIATE_TEST_SUITE_P(Requests, EffectTiming, ::testing::ValuesIn(kTimingCases), NamedCase());

class EffectEnding;

struct EndingCase {
    const char* name;
    bool waiting;  // the effect still waits for its start delay
    void (*cause)(EffectEnding&);
    Lines traffic;
    std::uint32_t motorsOfA = kAllMotors;
    Lines later = {};  // the polls' at 3000 and 9000 ms, once the effect in play is over
};
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

// A 1000 ms dual-rumble plays on A (or waits 500 ms to start) when the cause comes at 1200 ms.
class EffectEnding : public VibrationTest, public ::testing::WithParamInterface<EndingCase> {
public:
    static const std::vector<EndingCase>& Cases();

protected:
    void SetUp() override { StartWith(GetParam().motorsOfA); }
};

const std::vector<EndingCase>& EffectEnding::Cases() {
    const std::string register2 = "gameInput2.RegisterDeviceCallback(null, 0x00040000, 0x00000001, 2, context, callback)";
    const std::string disconnected =
        "HostLog(0, \"[GameInput] Device index 0 disconnected: 'Pad A' (" + IdText(0x0a) + ")\")";
    const Lines newerEnds = {kStillA, Reply("complete", 8)};
    static const std::vector<EndingCase> cases = {
        {"a newer play-effect for the pad", false,
         [](EffectEnding& t) {
             t.Play({NumberParam(0), StringParam("trigger-rumble"), NumberParam(10), NumberParam(0), NumberParam(0.25),
                     NumberParam(0), NumberParam(1)},
                    8);
         },
         {kStillA, Reply("preempted"), "A.SetRumbleState(0.25, 0, 1, 0)"}, kAllMotors, newerEnds},
        {"a newer play-effect, while the pad waits to start", true,
         [](EffectEnding& t) {
             t.Play({NumberParam(0), StringParam("dual-rumble"), NumberParam(10), NumberParam(0), NumberParam(0.25)},
                    8);
         },
         {Reply("preempted"), "A.SetRumbleState(0.25, 0, 0, 0)"}, kAllMotors, newerEnds},
        {"reset-effects for the pad", false, [](EffectEnding& t) { t.Reset(0, 8); },
         {kStillA, Reply("preempted"), Reply("complete", 8)}},
        {"reset-effects, while the pad waits to start", true, [](EffectEnding& t) { t.Reset(0, 8); },
         {Reply("preempted"), Reply("complete", 8)}},
        {"the pad's disconnection", false,
         [](EffectEnding& t) {
             t.Poll();
             t.Clear();
             t.fake->Disconnect(t.a, 0);
             t.Poll();
         },
         {"callback(A, 0x00000000)", "A.GetDeviceInfo", kStillA, Reply("preempted"), disconnected,
          "SendPageMessage(\"gamepad-disconnected\", 1, [index:Number=0], -1)", "A.Release"}},
        // Its leaving is not announced, but its effect ends as a reported pad's does.
        {"the disconnection of a pad no poll has reported", false,
         [](EffectEnding& t) {
             t.fake->Disconnect(t.a, 0);
             t.Poll();
         },
         {"callback(A, 0x00000000)", "A.GetDeviceInfo", kStillA, Reply("preempted"), disconnected, "A.Release"}},
        {"Shutdown", false, [](EffectEnding& t) { t.extension->Shutdown(); },
         {kStillA, Reply("preempted"), "gameInput1.UnregisterCallback(1)", "dispatcher1.Release",
          "gameInput1.Release"}},
        {"a new init", false, [](EffectEnding& t) { t.Init(8); },
         {kStillA, Reply("preempted"), "gameInput1.UnregisterCallback(1)", "dispatcher1.Release",
          "gameInput1.Release", "GameInputInitialize({20efc1c7-5d9a-43ba-b26f-b807fa48609c})",
          "gameInput2.CreateDispatcher", register2, "callback(A, 0x00000001)", "A.GetDeviceInfo",
          "callback(B, 0x00000001)", "B.GetDeviceInfo",
          "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
          "SendPageMessage(\"\", 1, [isOk:Boolean=1], 8)"}},
        // A request that cannot be played is refused before anything is ended.
        {"a type the pad's motors cannot play", false,
         [](EffectEnding& t) { t.Play({NumberParam(0), StringParam("trigger-rumble"), NumberParam(10)}, 8); },
         {"HostLog(2, \"[GameInput] No rumble motors for trigger-rumble on device 'Pad A'\")",
          Reply("invalid-parameter", 8)},
         GameInputRumbleLowFrequency},
        {"an index no pad has", false,
         [](EffectEnding& t) { t.Play({NumberParam(2), StringParam("dual-rumble"), NumberParam(10)}, 8); },
         {Reply("invalid-parameter", 8)}},
        {"another pad's index with a magnitude out of range", false,
         [](EffectEnding& t) {
             t.Play({NumberParam(1), StringParam("dual-rumble"), NumberParam(10), NumberParam(0), NumberParam(1.5)},
                    8);
         },
         {Reply("invalid-parameter", 8)}},
        {"a magnitude out of range", false,
         [](EffectEnding& t) {
             t.Play({NumberParam(0), StringParam("dual-rumble"), NumberParam(10), NumberParam(0), NumberParam(1),
                     NumberParam(-0.5)},
                    8);
         },
         {Reply("invalid-parameter", 8)}},
    };
    return cases;
}

TEST_P(EffectEnding, EachCauseEndsTheEffectInPlayWithZerosFirstThenPreemptedButARefusedRequestDoesNot) {
    const EndingCase& c = GetParam();
    Play({NumberParam(0), StringParam("dual-rumble"), NumberParam(1000), NumberParam(c.waiting ? 500 : 0),
          NumberParam(1), NumberParam(0.5)});
    Clear();
    At(1200);
    c.cause(*this);
    EXPECT_EQ(Traffic(), c.traffic);
    Clear();
    if (std::find(c.traffic.begin(), c.traffic.end(), Reply("preempted")) == c.traffic.end()) {
        PollAt(2000);
        EXPECT_EQ(Traffic(), (Lines{kStillA, Reply("complete")})) << "the effect in play went on to its end";
        Clear();
    }
    // The effect is over: its end passes without another word, no second reply to the ended request.
    PollAt(3000);
    PollAt(9000);
    EXPECT_EQ(Traffic(), c.later);
    EXPECT_EQ(fake->RumbleState(a).lowFrequency, 0.0f) << "A is left rumbling";
}

INSTANTIATE_TEST_SUITE_P(Causes, EffectEnding, ::testing::ValuesIn(EffectEnding::Cases()), NamedCase());

TEST_F(VibrationTest, ShutdownStopsEveryRumblingPadInRegistryOrderBeforeGameInputGoes) {
    Rumble();
    Play({NumberParam(1), StringParam("trigger-rumble"), NumberParam(1000), NumberParam(0), NumberParam(0),
          NumberParam(0), NumberParam(0.5)},
         9);
    Clear();
    extension->Shutdown();
    EXPECT_EQ(Traffic(), (Lines{kStillA, Reply("preempted"), "B.SetRumbleState(0, 0, 0, 0)", Reply("preempted", 9),
                                "gameInput1.UnregisterCallback(1)", "dispatcher1.Release", "gameInput1.Release"}));
    EXPECT_EQ(Held(), "A=1 B=1");
}

class DueFirst;

struct DueCase {
    const char* name;
    void (*call)(DueFirst&);
    Lines traffic;
};
void PrintTo(const DueCase& c, std::ostream* out) { *out << c.name; }

// The effect on A (Rumble, from 1000 ms) is due to end when the call comes at 2000 ms.
class DueFirst : public VibrationTest, public ::testing::WithParamInterface<DueCase> {
public:
    static const std::vector<DueCase>& Cases();
};

const std::vector<DueCase>& DueFirst::Cases() {
    static const std::vector<DueCase> cases = {
        {"a play-effect at the end of the one in play",
         [](DueFirst& t) {
             t.Play({NumberParam(0), StringParam("dual-rumble"), NumberParam(10), NumberParam(0), NumberParam(0.25)},
                    8);
         },
         {kStillA, Reply("complete"), "A.SetRumbleState(0.25, 0, 0, 0)"}},
        {"a poll that delivers the pad's disconnection",
         [](DueFirst& t) {
             t.fake->Disconnect(t.a, 0);
             t.Poll();
         },
         {kStillA, Reply("complete"), "callback(A, 0x00000000)", "A.GetDeviceInfo",
          "HostLog(0, \"[GameInput] Device index 0 disconnected: 'Pad A' (" + IdText(0x0a) + ")\")", "A.Release"}},
        {"a message the module does not know", [](DueFirst& t) { t.Send("vibrate", 8); },
         {kStillA, Reply("complete")}},
        {"SetHostHandle", [](DueFirst& t) { t.extension->SetHostHandle(&t); }, {kStillA, Reply("complete")}},
        {"OnHostNotification", [](DueFirst& t) { t.extension->OnHostNotification(); },
         {kStillA, Reply("complete")}},
        {"Shutdown", [](DueFirst& t) { t.extension->Shutdown(); },
         {kStillA, Reply("complete"), "gameInput1.UnregisterCallback(1)", "dispatcher1.Release",
          "gameInput1.Release"}},
    };
    return cases;
}

TEST_P(DueFirst, WhatIsDueIsDoneBeforeTheCallsOwnWork) {
    Rumble();
    Clear();
    At(2000);
    GetParam().call(*this);
    EXPECT_EQ(Traffic(), GetParam().traffic);
}

INSTANTIATE_TEST_SUITE_P(Calls, DueFirst, ::testing::ValuesIn(DueFirst::Cases()), NamedCase());

Params Dual(std::initializer_list<MessageParam> rest) {
    Params params = {NumberParam(0), StringParam("dual-rumble")};
    params.insert(params.end(), rest);
    return params;
}

struct RefusedCase {
    const char* name;
    const char* message;
    Params params;
    Lines logged;
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

const std::string kNoMotors = "HostLog(2, \"[GameInput] No rumble motors for dual-rumble on device 'Pad C'\")";
const std::string kNoTriggers = "HostLog(2, \"[GameInput] No rumble motors for trigger-rumble on device 'Pad D'\")";

const RefusedCase kRefusedCases[] = {
    {"no parameters", "play-effect", {}, {}},
    {"no type", "play-effect", {NumberParam(0)}, {}},
    {"an index that is a String", "play-effect", {StringParam("0"), StringParam("dual-rumble")}, {}},
    {"an index that is a Boolean", "play-effect", {BooleanParam(false), StringParam("dual-rumble")}, {}},
    {"an index no pad has", "play-effect", {NumberParam(4), StringParam("dual-rumble")}, {}},
    {"an index between two", "play-effect", {NumberParam(0.5), StringParam("dual-rumble")}, {}},
    {"an index that is NaN", "play-effect", {NumberParam(kNaN), StringParam("dual-rumble")}, {}},
    {"a type of another name", "play-effect", {NumberParam(0), StringParam("Dual-Rumble")}, {}},
    {"an empty type", "play-effect", {NumberParam(0), StringParam("")}, {}},
    {"a type that is a Number", "play-effect", {NumberParam(0), NumberParam(0)}, {}},
    {"a type whose text is null", "play-effect", {NumberParam(0), StringParam(nullptr)}, {}},
    {"a duration that is NaN", "play-effect", Dual({NumberParam(kNaN)}), {}},
    {"a duration that is infinite", "play-effect", Dual({NumberParam(kInfinity)}), {}},
    {"a duration that is a String", "play-effect", Dual({StringParam("100")}), {}},
    {"a start delay that is minus infinity", "play-effect", Dual({NumberParam(100), NumberParam(-kInfinity)}), {}},
    {"a strong magnitude above 1", "play-effect", Dual({NumberParam(100), NumberParam(0), NumberParam(1.0000001)}),
     {}},
    {"a weak magnitude below 0", "play-effect",
     Dual({NumberParam(100), NumberParam(0), NumberParam(1), NumberParam(-0.01)}), {}},
    {"a magnitude that is NaN", "play-effect", Dual({NumberParam(100), NumberParam(0), NumberParam(kNaN)}), {}},
    {"a magnitude that is a Boolean", "play-effect", Dual({NumberParam(100), NumberParam(0), BooleanParam(true)}),
     {}},
    {"a trigger magnitude out of range, even for a dual-rumble", "play-effect",
     Dual({NumberParam(100), NumberParam(0), NumberParam(1), NumberParam(1), NumberParam(2)}), {}},
    {"a right trigger magnitude that is infinite", "play-effect",
     Dual({NumberParam(100), NumberParam(0), NumberParam(1), NumberParam(1), NumberParam(0), NumberParam(kInfinity)}),
     {}},
    {"a dual-rumble on a pad without motors", "play-effect",
     {NumberParam(2), StringParam("dual-rumble"), NumberParam(100)}, {kNoMotors}},
    {"a trigger-rumble on a pad without trigger motors", "play-effect",
     {NumberParam(3), StringParam("trigger-rumble"), NumberParam(100)}, {kNoTriggers}},
    {"reset-effects without parameters", "reset-effects", {}, {}},
    {"reset-effects for an index no pad has", "reset-effects", {NumberParam(4)}, {}},
    {"reset-effects with a String index", "reset-effects", {StringParam("0")}, {}},
    {"reset-effects for NaN", "reset-effects", {NumberParam(kNaN)}, {}},
};

class RefusedRequest : public VibrationTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRequest, RequestsThatCannotBePlayedAreAnsweredAtOnceAndTouchNothing) {
    const RefusedCase& c = GetParam();
    // C has no motors at all, D only the low-frequency one.
    const FakeDevice padC = AddPad("C", 0x0c, "Pad C");
    const FakeDevice padD = AddPad("D", 0x0d, "Pad D");
    fake->SetRumbleMotors(padC, GameInputRumbleNone);
    fake->SetRumbleMotors(padD, GameInputRumbleLowFrequency);
    fake->Connect(padC);
    fake->Connect(padD);
    Poll();
    Rumble();  // in play on A, and it stays so
    Clear();
    Send(c.message, c.params, 8);
    Lines expected = c.logged;
    expected.push_back(Reply("invalid-parameter", 8));
    EXPECT_EQ(Traffic(), expected);
    Clear();
    PollAt(2000);
    EXPECT_EQ(Traffic(), (Lines{kStillA, Reply("complete")})) << "the effect in play went on";
}

INSTANTIATE_TEST_SUITE_P(Requests, RefusedRequest, ::testing::ValuesIn(kRefusedCases), NamedCase());

class InputStop;

struct InputStopCase {
    const char* name;
    void (*stop)(InputStop&);
    bool readable;  // whether the module still holds GameInput and its dispatcher
};
void PrintTo(const InputStopCase& c, std::ostream* out) { *out << c.name; }

// One rule for a poll and an effect: the pads a poll reports can rumble, and
// no others. A and B stay registered however input stops.
class InputStop : public VibrationTest, public ::testing::WithParamInterface<InputStopCase> {
public:
    static const std::vector<InputStopCase>& Cases();
};

const std::vector<InputStopCase>& InputStop::Cases() {
    static const std::vector<InputStopCase> cases = {
        {"input started", [](InputStop&) {}, true},
        {"after Shutdown", [](InputStop& t) { t.extension->Shutdown(); }, false},
        {"after an init that failed at GameInputInitialize",
         [](InputStop& t) {
             t.fake->SetResult(FakeOperation::GameInputInitialize, -1);
             t.Init(2);
         },
         false},
        {"after an init that failed at creating the dispatcher",
         [](InputStop& t) {
             t.fake->SetResult(FakeOperation::CreateDispatcher, -1);
             t.Init(2);
         },
         false},
        // GameInput and its dispatcher are held: polls read the pads registered before.
        {"after an init that failed at registering the device callback",
         [](InputStop& t) {
             t.fake->SetResult(FakeOperation::RegisterDeviceCallback, -1);
             t.Init(2);
         },
         true},
    };
    return cases;
}

TEST_P(InputStop, APadCanRumbleExactlyWhenAPollReportsIt) {
    const Params request = {NumberParam(0), StringParam("dual-rumble"), NumberParam(100), NumberParam(0),
                            NumberParam(1), NumberParam(0.5)};
    GetParam().stop(*this);
    Clear();
    Poll();
    const bool reported = Reports() == Lines{Report(RestingPad("Pad A", 0) + "," + RestingPad("Pad B", 1))};
    EXPECT_EQ(Reports(), Lines{GetParam().readable ? Report(RestingPad("Pad A", 0) + "," + RestingPad("Pad B", 1))
                                                   : Report("")});
    Clear();
    Play(request);
    const bool rumbles = Traffic() == Lines{kRumbleA};
    EXPECT_EQ(Traffic(), GetParam().readable ? Lines{kRumbleA} : Lines{Reply("invalid-parameter")});
    EXPECT_EQ(rumbles, reported) << "a poll and an effect disagree on whether pad A can be read";
    Clear();
    Reset(0, 8);
    const Lines reset = GetParam().readable ? Lines{kStillA, Reply("preempted"), Reply("complete", 8)}
                                            : Lines{Reply("complete", 8)};
    EXPECT_EQ(Traffic(), reset) << "a registered pad has nothing to reset";
}

INSTANTIATE_TEST_SUITE_P(Input, InputStop, ::testing::ValuesIn(InputStop::Cases()), NamedCase());

using EffectsBeforeInitTest = ModuleTest;

TEST_F(EffectsBeforeInitTest, NoPadIsRegisteredSoEveryRequestIsInvalid) {
    fake->Connect(AddPad("A", 0x0a, "Pad A"));
    Clear();
    Send("play-effect", {NumberParam(0), StringParam("dual-rumble"), NumberParam(100), NumberParam(0), NumberParam(1)},
         kAsync);
    Send("reset-effects", {NumberParam(0)}, 8);
    EXPECT_EQ(Traffic(), (Lines{Reply("invalid-parameter"), Reply("invalid-parameter", 8)}));
}

TEST_F(VibrationTest, ResetWithNothingInPlayCompletesWithoutARumbleCall) {
    Reset(1, 8);
    Rumble();
    Reset(1, 9);  // another pad's reset leaves A's effect alone
    EXPECT_EQ(Traffic(), (Lines{Reply("complete", 8), kRumbleA, Reply("complete", 9)}));
}

TEST_F(VibrationTest, TheMotorsAreThoseOfTheConnection) {
    fake->SetRumbleMotors(b, GameInputRumbleNone);  // after B connected: the copy taken then counts
    Play({NumberParam(1), StringParam("trigger-rumble"), NumberParam(10), NumberParam(0), NumberParam(0.5)});
    EXPECT_EQ(Traffic(), (Lines{"B.SetRumbleState(0.5, 0, 0, 0)"}));
}

// The shipped module reads the system's clock: what needs no waiting works there too.
TEST_F(VibrationTest, TheShippedModulePlaysOnTheSystemClock) {
    std::string error;
    const WrapperExtInitFunction shipped = LoadModuleEntry(ModuleBesideProgram(), error);
    ASSERT_NE(shipped, nullptr) << error;
    RecordingHost* const other = host;  // the fixture's host, now heard by the shipped module
    extension = CreateExtension(shipped, other);
    Init(1);
    Clear();
    // The longest effect there is: far longer than the calls below take.
    Play({NumberParam(0), StringParam("dual-rumble"), NumberParam(5000), NumberParam(0), NumberParam(1),
          NumberParam(0.5)});
    Poll();
    Reset(0, 8);
    Play({NumberParam(0), StringParam("dual-rumble"), NumberParam(0), NumberParam(0), NumberParam(1)}, 9);
    EXPECT_EQ(Traffic(), (Lines{kRumbleA, kStillA, Reply("preempted"), Reply("complete", 8), Reply("complete", 9)}));
}

struct ListedCase {
    const char* name;
    std::uint32_t motors;
    const char* effects;
};
void PrintTo(const ListedCase& c, std::ostream* out) { *out << c.name; }

const ListedCase kListedCases[] = {
    {"all four motors", 0xF, R"("dual-rumble","trigger-rumble")"},
    {"the low-frequency motor alone", GameInputRumbleLowFrequency, R"("dual-rumble")"},
    {"the high-frequency and right trigger motors", GameInputRumbleHighFrequency | GameInputRumbleRightTrigger,
     R"("dual-rumble","trigger-rumble")"},
    {"the low-frequency and left trigger motors", GameInputRumbleLowFrequency | GameInputRumbleLeftTrigger,
     R"("dual-rumble","trigger-rumble")"},
    {"the trigger motors alone", GameInputRumbleLeftTrigger | GameInputRumbleRightTrigger, ""},
    {"no motors", GameInputRumbleNone, ""},
};

class ReportedEffects : public ModuleTest, public ::testing::WithParamInterface<ListedCase> {};

// What a pad can play, from the motors it had when it connected; plain
// reports never say.
TEST_P(ReportedEffects, ExtendedReportsListTheEffectsThePadsMotorsCanPlay) {
    const ListedCase& c = GetParam();
    const FakeDevice pad = AddPad("A", 0x0a, "A");
    fake->SetRumbleMotors(pad, c.motors);
    fake->Connect(pad);
    InitExtended();
    fake->SetRumbleMotors(pad, 0xF);  // too late: the copy of the connection counts
    Clear();
    Poll();
    Init(2);
    Poll();
    const std::string extended = Report(RestingPad("A", 0, ExtendedGamepadMembers(0x045e, 0x0b12)));
    const std::string listed = extended.substr(0, extended.rfind("\"vibrationEffects\":")) +
                               "\"vibrationEffects\":[" + c.effects + "]}]}";
    EXPECT_EQ(Reports(), (Lines{listed, Report(RestingPad("A", 0))}));
}

INSTANTIATE_TEST_SUITE_P(Motors, ReportedEffects, ::testing::ValuesIn(kListedCases), NamedCase());

}  // namespace
