// The steps a sequence is made of, what they draw from, and the seeded
// generator that makes sequences. The same steps drive the module and the model.
#pragma once

#include "standin/fake_gameinput_control.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A float a device can report and the text the page must see for it.
struct ReportedFloat {
    float value;
    const char* text;
};
extern const std::array<ReportedFloat, 14> kFloats;

// A float a generic controller's axis can report (GameInput gives 0 to 1) and
// the text of its axis, 2v - 1.
extern const std::array<ReportedFloat, 12> kControllerAxes;

// What a pool device supports (supportedInput): gamepads most often, every
// other kind, devices that are no controller at all, and some of them with
// the sensors kind.
extern const std::array<GameInputKind, 17> kKinds;

// Display names as raw bytes; null is a device without a name.
extern const std::array<const char*, 13> kNames;

// Room for a generic controller's controls, more than the report shows.
inline constexpr std::size_t kPoolControls = 36;

// The states of every kind a device may be; each reading takes the one of its kind.
struct PadState {
    std::uint32_t buttons = 0;
    // Indices into kFloats: left trigger, right trigger, left X, left Y, right X, right Y.
    std::array<int, 6> floats{};
    // The buttons word of a racing wheel, flight stick or arcade stick.
    std::uint32_t otherButtons = 0;
    // Indices into kFloats: a wheel's wheel, throttle, brake, clutch and
    // handbrake; a flight stick's roll, pitch, yaw and throttle.
    std::array<int, 5> otherFloats{};
    std::int32_t hatSwitch = 0;  // the flight stick's own hat field
    // A generic controller: its counts, axes (indices into kControllerAxes),
    // button bytes and switch positions.
    std::uint32_t axisCount = 0;
    std::uint32_t buttonCount = 0;
    std::uint32_t switchCount = 0;
    std::array<int, kPoolControls> axes{};
    std::array<std::uint8_t, kPoolControls> buttonBytes{};
    std::array<std::int32_t, kPoolControls> switches{};
    // The motion sensors, indices into kFloats: acceleration X, Y, Z,
    // angular velocity X, Y, Z, orientation W, X, Y, Z.
    std::array<int, 10> sensors{};

    GameInputGamepadState ToState() const;
    GameInputRacingWheelState ToRacingWheel() const;
    GameInputFlightStickState ToFlightStick() const;
    GameInputArcadeStickState ToArcadeStick() const;
    FakeControllerState ToController() const;
    GameInputSensorsState ToSensors() const;
    // Every kind's at once, as the stand-in takes them in one reading.
    FakeKindStates ToStates() const;

    // Each value is an index into its table, whose floats differ bit for bit:
    // equal states are equal in the stand-in's bytes too.
    bool operator==(const PadState&) const = default;
};

// A gamepad info a device may be given: none set (the stand-in's own for a
// gamepad, none for another kind), each style, an Elite pad's, a two-paddle
// module's, labels no text names, or none at all.
struct GamepadInfoChoice {
    const char* name;
    const GameInputGamepadInfo* info;  // null for none
    bool set;                          // false: left to the stand-in
};
extern const std::array<GamepadInfoChoice, 8> kGamepadInfos;

// One device the stand-in knows, of the kinds it supports. Devices of the
// same id class share their id: GameInput may hand out another object for
// the same device.
struct PoolDevice {
    std::string label;
    int idClass = 0;
    int name = 0;
    PadState state;
    std::uint32_t motors = 0xF;  // GameInputRumbleMotors bits
    int usbIds = 0;  // index into kUsbIds
    GameInputKind kinds = GameInputKindGamepad;  // supportedInput
    int gamepadInfo = 0;  // index into kGamepadInfos
    // The system buttons its record says it has; none set: the guide for a gamepad.
    std::optional<GameInputSystemButtons> supportedSystemButtons;
    // Its sensors info's supportedSensors (none: no sensors info), and
    // whether its readings keep sensor state apart from its other kinds'.
    std::optional<std::uint32_t> sensorsInfo;
    bool sensorsApart = false;
};

// USB vendor and product ids a device can have, the stand-in's own first.
struct UsbIds {
    std::uint16_t vendorId;
    std::uint16_t productId;
};
extern const std::array<UsbIds, 5> kUsbIds;

std::array<std::uint8_t, 32> DeviceId(int idClass);

struct IncomingParam {
    std::int32_t type = 0;  // any value, not only the three the host defines
    double number = 0.0;
    int text = -1;          // index into kNames; -1 for a null text
    const char* fixedText = nullptr;  // used instead of kNames when set (effect types)
};

// The text of a parameter as the module gets it.
const char* ParamText(const IncomingParam& param);

enum class InitFailure { None, Initialize, CreateDispatcher, RegisterDeviceCallback, RegisterSystemButtonCallback };

struct Step {
    enum Kind {
        Init,
        Poll,
        Shutdown,
        OtherMessage,
        Connect,
        Disconnect,
        Rename,
        SetState,
        SetUsbIds,
        DeviceResult,
        HostHandle,
        HostNotification,
        PlayEffect,    // "play-effect" with `params`
        ResetEffects,  // "reset-effects" with `params`
        Advance,       // the driven clock moves on by `microseconds`
        SetKinds,      // the device's supportedInput becomes `kinds`
        SystemButtons,  // the device's system buttons held down become `systemButtons`
        SetGamepadInfo,  // the device's gamepad info becomes kGamepadInfos[gamepadInfo]
        Report,        // the device reports its state unchanged: a reading once it has any
        SetSensors,    // the device's sensor state becomes that of `state`; its controls stay
    };
    Kind kind = Poll;
    int device = 0;                                         // device steps
    GameInputDeviceStatus status = 0;                       // Disconnect
    int name = 0;                                           // Rename
    PadState state;                                         // SetState (its controls), SetSensors (its sensors)
    int usbIds = 0;                                         // SetUsbIds
    FakeOperation operation = FakeOperation::GetDeviceInfo;  // DeviceResult
    GameInputResult result = 0;                             // DeviceResult; Init's failing code
    InitFailure failing = InitFailure::None;                // Init
    std::string messageId;                                  // OtherMessage
    std::vector<IncomingParam> params;                      // page messages
    std::uint64_t asyncIdBits = 0;                          // page messages
    std::uintptr_t handle = 0;                              // HostHandle
    std::int64_t microseconds = 0;                          // Advance
    GameInputKind kinds = 0;                                // SetKinds
    GameInputSystemButtons systemButtons = 0;               // SystemButtons
    int gamepadInfo = 0;                                    // SetGamepadInfo
};

struct Sequence {
    std::uint64_t seed = 0;
    std::vector<PoolDevice> devices;
    std::vector<Step> steps;
};

Sequence GenerateSequence(std::uint64_t seed);

// Motor speeds low, high, left trigger, right trigger, as the stand-in
// records them (%.9g).
using Motors = std::array<float, 4>;
std::string MotorsText(const Motors& motors);
// "D0=1/0.5/0/0 " for a pad rumbling; "" for one at rest.
std::string RumbleText(const std::string& label, const Motors& motors);

// For failure reports: one readable line per step or device.
std::string DescribeStep(const Step& step, const std::vector<PoolDevice>& devices);
std::string DescribeDevice(const PoolDevice& device);
std::string Printable(const char* bytes);
