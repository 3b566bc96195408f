// The GameInput stand-in's control, for the program that runs the module on
// it (a test, the simulator, the benchmark): scripts devices of every kind,
// their states, connections and failures, and reads back the calls the
// module made and the references it holds. Plain types only, so that it
// crosses the library boundary of the stand-in safely in both builds.
#pragma once

#include "gameinput/platform/gameinput_interface.h"

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#if defined(FAKE_GAMEINPUT_BUILDING)
#define FAKE_GAMEINPUT_API extern "C" __declspec(dllexport)
#else
#define FAKE_GAMEINPUT_API extern "C" __declspec(dllimport)
#endif
#else
#define FAKE_GAMEINPUT_API extern "C" __attribute__((visibility("default")))
#endif

enum class FakeOperation : std::int32_t {
    GameInputInitialize,
    CreateDispatcher,
    RegisterDeviceCallback,
    GetDeviceInfo,
    GetCurrentReading,
    GetGamepadState,  // a negative result makes it answer false
    GetRacingWheelState,  // likewise, for the other typed states
    GetFlightStickState,
    GetArcadeStickState,
    RegisterSystemButtonCallback,  // added last, so that the values above keep theirs
    GetNextReading,                // likewise, after it
    // Likewise after those: GetCurrentReading asked for the sensors kind
    // answers this result instead of GetCurrentReading's; and a negative
    // result makes GetSensorsState answer false.
    GetCurrentSensorsReading,
    GetSensorsState,
};
inline constexpr int kFakeOperationCount = 13;

// A generic controller's controls, as its readings give them: axes from 0
// to 1 (0.5 centred), buttons a byte each (0 or 1), switch positions (0
// centred, 1 up, clockwise to 8 up-left). Counts above the capacity count
// as the capacity.
inline constexpr std::uint32_t kFakeControllerCapacity = 64;
struct FakeControllerState {
    std::uint32_t axisCount = 0;
    std::uint32_t buttonCount = 0;
    std::uint32_t switchCount = 0;
    float axes[kFakeControllerCapacity] = {};
    std::uint8_t buttons[kFakeControllerCapacity] = {};
    GameInputSwitchPosition switches[kFakeControllerCapacity] = {};
};

// Every kind's state of a device at once, as one reading takes them, and
// its motion sensors' state.
struct FakeKindStates {
    GameInputGamepadState gamepad{};
    GameInputRacingWheelState racingWheel{};
    GameInputFlightStickState flightStick{};
    GameInputArcadeStickState arcadeStick{};
    FakeControllerState controller{};
    GameInputSensorsState sensors{};
};

using FakeDevice = int;

// The clock readings are timestamped by, in microseconds.
using FakeClock = std::int64_t (*)();
// How far back GetNextReading goes: a reference whose next reading is older
// than this, by the clock, has left the history (a still device's last
// reading stays, as no newer ones push it out).
inline constexpr std::int64_t kFakeHistoryMicroseconds = 500000;
// While calls are not recorded, a device keeps no more than this many
// readings in its history: reading objects are reused, and an older
// reference has left the history too.
inline constexpr std::size_t kFakeQuietHistory = 32;

// Told of every SetRumbleState the module makes, as it makes it.
using FakeRumbleListener = void (*)(void* context, FakeDevice device, const GameInputRumbleParams& state);
// A wired pad of the kind GameInput knows best, so that a test which sets no
// ids still sees real-looking ones (045e:0b12).
inline constexpr std::uint16_t kFakeVendorId = 0x045e;
inline constexpr std::uint16_t kFakeProductId = 0x0b12;

class FakeGameInputControl {
public:
    // Forgets devices, scripted results, calls and accounts. Objects handed
    // out earlier stay allocated (an old extension may still hold them) but
    // no longer count.
    virtual void Reset() = 0;

    // A gamepad known to the runtime but not yet connected. displayName may be
    // null. Its USB ids are kFakeVendorId and kFakeProductId until set.
    virtual FakeDevice AddDevice(const char* label, const std::uint8_t (&id)[32], const char* displayName) = 0;
    virtual void SetDisplayName(FakeDevice device, const char* displayName) = 0;
    virtual void SetUsbIds(FakeDevice device, std::uint16_t vendorId, std::uint16_t productId) = 0;
    // Connected now; registered callbacks hear of it at the next Dispatch, and
    // a later registration's enumeration finds it.
    virtual void Connect(FakeDevice device) = 0;
    // Gone now; registered callbacks get currentStatus at the next Dispatch.
    // A currentStatus with GameInputDeviceConnected leaves the device
    // connected (its callbacks tell of a change that keeps it), as the
    // runtime reports no departed device as connected. GetCurrentReading
    // fails with kGameInputDeviceDisconnected for a device not connected.
    virtual void Disconnect(FakeDevice device, GameInputDeviceStatus currentStatus) = 0;
    virtual void SetState(FakeDevice device, const GameInputGamepadState& state) = 0;
    // GameInputRumbleMotors bits of the device's information; all four unless set.
    virtual void SetRumbleMotors(FakeDevice device, std::uint32_t motors) = 0;
    // The last state the module set, all zeros before any.
    virtual GameInputRumbleParams RumbleState(FakeDevice device) const = 0;
    // One listener at a time; null for none. Reset removes it.
    virtual void SetRumbleListener(FakeRumbleListener listener, void* context) = 0;

    // 0 succeeds; a negative code fails the operation from now on.
    virtual void SetResult(FakeOperation operation, GameInputResult result) = 0;
    virtual void SetDeviceResult(FakeDevice device, FakeOperation operation, GameInputResult result) = 0;

    // Every call the module made, in order, as text such as "A.AddRef" or
    // "A.SetRumbleState(1, 0.5, 0, 0)" (low, high, left, right, each as
    // printf's %.9g, exact for a float).
    virtual std::size_t CallCount() const = 0;
    virtual const char* Call(std::size_t at) const = 0;
    virtual void ClearCalls() = 0;
    // Off, no call is recorded and a new reading takes the object of one
    // that has left its device's history (kFakeQuietHistory) and that the
    // module no longer holds: polls and readings then cost the stand-in no
    // allocation and no memory, as a benchmark needs. Faults are still kept.
    // Reset turns it on.
    virtual void SetRecording(bool on) = 0;

    // References the module holds, as "label=count" separated by spaces, for
    // every object with a count other than zero; "" when it holds none.
    virtual const char* HeldReferences() const = 0;
    // Releases of an object the module held no reference to, and calls on a
    // released object, as text; an empty list when none happened.
    virtual std::size_t FaultCount() const = 0;
    virtual const char* Fault(std::size_t at) const = 0;
    virtual std::size_t PendingCallbacks() const = 0;

    // As Reset, and frees every object handed out so far. Only for a caller
    // that knows no extension will touch them again (one that destroyed its
    // extension, or never calls an old one): long runs stay in bounded memory.
    virtual void Discard() = 0;

    // The kind bits of the device's information (supportedInput);
    // GameInputKindGamepad until set, so a device added without a kind is a
    // gamepad. As the runtime does, a registration hears of a device only
    // when it supports one of the registration's kinds (checked when the
    // change happens), GetCurrentReading fails with kGameInputReadingNotFound
    // for a kind the device supports none of, and each typed state call of a
    // reading (and each of the controller calls) answers only when the device
    // supports its kind (ControllerAxis, ControllerButton, ControllerSwitch
    // for the controller's axes, buttons and switches).
    virtual void SetSupportedInput(FakeDevice device, GameInputKind kinds) = 0;
    // The states later readings take, all zeros until set; SetState is the gamepad's.
    virtual void SetRacingWheelState(FakeDevice device, const GameInputRacingWheelState& state) = 0;
    virtual void SetFlightStickState(FakeDevice device, const GameInputFlightStickState& state) = 0;
    virtual void SetArcadeStickState(FakeDevice device, const GameInputArcadeStickState& state) = 0;
    virtual void SetControllerState(FakeDevice device, const FakeControllerState& state) = 0;

    // Added last, so that the slots above keep their places. The most values
    // that each of the device's controller state calls writes, and answers
    // it wrote, whatever its count call says and the call asks for: a
    // runtime may write fewer than its own count. No limit until set.
    virtual void SetControllerValuesWritten(FakeDevice device, std::uint32_t axes, std::uint32_t buttons,
                                            std::uint32_t switches) = 0;

    // Added last too: the home button, the paddles and the labels.
    // The device's gamepad info (its layout and labels), copied; null for
    // none: its record's pointer is then null. Until set, a device that
    // supports GameInputKindGamepad has kFakeXboxGamepadInfo
    // (fake_gamepad_info.h), any other none.
    virtual void SetGamepadInfo(FakeDevice device, const GameInputGamepadInfo* info) = 0;
    // The GameInputSystemButtons of the device's record
    // (supportedSystemButtons). Until set, the guide for a device that
    // supports GameInputKindGamepad, none for any other.
    virtual void SetSupportedSystemButtons(FakeDevice device, GameInputSystemButtons buttons) = 0;
    // The system buttons held down now, of those the device supports. While
    // it is connected, every active system-button registration for it (or
    // for every device) whose filter has a button that changed hears of it
    // at the next Dispatch, in one queue with the device callbacks, in the
    // order things happened; what changed while it was away, it tells when
    // it connects again, after its connection.
    virtual void SetSystemButtons(FakeDevice device, GameInputSystemButtons buttons) = 0;

    // Added after those: the readings' history, as the runtime keeps it.
    // Each device has its readings in order, singletons: the first when it
    // is first connected, then one at every change of a state of any kind or
    // of its kinds (setting what it already has is no change) and one at
    // every Report. Each holds the device's states and kinds as they were,
    // timestamped by the clock; a typed state call answers only when it was
    // scripted to answer both then and now (a reading made while it was
    // scripted to fail holds no such state). GetCurrentReading answers the
    // newest that holds the kind asked for, when the device supported that
    // kind as the newest was made. GetNextReading answers the
    // next of the kind after its reference, kGameInputReadingNotFound after
    // the newest, and kGameInputReferenceReadingTooOld for a reference that
    // has left the history (kFakeHistoryMicroseconds); it fails as scripted
    // (FakeOperation::GetNextReading). GetCurrentTimestamp reads the clock.
    // Every reading handed out counts in HeldReferences.

    // The clock, in microseconds: 0 until set. Reset and Discard keep it.
    virtual void SetClock(FakeClock clock) = 0;
    // A reading of the device's states as they are, changed or not, as a HID
    // device reports continuously; none before its first connection.
    virtual void Report(FakeDevice device) = 0;
    // Every kind's state at once, in one reading (in two when the sensors'
    // and the other kinds' both change on a device that keeps them apart).
    virtual void SetStates(FakeDevice device, const FakeKindStates& states) = 0;

    // Added after those: motion sensors.
    // The device's sensors info (which sensors it has), copied; null for
    // none, as until set: its record's pointer is then null. Whether the
    // device supports GameInputKindSensors is its supportedInput's say.
    virtual void SetSensorsInfo(FakeDevice device, const GameInputSensorsInfo* info) = 0;
    // The sensor state later readings take, all zeros until set; a change
    // makes a reading, as any state's does. GetSensorsState answers it from
    // a reading that holds GameInputKindSensors (GetInputKind), false from
    // any other.
    virtual void SetSensorsState(FakeDevice device, const GameInputSensorsState& state) = 0;
    // Whether the device keeps its sensor state in readings of its own
    // (true), or in the readings of its other kinds (false, as until set).
    // Apart, a reading holds GameInputKindSensors alone or every kind of the
    // device but it: a sensor change makes the first, a change of another
    // kind's state the second, and a connection, a change of kinds and a
    // Report one of each, in that order and of one time. Together, every
    // reading holds every kind of the device.
    virtual void SetSensorsApart(FakeDevice device, bool apart) = 0;

    // Added after those: the focus. Whether the process has the focus: true
    // until set (Reset sets it back). While it has none, a GameInput object
    // whose focus policy (SetFocusPolicy) lacks GameInputEnableBackgroundInput
    // reads every device at rest: at the loss, and at a connection while
    // unfocused, a device gets a reading of neutral states (zeros, hats
    // centred, counts kept) that only such objects read, and the readings
    // made while unfocused only the other objects read; at the return it
    // gets a reading of its states as they are, which only the former read
    // (the others have them already). A system-button callback of an object
    // whose policy lacks a button's background bit
    // (GameInputEnableBackgroundGuideButton, ...ShareButton) hears nothing of
    // that button while unfocused: at the loss it hears a held one come up,
    // at the return go down again.
    virtual void SetFocus(bool hasFocus) = 0;
    // The deviceFamily of the device's record (GameInputDeviceInfo); 0,
    // unknown, until set.
    virtual void SetDeviceFamily(FakeDevice device, std::int32_t family) = 0;

protected:
    ~FakeGameInputControl() = default;
};

FAKE_GAMEINPUT_API FakeGameInputControl* GetFakeGameInputControl();
using GetFakeGameInputControlFunction = FakeGameInputControl* (*)();
