// Motion in extended and frame reports: which pads have it, the "motion"
// member and its nulls, a sensors' reading that cannot be had, the turns
// summed over the readings between two polls (kept apart from the pad's
// own readings or together with them), lost history, and the sensors'
// reading an entry holds and where it goes. Expected texts are written by
// hand; the turns are chosen so that their sums are exact in binary.
#include "case_names.h"
#include "module_fixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace {

constexpr std::uint32_t kAccelerometer = GameInputSensorsAccelerometer;
constexpr std::uint32_t kGyrometer = GameInputSensorsGyrometer;
constexpr std::uint32_t kCompass = GameInputSensorsCompass;
constexpr std::uint32_t kOrientation = GameInputSensorsOrientation;
constexpr std::uint32_t kAllMotion = kAccelerometer | kGyrometer | kOrientation;
constexpr GameInputKind kMotionPadKinds = GameInputKindGamepad | GameInputKindSensors;

// What an extended gamepad of the stand-in's ids and labels has between
// "index" and "vibrationEffects", with its "motion" member's value.
std::string MotionMembers(const std::string& motion) {
    return GamepadKindMembers() + "\"motion\":" + motion + ",\"productId\":2834,\"vendorId\":1118,";
}

class MotionTest : public ModuleTest {
protected:
    // A gamepad with these sensors, its record saying it supports the sensors kind.
    FakeDevice AddMotionPad(const char* label, std::uint8_t fill, std::uint32_t sensors, bool apart = false) {
        const FakeDevice device = AddPad(label, fill, label);
        fake->SetSupportedInput(device, kMotionPadKinds);
        const GameInputSensorsInfo info{sensors};
        fake->SetSensorsInfo(device, &info);
        fake->SetSensorsApart(device, apart);
        return device;
    }
    // The pad's angular velocity from now on, at `ms`; the rest of its sensor state as it was.
    void Turn(FakeDevice device, double ms, float x, float y, float z) {
        At(ms);
        sensors.angularVelocityInRadPerSecX = x;
        sensors.angularVelocityInRadPerSecY = y;
        sensors.angularVelocityInRadPerSecZ = z;
        fake->SetSensorsState(device, sensors);
    }
    nlohmann::json LastPads() const { return nlohmann::json::parse(LastReport())["gamepads"]; }

    GameInputSensorsState sensors{};
};

// Every combination of the four sensor bits, and the records that say no
// sensors: a motion member for each sensor of the three a report shows (a
// compass alone is no motion), none at all without one of them.
TEST_F(MotionTest, APadHasMotionWhenItsRecordHasTheSensorsKindAndAnAccelerometerGyrometerOrOrientation) {
    struct Shown {
        std::uint32_t sensor;
        const char* member;
    };
    const Shown shown[] = {{kAccelerometer, "acceleration"}, {kGyrometer, "angularVelocity"}, {kOrientation, "orientation"}};
    for (std::uint32_t bits = 0; bits < 16; ++bits) {
        fake->Reset();
        ASSERT_TRUE(LoadExtension(host, extension));
        fake->Connect(AddMotionPad("M", 0x0a, bits));
        InitExtended();
        Clear();
        Poll();
        const nlohmann::json pad = LastPads()[0];
        const bool motion = (bits & kAllMotion) != 0;
        EXPECT_EQ(pad.contains("motion"), motion) << "sensors " << bits << ": " << pad.dump();
        EXPECT_EQ(Called("GetCurrentReading(0x00000040"), motion) << "sensors " << bits;
        if (!motion) continue;
        for (const Shown& sensor : shown) {
            EXPECT_EQ(pad["motion"][sensor.member].is_null(), (bits & sensor.sensor) == 0)
                << "sensors " << bits << ": " << pad["motion"].dump();
        }
    }
}

TEST_F(MotionTest, WithoutTheSensorsKindOrWithoutSensorsInfoAPadHasNoMotion) {
    const FakeDevice noKind = AddMotionPad("K", 0x0a, kAllMotion | kCompass);
    fake->SetSupportedInput(noKind, GameInputKindGamepad);
    const FakeDevice noInfo = AddMotionPad("I", 0x0b, kAllMotion);
    fake->SetSensorsInfo(noInfo, nullptr);
    fake->Connect(noKind);
    fake->Connect(noInfo);
    InitExtended();
    Clear();
    Poll();
    EXPECT_EQ(LastReport(), Report(RestingPad("K", 0, ExtendedGamepadMembers(0x045e, 0x0b12)) + "," +
                                   RestingPad("I", 1, ExtendedGamepadMembers(0x045e, 0x0b12))));
    EXPECT_FALSE(Called("0x00000040")) << "no sensors' reading asked for";
}

// Any kind of controller may have sensors; a wheel's motion is a wheel's.
TEST_F(MotionTest, AnotherKindWithSensorsHasMotionToo) {
    const FakeDevice wheel = AddPad("W", 0x0a, "W");
    fake->SetSupportedInput(wheel, GameInputKindRacingWheel | GameInputKindController | GameInputKindSensors);
    const GameInputSensorsInfo info{kAccelerometer};
    fake->SetSensorsInfo(wheel, &info);
    fake->Connect(wheel);
    InitExtended();
    Poll();
    EXPECT_EQ(LastPads()[0]["motion"].dump(),
              R"({"acceleration":[0.0,0.0,0.0],"angularVelocity":null,"orientation":null,"timestamp":0})");
}

// In GameInput's units and axes, orientation w first; the sensors' reading
// is read after the pad's own and released within the poll.
TEST_F(MotionTest, AnExtendedReportGivesTheSensorsValuesAndTheirReadingsTime) {
    const FakeDevice pad = AddMotionPad("M", 0x0a, kAllMotion);
    fake->Connect(pad);
    InitExtended();
    At(250);
    sensors = {0.0f, 1.0f, 0.0f, 0.5f, -3.0f, 0.25f, 90.0f, 3, 0.5f, -0.5f, 0.5f, -0.5f};
    fake->SetSensorsState(pad, sensors);
    At(300);
    Clear();
    Poll();
    EXPECT_EQ(LastReport(), Report(RestingPad("M", 0,
                                              MotionMembers(R"({"acceleration":[0.0,1.0,0.0],"angularVelocity":[0.5,-3.0,0.25],)"
                                                            R"("orientation":[0.5,-0.5,0.5,-0.5],"timestamp":250000})"))));
    EXPECT_EQ(FakeCalls(*fake), (Lines{
                                    "dispatcher1.Dispatch(1000)",
                                    "gameInput1.GetCurrentReading(0x00040000, M)",
                                    "reading2.GetGamepadState",
                                    "gameInput1.GetCurrentReading(0x00000040, M)",
                                    "reading2.GetSensorsState",
                                    "reading2.GetTimestamp",
                                    "reading2.Release",
                                    "reading2.Release",
                                }));
    EXPECT_EQ(host->LogLines(), Lines{});
    EXPECT_EQ(Held(), "M=1 gameInput1=1 dispatcher1=1") << "no reading kept between polls of extended reports";
}

TEST_F(MotionTest, PlainReportsOfAMotionPadAreByteForByteAsBeforeAndCallNothingNew) {
    fake->Connect(AddMotionPad("M", 0x0a, kAllMotion));
    Init();
    Clear();
    Poll();
    EXPECT_EQ(Reports(), Lines{Report(RestingPad("M", 0))});
    EXPECT_EQ(FakeCalls(*fake), (Lines{
                                    "dispatcher1.Dispatch(1000)",
                                    "gameInput1.GetCurrentReading(0x00040000, M)",
                                    "reading1.GetGamepadState",
                                    "reading1.Release",
                                }));
}

// What makes "motion" null for a poll: nothing is logged, the pad is
// there, and the next poll reads the sensors again.
struct UnreadableCase {
    const char* name;
    void (*script)(FakeGameInputControl& fake, FakeDevice pad, bool fails);
};
void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

const UnreadableCase kUnreadableCases[] = {
    {"the sensors' current reading fails",
     [](FakeGameInputControl& fake, FakeDevice pad, bool fails) {
         fake.SetDeviceResult(pad, FakeOperation::GetCurrentSensorsReading, fails ? static_cast<GameInputResult>(0x80004005) : 0);
     }},
    {"GetSensorsState answers false",
     [](FakeGameInputControl& fake, FakeDevice pad, bool fails) {
         fake.SetDeviceResult(pad, FakeOperation::GetSensorsState, fails ? -1 : 0);
     }},
    {"the current reading was made while GetSensorsState failed: it holds no sensor state for good",
     [](FakeGameInputControl& fake, FakeDevice pad, bool fails) {
         if (fails) fake.SetDeviceResult(pad, FakeOperation::GetSensorsState, -1);
         fake.Report(pad);
         fake.SetDeviceResult(pad, FakeOperation::GetSensorsState, 0);
     }},
};

class UnreadableMotion : public MotionTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableMotion, MotionIsNullForThatPollWithoutALine) {
    const FakeDevice pad = AddMotionPad("M", 0x0a, kAllMotion);
    fake->Connect(pad);
    InitExtended();
    GetParam().script(*fake, pad, true);
    Clear();
    Poll();
    EXPECT_EQ(Reports(), Lines{Report(RestingPad("M", 0, MotionMembers("null")))});
    EXPECT_EQ(host->LogLines(), Lines{});
    EXPECT_EQ(Held(), "M=1 gameInput1=1 dispatcher1=1");
    GetParam().script(*fake, pad, false);
    Poll();
    EXPECT_TRUE(LastPads()[0]["motion"].is_object()) << LastReport();
}

INSTANTIATE_TEST_SUITE_P(Failures, UnreadableMotion, ::testing::ValuesIn(kUnreadableCases), NamedCase());

// Frame reports: pad M connected at 0, a reading of it at 1000 shown by
// the poll then; what it does until the poll at 1500.
class RotationTest : public MotionTest {
protected:
    void Start(std::uint32_t sensorBits = kAllMotion, bool apart = false) {
        pad = AddMotionPad("M", 0x0a, sensorBits, apart);
        fake->Connect(pad);
        InitFrames();
        At(1000);
        fake->Report(pad);
        Poll();
        Clear();
    }
    // The "motion" member of M's object in the last report.
    nlohmann::json Motion() const { return LastPads()[0]["motion"]; }

    FakeDevice pad = 0;
};

TEST_F(RotationTest, TheFirstFrameReportHasTurnedByNothingAndAPadWithoutAGyrometerHasNoRotation) {
    const FakeDevice gyro = AddMotionPad("G", 0x0a, kAccelerometer | kGyrometer);
    const FakeDevice tilt = AddMotionPad("T", 0x0b, kAccelerometer);
    fake->Connect(gyro);
    fake->Connect(tilt);
    InitFrames();
    Turn(gyro, 100, 0.0f, -2.0f, 0.0f);
    At(125);
    Poll();
    const std::string frames = "[]";
    EXPECT_EQ(LastReport(),
              FrameReport(WithFrames(RestingPad("G", 0, MotionMembers(R"({"acceleration":[0.0,0.0,0.0],"angularVelocity":[0.0,-2.0,0.0],)"
                                                                      R"("orientation":null,"rotation":[0.0,0.0,0.0],"rotationLost":false,"timestamp":100000})")),
                                     frames, false, 100000) +
                              "," +
                              WithFrames(RestingPad("T", 1, MotionMembers(R"({"acceleration":[0.0,0.0,0.0],"angularVelocity":null,)"
                                                                          R"("orientation":null,"rotation":null,"rotationLost":false,"timestamp":0})")),
                                         frames, false, 0),
                          125000));
    EXPECT_EQ(Held(), "G=1 T=1 reading2=1 gameInput1=1 dispatcher1=1 reading3=2")
        << "G's current reading held as its last and its last sensors' one; T's as its last alone";
}

// What M's sensors do between the polls at 1000 and 1500, and the radians
// turned about each axis that the poll at 1500 reports: each reading's
// angular velocity times the time until the next reading, the one shown
// first, up to the current one (a reading's state holds until the next).
struct TurnStep {
    double ms;
    std::optional<float> turnY;  // none: the pad reports what it holds, or with `press` A goes down
    bool press = false;
};
struct RotationCase {
    const char* name;
    bool apart;
    std::vector<TurnStep> steps;
    double rotationY;
    std::uint64_t timestamp;  // of the current sensors' reading
    std::vector<std::uint64_t> frames = {};  // the input frames' times
};
void PrintTo(const RotationCase& c, std::ostream* out) { *out << c.name; }

const RotationCase kRotationCases[] = {
    {"a turn that starts after the pad lay still turns from its own reading on", false,
     {{1250, -2.0f}, {1375, std::nullopt}}, -0.25, 1375000},
    {"several readings, each its own turn", false, {{1125, -2.0f}, {1250, 4.0f}, {1375, 0.0f}}, 0.25, 1375000},
    {"unchanged readings turn on as they say", false, {{1125, -2.0f}, {1250, std::nullopt}, {1375, std::nullopt}}, -0.5,
     1375000},
    {"kept together, the pad's own readings hold the turn too", false,
     {{1125, -2.0f}, {1250, std::nullopt, true}, {1375, 0.0f}}, -0.5, 1375000, {1250000}},
    {"kept apart, the pad's own readings are no sensors' readings", true,
     {{1125, -2.0f}, {1250, std::nullopt, true}, {1375, 0.0f}}, -0.5, 1375000},
    {"nothing new", false, {}, 0.0, 1000000},
};

class RotationBetweenPolls : public RotationTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(RotationBetweenPolls, TheRotationSumsEveryReadingsTurnSinceTheLastReport) {
    const RotationCase& c = GetParam();
    Start(kAllMotion, c.apart);
    for (const TurnStep& step : c.steps) {
        if (step.turnY) {
            Turn(pad, step.ms, 0.0f, *step.turnY, 0.0f);
        } else if (step.press) {
            At(step.ms);
            GameInputGamepadState state{};
            state.buttons = GameInputGamepadA;
            fake->SetState(pad, state);
        } else {
            At(step.ms);
            fake->Report(pad);
        }
    }
    At(1500);
    Poll();
    EXPECT_EQ(Motion()["rotation"].dump(), nlohmann::json({0.0, c.rotationY, 0.0}).dump());
    EXPECT_EQ(Motion()["rotationLost"], false);
    EXPECT_EQ(Motion()["timestamp"], c.timestamp);
    // Motion makes no input frame: A's press alone is one, unless it is the current state.
    std::vector<std::uint64_t> frames;
    const nlohmann::json pads = LastPads();
    for (const nlohmann::json& frame : pads[0]["frames"]) frames.push_back(frame["timestamp"].get<std::uint64_t>());
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(host->LogLines(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Turns, RotationBetweenPolls, ::testing::ValuesIn(kRotationCases), NamedCase());

TEST_F(RotationTest, EachAxisTurnsOnItsOwnAndTheWalkReleasesEachReadingOnceTheNextIsGot) {
    Start();
    Turn(pad, 1250, 1.0f, -2.0f, 4.0f);
    Turn(pad, 1375, 0.0f, 0.0f, -8.0f);
    At(1500);
    Poll();
    EXPECT_EQ(Motion().dump(), R"({"acceleration":[0.0,0.0,0.0],"angularVelocity":[0.0,0.0,-8.0],)"
                               R"("orientation":[0.0,0.0,0.0,0.0],"rotation":[0.125,-0.25,0.5],"rotationLost":false,)"
                               R"("timestamp":1375000})");
    EXPECT_EQ(FakeCalls(*fake), (Lines{
                                    "dispatcher1.Dispatch(1000)",
                                    "gameInput1.GetCurrentReading(0x00040000, M)",
                                    "reading4.GetGamepadState",
                                    "reading2.GetGamepadState",
                                    "gameInput1.GetNextReading(reading2, 0x00040000, M)",
                                    "reading3.GetGamepadState",
                                    "gameInput1.GetNextReading(reading3, 0x00040000, M)",
                                    "reading3.Release",
                                    "reading4.Release",
                                    "reading4.GetTimestamp",
                                    "gameInput1.GetCurrentReading(0x00000040, M)",
                                    "reading4.GetSensorsState",
                                    "reading4.GetTimestamp",
                                    "reading2.GetTimestamp",  // the reading the last report showed,
                                    "reading2.GetSensorsState",  // and the velocity it holds until the next
                                    "gameInput1.GetNextReading(reading2, 0x00000040, M)",
                                    "reading3.GetSensorsState",
                                    "reading3.GetTimestamp",
                                    "gameInput1.GetNextReading(reading3, 0x00000040, M)",
                                    "reading3.Release",
                                    "reading4.Release",  // met: the current reading, got once more
                                    "reading2.Release",  // the pad's last reading, replaced
                                    "reading2.Release",  // its last sensors' reading, replaced
                                    "gameInput1.GetCurrentTimestamp",
                                }));
    EXPECT_EQ(Held(), "M=1 gameInput1=1 dispatcher1=1 reading4=2");
}

// How the history fails a walk: the time from the last reading reached to
// the current one turns at the current angular velocity, without a line,
// and the next report starts from this one's current reading.
struct LostCase {
    const char* name;
    void (*between)(RotationTest& test, FakeGameInputControl& fake, FakeDevice pad);
    double pollAt;
    double rotationY;
};
void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class LostRotation : public RotationTest, public ::testing::WithParamInterface<LostCase> {
public:
    void TurnAt(FakeDevice device, double ms, float y) { Turn(device, ms, 0.0f, y, 0.0f); }
};

const LostCase kLostCases[] = {
    {"the page stalled: the history left the reading it showed",
     [](RotationTest& test, FakeGameInputControl&, FakeDevice pad) {
         static_cast<LostRotation&>(test).TurnAt(pad, 1125, -2.0f);
     },
     1625.001, -0.25},
    {"GetNextReading fails",
     [](RotationTest& test, FakeGameInputControl& fake, FakeDevice pad) {
         static_cast<LostRotation&>(test).TurnAt(pad, 1125, -2.0f);
         static_cast<LostRotation&>(test).TurnAt(pad, 1250, 4.0f);
         fake.SetDeviceResult(pad, FakeOperation::GetNextReading, static_cast<GameInputResult>(0x80004005));
     },
     1500, 1.0},
    {"a walked reading holds no sensor state: the turns before it stay",
     [](RotationTest& test, FakeGameInputControl& fake, FakeDevice pad) {
         static_cast<LostRotation&>(test).TurnAt(pad, 1125, -2.0f);
         static_cast<LostRotation&>(test).TurnAt(pad, 1250, -4.0f);
         fake.SetDeviceResult(pad, FakeOperation::GetSensorsState, -1);
         static_cast<LostRotation&>(test).TurnAt(pad, 1312.5, 4.0f);
         fake.SetDeviceResult(pad, FakeOperation::GetSensorsState, 0);
         static_cast<LostRotation&>(test).TurnAt(pad, 1375, 8.0f);
     },
     1500, 0.75},  // -2 from 1125 to 1250, then 8 from 1250, the last reading reached
};

TEST_P(LostRotation, RotationLostIsTrueAndTheGapTurnsAtTheCurrentAngularVelocity) {
    const LostCase& c = GetParam();
    Start(kAllMotion, true);
    c.between(*this, *fake, pad);
    At(c.pollAt);
    Poll();
    EXPECT_EQ(Motion()["rotation"].dump(), nlohmann::json({0.0, c.rotationY, 0.0}).dump());
    EXPECT_EQ(Motion()["rotationLost"], true);
    EXPECT_EQ(host->LogLines(), Lines{});
    fake->SetDeviceResult(pad, FakeOperation::GetNextReading, 0);
    At(c.pollAt + 10);
    Poll();
    EXPECT_EQ(Motion()["rotation"].dump(), "[0.0,0.0,0.0]");
    EXPECT_EQ(Motion()["rotationLost"], false);
}

INSTANTIATE_TEST_SUITE_P(History, LostRotation, ::testing::ValuesIn(kLostCases), NamedCase());

// A poll whose sensors cannot be read keeps the reading shown before, so
// the next one that can sums every turn since.
TEST_F(RotationTest, APollWithoutMotionKeepsTheLastSensorsReadingAndTheNextSumsTheWholeTime) {
    Start(kAllMotion, true);
    Turn(pad, 1125, 0.0f, -2.0f, 0.0f);
    fake->SetDeviceResult(pad, FakeOperation::GetCurrentSensorsReading, -1);
    At(1250);
    Poll();
    EXPECT_TRUE(Motion().is_null());
    fake->SetDeviceResult(pad, FakeOperation::GetCurrentSensorsReading, 0);
    Turn(pad, 1375, 0.0f, 4.0f, 0.0f);
    At(1500);
    Poll();
    EXPECT_EQ(Motion()["rotation"].dump(), "[0.0,-0.5,0.0]")
        << "-2 rad/s from 1125 to 1375; the turn at 4 counts once a reading after it comes";
    EXPECT_EQ(Motion()["rotationLost"], false);
}

// The sensors' reading an entry holds goes, member first, where its last
// reading goes, right after it: when the pad leaves, before its device; at
// Shutdown and at an "init", before the GameInput object.
TEST_F(RotationTest, TheLastSensorsReadingGoesAfterTheLastReadingWhenThePadLeaves) {
    Start(kAllMotion, true);
    EXPECT_EQ(Held(), "M=1 gameInput1=1 dispatcher1=1 reading3=1 reading4=1")
        << "the pad's and the sensors' readings of the report at 1000, kept apart";
    fake->Disconnect(pad, 0);
    Poll();
    EXPECT_EQ(Traffic(), (Lines{
                             "callback(M, 0x00000000)",
                             "M.GetDeviceInfo",
                             "HostLog(0, \"[GameInput] Device index 0 disconnected: 'M' (" + IdText(0x0a) + ")\")",
                             "SendPageMessage(\"gamepad-disconnected\", 1, [index:Number=0], -1)",
                             "M.Release",
                             "gameInput1.GetCurrentTimestamp",
                         }));
    const Lines calls = FakeCalls(*fake);
    const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    EXPECT_LT(at("reading3.Release"), at("reading4.Release"));
    EXPECT_LT(at("reading4.Release"), at("M.Release"));
    EXPECT_EQ(Held(), "gameInput1=1 dispatcher1=1");
}

struct DroppedCase {
    const char* name;
    void (*drop)(IExtension& extension);
};
void PrintTo(const DroppedCase& c, std::ostream* out) { *out << c.name; }

const DroppedCase kDroppedCases[] = {
    {"Shutdown", [](IExtension& extension) { extension.Shutdown(); }},
    {"an init of extended reports",
     [](IExtension& extension) {
         const MessageParam askExtended = BooleanParam(true);
         extension.HandlePageMessage("init", 1, &askExtended, 2.0);
     }},
    {"an init of frame reports: every start begins without history",
     [](IExtension& extension) {
         const MessageParam both[] = {BooleanParam(true), BooleanParam(true)};
         extension.HandlePageMessage("init", 2, both, 2.0);
     }},
};

class DroppedMotionReading : public RotationTest, public ::testing::WithParamInterface<DroppedCase> {};

TEST_P(DroppedMotionReading, TheLastSensorsReadingGoesBeforeTheGameInputObject) {
    Start(kAllMotion, true);
    GetParam().drop(*extension);
    const Lines calls = FakeCalls(*fake);
    const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    ASSERT_LT(at("reading4.Release"), static_cast<std::ptrdiff_t>(calls.size())) << ::testing::PrintToString(calls);
    EXPECT_LT(at("reading3.Release"), at("reading4.Release")) << "the pad's last reading first";
    EXPECT_LT(at("reading4.Release"), at("gameInput1.Release"));
    EXPECT_EQ(Held().find("reading"), std::string::npos) << Held();
}

INSTANTIATE_TEST_SUITE_P(Drops, DroppedMotionReading, ::testing::ValuesIn(kDroppedCases), NamedCase());

}  // namespace
