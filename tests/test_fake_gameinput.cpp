// The GameInput stand-in seen from below the module's declarations: the
// device record it hands out has the USB ids where the runtime's record has
// them, little-endian; and its readings' history behaves as the runtime's
// is documented to, which the module's frame reports are tested against.
#include "module_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

extern "C" GameInputResult GameInputInitialize(const GameInputGuid* iid, void** object);

namespace {

using FakeGameInputTest = ModuleTest;

using RecordBytes = std::vector<std::array<std::uint8_t, 4>>;

// The raw bytes 0 to 3 of each connected device's record, as the runtime's
// enumeration hands the devices out; a failure says which call failed.
::testing::AssertionResult LeadingRecordBytes(RecordBytes& records) {
    IGameInput* gameInput = nullptr;
    if (const GameInputResult result = GameInputInitialize(&kIGameInputId, reinterpret_cast<void**>(&gameInput));
        result != 0) {
        return ::testing::AssertionFailure() << "GameInputInitialize answered " << result;
    }
    struct Probe {
        RecordBytes& records;
        GameInputResult infoResult = 0;
    } probe{records};
    const auto callback = [](GameInputCallbackToken, void* context, IGameInputDevice* device, std::uint64_t,
                             GameInputDeviceStatus, GameInputDeviceStatus) {
        auto& into = *static_cast<Probe*>(context);
        const GameInputDeviceInfo* info = nullptr;
        if (const GameInputResult result = device->GetDeviceInfo(&info); result != 0) {
            into.infoResult = result;
            return;
        }
        std::array<std::uint8_t, 4> bytes;
        std::memcpy(bytes.data(), info, bytes.size());
        into.records.push_back(bytes);
    };
    GameInputCallbackToken token = 0;
    const GameInputResult registered = gameInput->RegisterDeviceCallback(
        nullptr, GameInputKindGamepad, GameInputDeviceConnected, GameInputBlockingEnumeration, &probe, callback, &token);
    gameInput->UnregisterCallback(token);
    gameInput->Release();
    if (registered != 0) return ::testing::AssertionFailure() << "RegisterDeviceCallback answered " << registered;
    if (probe.infoResult != 0) return ::testing::AssertionFailure() << "GetDeviceInfo answered " << probe.infoResult;
    return ::testing::AssertionSuccess();
}

TEST_F(FakeGameInputTest, UsbIdsLieAtOffsetsZeroAndTwoOfTheDeviceRecord) {
    const FakeDevice set = AddPad("S", 0x0a, "S");
    fake->Connect(AddPad("D", 0x0b, "D"));  // the stand-in's own ids, 045e:0b12
    fake->SetUsbIds(set, 0x054c, 0x0ce6);
    fake->Connect(set);
    RecordBytes records;
    ASSERT_TRUE(LeadingRecordBytes(records));
    EXPECT_EQ(records, (RecordBytes{
                           {0x5e, 0x04, 0x12, 0x0b},
                           {0x4c, 0x05, 0xe6, 0x0c},
                       }));
    EXPECT_EQ(Held(), "") << "the probe holds nothing";
}

// The stand-in's GameInput object and one device as the module gets them:
// the device from the registration's enumeration, with a reference.
class ReadingHistoryTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        pad = AddPad("P", 0x0a, "P");
        other = AddPad("Q", 0x0b, "Q");
        fake->Connect(other);
        ASSERT_EQ(GameInputInitialize(&kIGameInputId, reinterpret_cast<void**>(&gameInput)), 0);
    }
    void TearDown() override {
        if (device != nullptr) device->Release();
        if (otherDevice != nullptr) otherDevice->Release();
        gameInput->Release();
        EXPECT_EQ(Held(), "") << "every reading given back";
        ModuleTest::TearDown();
    }

    // Both devices, once P is connected.
    void TakeDevices() {
        const auto callback = [](GameInputCallbackToken, void* context, IGameInputDevice* found, std::uint64_t,
                                 GameInputDeviceStatus, GameInputDeviceStatus) {
            auto& test = *static_cast<ReadingHistoryTest*>(context);
            const GameInputDeviceInfo* info = nullptr;
            found->GetDeviceInfo(&info);
            found->AddRef();
            (info->deviceId.value[0] == 0x0a ? test.device : test.otherDevice) = found;
        };
        GameInputCallbackToken token = 0;
        gameInput->RegisterDeviceCallback(nullptr, GameInputKindGamepad, GameInputDeviceConnected,
                                          GameInputBlockingEnumeration, this, callback, &token);
        gameInput->UnregisterCallback(token);
    }

    IGameInputReading* Current() {
        IGameInputReading* reading = nullptr;
        EXPECT_EQ(gameInput->GetCurrentReading(GameInputKindGamepad, device, &reading), 0);
        return reading;
    }
    // The next reading after `reference`, or null with the result in *result.
    IGameInputReading* Next(IGameInputReading* reference, GameInputResult* result = nullptr) {
        IGameInputReading* next = nullptr;
        const GameInputResult answered = gameInput->GetNextReading(reference, GameInputKindGamepad, device, &next);
        if (result != nullptr) *result = answered;
        return answered == 0 ? next : nullptr;
    }
    static GameInputGamepadState Buttons(std::uint32_t buttons) {
        GameInputGamepadState state{};
        state.buttons = buttons;
        return state;
    }
    static std::uint32_t ButtonsOf(IGameInputReading* reading) {
        GameInputGamepadState state{};
        return reading->GetGamepadState(&state) ? state.buttons : 0xFFFFFFFFu;
    }

    FakeDevice pad = 0;
    FakeDevice other = 0;
    IGameInput* gameInput = nullptr;
    IGameInputDevice* device = nullptr;
    IGameInputDevice* otherDevice = nullptr;
};

TEST_F(ReadingHistoryTest, EachChangeMakesOneReadingInOrderFromTheFirstConnectionOn) {
    fake->SetState(pad, Buttons(0x4));  // before its first connection: no reading of its own
    At(10);
    fake->Connect(pad);
    TakeDevices();
    IGameInputReading* first = Current();
    IGameInputReading* again = Current();
    EXPECT_EQ(first, again) << "a singleton while nothing changes";
    EXPECT_EQ(first->GetTimestamp(), 10000u);
    At(12);
    fake->SetState(pad, Buttons(0x4));  // what it has: no change
    fake->SetState(pad, Buttons(0x8));
    At(13.5);
    fake->Report(pad);  // unchanged, but reported
    At(14);
    fake->SetSupportedInput(pad, GameInputKindGamepad | GameInputKindController);
    const struct {
        std::uint32_t buttons;
        std::uint64_t timestamp;
    } expected[] = {{0x4, 10000}, {0x8, 12000}, {0x8, 13500}, {0x8, 14000}};
    IGameInputReading* at = first;
    at->AddRef();
    for (const auto& reading : expected) {
        EXPECT_EQ(ButtonsOf(at), reading.buttons);
        EXPECT_EQ(at->GetTimestamp(), reading.timestamp);
        GameInputResult result = 0;
        IGameInputReading* next = Next(at, &result);
        at->Release();
        at = next;
        if (at == nullptr) {
            EXPECT_EQ(result, kGameInputReadingNotFound) << "after the newest";
            break;
        }
    }
    EXPECT_EQ(at, nullptr);
    IGameInputReading* newest = Current();
    EXPECT_EQ(newest->GetTimestamp(), 14000u);
    EXPECT_EQ(gameInput->GetCurrentTimestamp(), 14000u) << "the clock";
    EXPECT_EQ(Held(), "P=1 Q=1 gameInput1=1 reading2=2 reading5=1") << "reading1 is Q's; the first is held twice";
    first->Release();
    again->Release();
    newest->Release();
}

// A still pad's last reading stays however old; it goes once the reading
// after it is more than half a second old.
TEST_F(ReadingHistoryTest, AReferenceLeavesTheHistoryHalfASecondAfterTheReadingThatFollowsIt) {
    fake->Connect(pad);
    TakeDevices();
    IGameInputReading* first = Current();
    At(2000);
    fake->SetState(pad, Buttons(0x4));
    At(2500);
    IGameInputReading* next = Next(first);
    ASSERT_NE(next, nullptr) << "the next one exactly half a second old";
    next->Release();
    At(2500.001);
    GameInputResult result = 0;
    EXPECT_EQ(Next(first, &result), nullptr);
    EXPECT_EQ(result, kGameInputReferenceReadingTooOld);
    IGameInputReading* newest = Current();
    EXPECT_EQ(Next(newest, &result), nullptr);
    EXPECT_EQ(result, kGameInputReadingNotFound) << "the newest stays";
    newest->Release();
    first->Release();
}

TEST_F(ReadingHistoryTest, GetNextReadingFailsAsScriptedAndTakesTheDevicesOwnReadingsAlone) {
    fake->Connect(pad);
    TakeDevices();
    IGameInputReading* first = Current();
    fake->SetState(pad, Buttons(0x4));
    fake->SetState(other, Buttons(0x8));  // another device's: not in P's history
    GameInputResult result = 0;
    fake->SetDeviceResult(pad, FakeOperation::GetNextReading, static_cast<GameInputResult>(0x80004005));
    EXPECT_EQ(Next(first, &result), nullptr);
    EXPECT_EQ(result, static_cast<GameInputResult>(0x80004005));
    fake->SetDeviceResult(pad, FakeOperation::GetNextReading, 0);
    fake->SetResult(FakeOperation::GetNextReading, -7);
    EXPECT_EQ(Next(first, &result), nullptr);
    EXPECT_EQ(result, -7);
    fake->SetResult(FakeOperation::GetNextReading, 0);
    IGameInputReading* next = Next(first);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(ButtonsOf(next), 0x4u);
    IGameInputReading* none = nullptr;
    EXPECT_EQ(gameInput->GetNextReading(next, GameInputKindRacingWheel, device, &none), kGameInputReadingNotFound)
        << "no reading of that kind after it";
    EXPECT_EQ(gameInput->GetNextReading(next, GameInputKindGamepad, otherDevice, &none),
              static_cast<GameInputResult>(0x80070057))
        << "a reference of another device";
    EXPECT_EQ(FakeCalls(*fake).back(), "gameInput1.GetNextReading(reading3, 0x00040000, Q)");
    next->Release();
    first->Release();
}

TEST_F(ReadingHistoryTest, AReadingMadeWhileItsStateCallFailedHoldsNoSuchState) {
    fake->Connect(pad);
    TakeDevices();
    IGameInputReading* first = Current();
    fake->SetDeviceResult(pad, FakeOperation::GetGamepadState, -1);
    EXPECT_EQ(ButtonsOf(first), 0xFFFFFFFFu) << "failing now fails an older reading too";
    fake->SetState(pad, Buttons(0x4));
    fake->SetDeviceResult(pad, FakeOperation::GetGamepadState, 0);
    EXPECT_EQ(ButtonsOf(first), 0u);
    IGameInputReading* made = Current();
    EXPECT_EQ(ButtonsOf(made), 0xFFFFFFFFu) << "made while failing";
    made->Release();
    first->Release();
}

TEST_F(ReadingHistoryTest, ReadingsAreCountedAndUsingOneAfterItsReleaseIsAFault) {
    fake->Connect(pad);
    TakeDevices();
    IGameInputReading* first = Current();
    fake->SetState(pad, Buttons(0x4));
    first->Release();
    IGameInputReading* none = nullptr;
    gameInput->GetNextReading(first, GameInputKindGamepad, device, &none);
    first->GetTimestamp();
    EXPECT_EQ(FakeFaults(*fake), (Lines{"reading2 passed to GetNextReading with no reference held",
                                        "reading2.GetTimestamp called after its last release"}));
    fake->Reset();  // the faults were the point
}

// Without the focus each GameInput object reads the history as its focus
// policy says: the default one a reading at rest from the loss on and, at
// the return, one of the states as they are; background input every change
// as it comes. Neither reads the other's.
TEST_F(ReadingHistoryTest, WithoutTheFocusEachPolicyReadsTheHistoryItsOwnWay) {
    IGameInput* background = nullptr;
    ASSERT_EQ(GameInputInitialize(&kIGameInputId, reinterpret_cast<void**>(&background)), 0);
    background->SetFocusPolicy(GameInputEnableBackgroundInput);
    fake->Connect(pad);
    TakeDevices();
    IGameInputReading* first = Current();  // the connection's, at 0, read by both
    At(1);
    fake->SetState(pad, Buttons(GameInputGamepadA));
    At(2);
    fake->SetFocus(false);
    At(3);
    fake->SetState(pad, Buttons(GameInputGamepadA | GameInputGamepadB));
    using Seen = std::vector<std::pair<std::uint32_t, std::uint64_t>>;  // buttons and time of each reading
    const auto current = [&](IGameInput* object) {
        IGameInputReading* reading = nullptr;
        EXPECT_EQ(object->GetCurrentReading(GameInputKindGamepad, device, &reading), 0);
        const Seen seen{{ButtonsOf(reading), reading->GetTimestamp()}};
        reading->Release();
        return seen;
    };
    EXPECT_EQ(current(gameInput), (Seen{{0, 2000}})) << "at rest from the loss on";
    EXPECT_EQ(current(background), (Seen{{GameInputGamepadA | GameInputGamepadB, 3000}}));
    At(4);
    fake->SetFocus(true);
    const auto walk = [&](IGameInput* object) {
        Seen seen;
        IGameInputReading* at = first;
        at->AddRef();
        while (at != nullptr) {
            IGameInputReading* next = nullptr;
            const GameInputResult result = object->GetNextReading(at, GameInputKindGamepad, device, &next);
            at->Release();
            at = result == 0 ? next : nullptr;
            if (at != nullptr) seen.emplace_back(ButtonsOf(at), at->GetTimestamp());
        }
        return seen;
    };
    EXPECT_EQ(walk(gameInput), (Seen{{GameInputGamepadA, 1000}, {0, 2000}, {GameInputGamepadA | GameInputGamepadB, 4000}}));
    EXPECT_EQ(walk(background), (Seen{{GameInputGamepadA, 1000}, {GameInputGamepadA | GameInputGamepadB, 3000}}));
    first->Release();
    background->Release();
}

// A system-button callback hears a button without the focus only when its
// object's policy asks for that button in the background: background input
// alone does not. At the loss a held guide comes up to those that stop
// hearing it, and goes down again at the return.
TEST_F(ReadingHistoryTest, WithoutTheFocusOnlyAPolicyWithTheGuidesBackgroundBitHearsTheGuide) {
    IGameInput* background = nullptr;
    IGameInput* guide = nullptr;
    ASSERT_EQ(GameInputInitialize(&kIGameInputId, reinterpret_cast<void**>(&background)), 0);
    ASSERT_EQ(GameInputInitialize(&kIGameInputId, reinterpret_cast<void**>(&guide)), 0);
    background->SetFocusPolicy(GameInputEnableBackgroundInput);
    guide->SetFocusPolicy(GameInputEnableBackgroundInput | GameInputEnableBackgroundGuideButton);
    fake->Connect(pad);
    std::vector<std::string> heard;  // "object: buttons now"
    struct Listener {
        std::vector<std::string>* heard;
        const char* name;
    } listeners[] = {{&heard, "default"}, {&heard, "background"}, {&heard, "guide"}};
    const auto callback = [](GameInputCallbackToken, void* context, IGameInputDevice*, std::uint64_t,
                             GameInputSystemButtons current, GameInputSystemButtons) {
        const auto& listener = *static_cast<Listener*>(context);
        listener.heard->push_back(std::string(listener.name) + ": " + std::to_string(current));
    };
    GameInputCallbackToken tokens[3] = {};
    IGameInput* objects[] = {gameInput, background, guide};
    for (int at = 0; at < 3; ++at) {
        objects[at]->RegisterSystemButtonCallback(nullptr, GameInputSystemButtonGuide, &listeners[at], callback,
                                                  &tokens[at]);
    }
    IGameInputDispatcher* dispatcher = nullptr;
    ASSERT_EQ(gameInput->CreateDispatcher(&dispatcher), 0);
    const auto step = [&](auto change) {
        change();
        dispatcher->Dispatch(0);
        return std::exchange(heard, {});
    };
    using Heard = std::vector<std::string>;
    EXPECT_EQ(step([&] { fake->SetSystemButtons(pad, GameInputSystemButtonGuide); }),
              (Heard{"default: 1", "background: 1", "guide: 1"}));
    EXPECT_EQ(step([&] { fake->SetFocus(false); }), (Heard{"default: 0", "background: 0"}));
    EXPECT_EQ(step([&] { fake->SetSystemButtons(pad, GameInputSystemButtonNone); }), (Heard{"guide: 0"}));
    EXPECT_EQ(step([&] { fake->SetSystemButtons(pad, GameInputSystemButtonGuide); }), (Heard{"guide: 1"}));
    EXPECT_EQ(step([&] { fake->SetFocus(true); }), (Heard{"default: 1", "background: 1"}));
    EXPECT_EQ(step([&] { fake->SetSystemButtons(pad, GameInputSystemButtonNone); }),
              (Heard{"default: 0", "background: 0", "guide: 0"}));
    for (int at = 0; at < 3; ++at) objects[at]->UnregisterCallback(tokens[at]);
    dispatcher->Release();
    background->Release();
    guide->Release();
}

// A pad with motion sensors: its sensor state is in every reading, or, kept
// apart, in readings of its own, whichever a runtime does.
class SensorReadingTest : public ReadingHistoryTest {
protected:
    void Connect(bool apart) {
        fake->SetSupportedInput(pad, GameInputKindGamepad | GameInputKindSensors);
        const GameInputSensorsInfo info{GameInputSensorsAccelerometer | GameInputSensorsGyrometer};
        fake->SetSensorsInfo(pad, &info);
        fake->SetSensorsApart(pad, apart);
        At(10);
        fake->Connect(pad);
        TakeDevices();
    }
    IGameInputReading* CurrentOf(GameInputKind kind, GameInputResult* result = nullptr) {
        IGameInputReading* reading = nullptr;
        const GameInputResult answered = gameInput->GetCurrentReading(kind, device, &reading);
        if (result != nullptr) *result = answered;
        return answered == 0 ? reading : nullptr;
    }
    static GameInputSensorsState Turning(float y) {
        GameInputSensorsState state{};
        state.angularVelocityInRadPerSecY = y;
        return state;
    }
    // The angular velocity about Y a reading holds; NaN without sensor state.
    static float TurningOf(IGameInputReading* reading) {
        GameInputSensorsState state{};
        return reading->GetSensorsState(&state) ? state.angularVelocityInRadPerSecY : std::nanf("");
    }
    // Each reading's kinds and time, walking the history of `kind` from `from` (released).
    std::vector<std::pair<GameInputKind, std::uint64_t>> Walk(IGameInputReading* from, GameInputKind kind) {
        std::vector<std::pair<GameInputKind, std::uint64_t>> seen;
        for (IGameInputReading* at = from; at != nullptr;) {
            seen.emplace_back(at->GetInputKind(), at->GetTimestamp());
            IGameInputReading* next = nullptr;
            const GameInputResult result = gameInput->GetNextReading(at, kind, device, &next);
            at->Release();
            at = result == 0 ? next : nullptr;
        }
        return seen;
    }
};

using Walked = std::vector<std::pair<GameInputKind, std::uint64_t>>;
constexpr GameInputKind kPadKind = GameInputKindGamepad;
constexpr GameInputKind kSensorsKind = GameInputKindSensors;

TEST_F(SensorReadingTest, KeptTogetherEveryReadingHoldsTheSensorStateBesideThePads) {
    Connect(false);
    IGameInputReading* first = CurrentOf(kSensorsKind);
    ASSERT_NE(first, nullptr);
    At(12);
    fake->SetSensorsState(pad, Turning(-3.14f));
    At(13);
    fake->SetState(pad, Buttons(0x4));
    IGameInputReading* sensors = CurrentOf(kSensorsKind);
    IGameInputReading* gamepad = CurrentOf(kPadKind);
    EXPECT_EQ(sensors, gamepad) << "one reading holds both";
    EXPECT_EQ(TurningOf(gamepad), -3.14f);
    EXPECT_EQ(ButtonsOf(sensors), 0x4u);
    gamepad->Release();
    sensors->Release();
    EXPECT_EQ(Walk(first, kSensorsKind), (Walked{{kPadKind | kSensorsKind, 10000},
                                                 {kPadKind | kSensorsKind, 12000},
                                                 {kPadKind | kSensorsKind, 13000}}));
}

TEST_F(SensorReadingTest, KeptApartTheSensorStateHasReadingsOfItsOwnAndEachKindItsCurrentReading) {
    Connect(true);
    IGameInputReading* firstSensors = CurrentOf(kSensorsKind);
    IGameInputReading* firstPad = CurrentOf(kPadKind);
    ASSERT_NE(firstSensors, nullptr);
    ASSERT_NE(firstPad, nullptr);
    EXPECT_NE(firstSensors, firstPad) << "the connection makes one of each";
    At(12);
    fake->SetSensorsState(pad, Turning(-3.14f));
    fake->SetSensorsState(pad, Turning(-3.14f));  // what it has: no change
    At(13);
    fake->SetState(pad, Buttons(0x4));
    At(14);
    fake->Report(pad);  // a HID report: one reading of each
    IGameInputReading* sensors = CurrentOf(kSensorsKind);
    IGameInputReading* gamepad = CurrentOf(kPadKind);
    EXPECT_TRUE(std::isnan(TurningOf(gamepad))) << "no sensor state in the pad's reading";
    EXPECT_EQ(ButtonsOf(sensors), 0xFFFFFFFFu) << "no gamepad state in the sensors' reading";
    EXPECT_EQ(TurningOf(sensors), -3.14f);
    EXPECT_EQ(ButtonsOf(gamepad), 0x4u);
    gamepad->Release();
    sensors->Release();
    EXPECT_EQ(Walk(firstSensors, kSensorsKind),
              (Walked{{kSensorsKind, 10000}, {kSensorsKind, 12000}, {kSensorsKind, 14000}}));
    EXPECT_EQ(Walk(firstPad, kPadKind), (Walked{{kPadKind, 10000}, {kPadKind, 13000}, {kPadKind, 14000}}));
}

TEST_F(SensorReadingTest, TheSensorsReadingAndItsStateFailAsScriptedAndADeviceWithoutTheKindHasNone) {
    Connect(true);
    GameInputResult result = 0;
    fake->SetDeviceResult(pad, FakeOperation::GetCurrentSensorsReading, -5);
    EXPECT_EQ(CurrentOf(kSensorsKind, &result), nullptr);
    EXPECT_EQ(result, -5);
    IGameInputReading* gamepad = CurrentOf(kPadKind);
    EXPECT_NE(gamepad, nullptr) << "the pad's own reading is not the sensors'";
    gamepad->Release();
    fake->SetDeviceResult(pad, FakeOperation::GetCurrentSensorsReading, 0);
    fake->SetResult(FakeOperation::GetCurrentSensorsReading, -6);
    EXPECT_EQ(CurrentOf(kSensorsKind, &result), nullptr);
    EXPECT_EQ(result, -6);
    fake->SetResult(FakeOperation::GetCurrentSensorsReading, 0);

    IGameInputReading* sensors = CurrentOf(kSensorsKind);
    fake->SetDeviceResult(pad, FakeOperation::GetSensorsState, -1);
    EXPECT_TRUE(std::isnan(TurningOf(sensors)));
    fake->SetDeviceResult(pad, FakeOperation::GetSensorsState, 0);
    fake->SetResult(FakeOperation::GetSensorsState, -1);
    EXPECT_TRUE(std::isnan(TurningOf(sensors)));
    fake->SetResult(FakeOperation::GetSensorsState, 0);
    EXPECT_EQ(TurningOf(sensors), 0.0f);
    sensors->Release();

    fake->SetSupportedInput(pad, kPadKind);  // its record no longer says sensors
    EXPECT_EQ(CurrentOf(kSensorsKind, &result), nullptr);
    EXPECT_EQ(result, kGameInputReadingNotFound);
}

// A device that has left has no current reading, as the runtime fails it; one
// whose status still has the connected bit has not left.
TEST_F(ReadingHistoryTest, ADeviceThatLeftHasNoCurrentReadingUntilItComesBack) {
    fake->Connect(pad);
    TakeDevices();
    IGameInputReading* none = nullptr;
    fake->Disconnect(pad, GameInputDeviceConnected | 0x6);
    IGameInputReading* stays = Current();
    ASSERT_NE(stays, nullptr) << "still connected";
    stays->Release();
    fake->Disconnect(pad, 0x6);
    EXPECT_EQ(gameInput->GetCurrentReading(GameInputKindGamepad, device, &none), kGameInputDeviceDisconnected);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(kGameInputDeviceDisconnected), 0x838A0001u);
    fake->Connect(pad);
    IGameInputReading* back = Current();
    EXPECT_NE(back, nullptr) << "connected again";
    if (back != nullptr) back->Release();
}

// While calls are not recorded, a device keeps its newest readings alone and
// their objects come back as new ones, but never one the module holds.
TEST_F(ReadingHistoryTest, QuietlyAReadingReusesTheObjectOfOneLongGone) {
    fake->SetRecording(false);
    fake->Connect(pad);
    TakeDevices();
    IGameInputReading* held = Current();
    std::vector<IGameInputReading*> seen;
    for (std::uint32_t change = 1; change <= 3 * kFakeQuietHistory; ++change) {
        fake->SetState(pad, Buttons(change));
        IGameInputReading* current = Current();
        EXPECT_NE(current, held);
        if (std::find(seen.begin(), seen.end(), current) == seen.end()) seen.push_back(current);
        current->Release();
    }
    EXPECT_LE(seen.size(), kFakeQuietHistory + 1) << "objects reused";
    GameInputResult result = 0;
    EXPECT_EQ(Next(held, &result), nullptr);
    EXPECT_EQ(result, kGameInputReferenceReadingTooOld) << "older than the newest kept";
    held->Release();
}

}  // namespace
