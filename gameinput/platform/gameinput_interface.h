// Our own declarations of the GameInput operations the module uses, laid out
// as the runtime's binary interface (API version 3) so that the Windows DLL
// works with the real runtime and not only with our stand-in. The other
// slots are placeholders that keep those in place, but for a reading's first
// three (its kind, timestamp and device), declared as the stand-in answers them.
#pragma once

#include <cstddef>
#include <cstdint>

using GameInputResult = std::int32_t;  // negative for failure

struct GameInputGuid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// IGameInput of API version 3: {20efc1c7-5d9a-43ba-b26f-b807fa48609c}.
inline constexpr GameInputGuid kIGameInputId = {
    0x20efc1c7, 0x5d9a, 0x43ba, {0xb2, 0x6f, 0xb8, 0x07, 0xfa, 0x48, 0x60, 0x9c}};

using GameInputKind = std::uint32_t;
using GameInputDeviceStatus = std::uint32_t;
using GameInputEnumerationKind = std::uint32_t;
using GameInputCallbackToken = std::uint64_t;

// Kind bits: what a device supports, what a reading holds, and a device
// callback's filter (which matches a device that supports any of its bits).
inline constexpr GameInputKind GameInputKindUnknown = 0x00000000;
inline constexpr GameInputKind GameInputKindControllerAxis = 0x00000002;
inline constexpr GameInputKind GameInputKindControllerButton = 0x00000004;
inline constexpr GameInputKind GameInputKindControllerSwitch = 0x00000008;
inline constexpr GameInputKind GameInputKindController = 0x0000000E;
inline constexpr GameInputKind GameInputKindKeyboard = 0x00000010;
inline constexpr GameInputKind GameInputKindMouse = 0x00000020;
inline constexpr GameInputKind GameInputKindSensors = 0x00000040;
inline constexpr GameInputKind GameInputKindArcadeStick = 0x00010000;
inline constexpr GameInputKind GameInputKindFlightStick = 0x00020000;
inline constexpr GameInputKind GameInputKindGamepad = 0x00040000;
inline constexpr GameInputKind GameInputKindRacingWheel = 0x00080000;
static_assert(GameInputKindController ==
              (GameInputKindControllerAxis | GameInputKindControllerButton | GameInputKindControllerSwitch));
inline constexpr GameInputDeviceStatus GameInputDeviceConnected = 0x00000001;
inline constexpr GameInputEnumerationKind GameInputBlockingEnumeration = 2;

enum GameInputGamepadButtons : std::uint32_t {
    GameInputGamepadMenu = 0x00000001,
    GameInputGamepadView = 0x00000002,
    GameInputGamepadA = 0x00000004,
    GameInputGamepadB = 0x00000008,
    GameInputGamepadX = 0x00000010,
    GameInputGamepadY = 0x00000020,
    GameInputGamepadDPadUp = 0x00000040,
    GameInputGamepadDPadDown = 0x00000080,
    GameInputGamepadDPadLeft = 0x00000100,
    GameInputGamepadDPadRight = 0x00000200,
    GameInputGamepadLeftShoulder = 0x00000400,
    GameInputGamepadRightShoulder = 0x00000800,
    GameInputGamepadLeftThumbstick = 0x00001000,
    GameInputGamepadRightThumbstick = 0x00002000,
    // An Elite pad's paddles; a pad has those its gamepad info's layout lists.
    GameInputGamepadPaddleLeft1 = 0x04000000,
    GameInputGamepadPaddleLeft2 = 0x08000000,
    GameInputGamepadPaddleRight1 = 0x10000000,
    GameInputGamepadPaddleRight2 = 0x20000000,
};

enum GameInputArcadeStickButtons : std::uint32_t {
    GameInputArcadeStickMenu = 0x00000001,
    GameInputArcadeStickView = 0x00000002,
    GameInputArcadeStickUp = 0x00000004,
    GameInputArcadeStickDown = 0x00000008,
    GameInputArcadeStickLeft = 0x00000010,
    GameInputArcadeStickRight = 0x00000020,
    GameInputArcadeStickAction1 = 0x00000040,
    GameInputArcadeStickAction2 = 0x00000080,
    GameInputArcadeStickAction3 = 0x00000100,
    GameInputArcadeStickAction4 = 0x00000200,
    GameInputArcadeStickAction5 = 0x00000400,
    GameInputArcadeStickAction6 = 0x00000800,
    GameInputArcadeStickSpecial1 = 0x00001000,
    GameInputArcadeStickSpecial2 = 0x00002000,
};

enum GameInputFlightStickButtons : std::uint32_t {
    GameInputFlightStickMenu = 0x00000001,
    GameInputFlightStickView = 0x00000002,
    GameInputFlightStickFirePrimary = 0x00000004,
    GameInputFlightStickFireSecondary = 0x00000008,
    GameInputFlightStickHatUp = 0x00000010,
    GameInputFlightStickHatDown = 0x00000020,
    GameInputFlightStickHatLeft = 0x00000040,
    GameInputFlightStickHatRight = 0x00000080,
    GameInputFlightStickA = 0x00000100,
    GameInputFlightStickB = 0x00000200,
    GameInputFlightStickX = 0x00000400,
    GameInputFlightStickY = 0x00000800,
    GameInputFlightStickLeftShoulder = 0x00001000,
    GameInputFlightStickRightShoulder = 0x00002000,
};

enum GameInputRacingWheelButtons : std::uint32_t {
    GameInputRacingWheelMenu = 0x00000001,
    GameInputRacingWheelView = 0x00000002,
    GameInputRacingWheelPreviousGear = 0x00000004,
    GameInputRacingWheelNextGear = 0x00000008,
    GameInputRacingWheelDpadUp = 0x00000010,
    GameInputRacingWheelDpadDown = 0x00000020,
    GameInputRacingWheelDpadLeft = 0x00000040,
    GameInputRacingWheelDpadRight = 0x00000080,
    GameInputRacingWheelA = 0x00000100,
    GameInputRacingWheelB = 0x00000200,
    GameInputRacingWheelX = 0x00000400,
    GameInputRacingWheelY = 0x00000800,
    GameInputRacingWheelLeftThumbstick = 0x00001000,
    GameInputRacingWheelRightThumbstick = 0x00002000,
};

// A hat switch of a generic controller, as GetControllerSwitchState writes
// it: 0 centred, then 1 up and clockwise to 8 up-left.
using GameInputSwitchPosition = std::int32_t;
inline constexpr GameInputSwitchPosition GameInputSwitchCenter = 0;
inline constexpr GameInputSwitchPosition GameInputSwitchUp = 1;
inline constexpr GameInputSwitchPosition GameInputSwitchUpLeft = 8;

// The system's APP_LOCAL_DEVICE_ID, under a name of our own so that it never
// collides with the Windows headers' declaration.
struct AppLocalDeviceId {
    std::uint8_t value[32];
};

// Bits of GameInputDeviceInfo::supportedRumbleMotors.
enum GameInputRumbleMotors : std::uint32_t {
    GameInputRumbleNone = 0x00000000,
    GameInputRumbleLowFrequency = 0x00000001,
    GameInputRumbleHighFrequency = 0x00000002,
    GameInputRumbleLeftTrigger = 0x00000004,
    GameInputRumbleRightTrigger = 0x00000008,
};

// The buttons that come through the system-button callback, not a reading.
using GameInputSystemButtons = std::uint32_t;
inline constexpr GameInputSystemButtons GameInputSystemButtonNone = 0x00000000;
inline constexpr GameInputSystemButtons GameInputSystemButtonGuide = 0x00000001;
inline constexpr GameInputSystemButtons GameInputSystemButtonShare = 0x00000002;

// What a GameInput object gets while its process does not have the focus.
// The default: input and system buttons only while it has. The module asks
// only for background input; the other bits are here for the stand-in.
using GameInputFocusPolicy = std::uint32_t;
inline constexpr GameInputFocusPolicy GameInputDefaultFocusPolicy = 0x00000000;
inline constexpr GameInputFocusPolicy GameInputEnableBackgroundInput = 0x00000040;
inline constexpr GameInputFocusPolicy GameInputEnableBackgroundGuideButton = 0x00000080;
inline constexpr GameInputFocusPolicy GameInputEnableBackgroundShareButton = 0x00000100;

// What is printed on a button. Only the values the module names are
// declared; every other one (the icons and letters between them) is a label
// it has no text for.
using GameInputLabel = std::int32_t;
inline constexpr GameInputLabel GameInputLabelUnknown = -1;
inline constexpr GameInputLabel GameInputLabelNone = 0;
inline constexpr GameInputLabel GameInputLabelXboxBack = 2;
inline constexpr GameInputLabel GameInputLabelXboxStart = 3;
inline constexpr GameInputLabel GameInputLabelXboxMenu = 4;
inline constexpr GameInputLabel GameInputLabelXboxView = 5;
inline constexpr GameInputLabel GameInputLabelXboxA = 7;
inline constexpr GameInputLabel GameInputLabelXboxB = 8;
inline constexpr GameInputLabel GameInputLabelXboxX = 9;
inline constexpr GameInputLabel GameInputLabelXboxY = 10;
inline constexpr GameInputLabel GameInputLabelXboxDPadUp = 11;
inline constexpr GameInputLabel GameInputLabelXboxDPadDown = 12;
inline constexpr GameInputLabel GameInputLabelXboxDPadLeft = 13;
inline constexpr GameInputLabel GameInputLabelXboxDPadRight = 14;
inline constexpr GameInputLabel GameInputLabelXboxLeftShoulder = 15;
inline constexpr GameInputLabel GameInputLabelXboxLeftStickButton = 17;
inline constexpr GameInputLabel GameInputLabelXboxRightShoulder = 18;
inline constexpr GameInputLabel GameInputLabelXboxRightStickButton = 20;
inline constexpr GameInputLabel GameInputLabelLetterA = 25;  // then B to Z, one apart
inline constexpr GameInputLabel GameInputLabelLetterZ = 50;
inline constexpr GameInputLabel GameInputLabelArrowUp = 61;
inline constexpr GameInputLabel GameInputLabelArrowRight = 63;
inline constexpr GameInputLabel GameInputLabelArrowDown = 65;
inline constexpr GameInputLabel GameInputLabelArrowLeft = 67;
inline constexpr GameInputLabel GameInputLabelIconCross = 78;
inline constexpr GameInputLabel GameInputLabelIconCircle = 79;
inline constexpr GameInputLabel GameInputLabelIconSquare = 80;
inline constexpr GameInputLabel GameInputLabelIconTriangle = 81;
inline constexpr GameInputLabel GameInputLabelHome = 95;
inline constexpr GameInputLabel GameInputLabelSelect = 98;
inline constexpr GameInputLabel GameInputLabelStart = 102;
inline constexpr GameInputLabel GameInputLabelOptions = 103;
inline constexpr GameInputLabel GameInputLabelShare = 104;
inline constexpr GameInputLabel GameInputLabelL1 = 112;
inline constexpr GameInputLabel GameInputLabelL3 = 114;
inline constexpr GameInputLabel GameInputLabelR1 = 118;
inline constexpr GameInputLabel GameInputLabelR3 = 120;
static_assert(GameInputLabelLetterZ - GameInputLabelLetterA == 25);

// A gamepad's buttons and what is printed on them. There is no label for
// the guide button or the triggers.
struct GameInputGamepadInfo {
    std::uint32_t supportedLayout;  // GameInputGamepadButtons bits the pad has
    GameInputLabel menuButtonLabel;
    GameInputLabel viewButtonLabel;
    GameInputLabel aButtonLabel;
    GameInputLabel bButtonLabel;
    GameInputLabel cButtonLabel;
    GameInputLabel xButtonLabel;
    GameInputLabel yButtonLabel;
    GameInputLabel zButtonLabel;
    GameInputLabel dpadUpLabel;
    GameInputLabel dpadDownLabel;
    GameInputLabel dpadLeftLabel;
    GameInputLabel dpadRightLabel;
    GameInputLabel leftShoulderButtonLabel;
    GameInputLabel rightShoulderButtonLabel;
    GameInputLabel leftThumbstickButtonLabel;
    GameInputLabel rightThumbstickButtonLabel;
    std::uint32_t extraButtonCount;
    std::uint32_t extraAxisCount;
};

// Which motion sensors a device has: the bits of its sensors info.
enum GameInputSensorsKind : std::uint32_t {
    GameInputSensorsNone = 0x00000000,
    GameInputSensorsAccelerometer = 0x00000001,
    GameInputSensorsGyrometer = 0x00000002,
    GameInputSensorsCompass = 0x00000004,
    GameInputSensorsOrientation = 0x00000008,
};

struct GameInputSensorsInfo {
    std::uint32_t supportedSensors;  // GameInputSensorsKind bits
};

// Only the fields named here are read; the rest is opaque to the module.
struct GameInputDeviceInfo {
    std::uint16_t vendorId;   // USB vendor id
    std::uint16_t productId;  // USB product id
    std::uint8_t opaqueHead[22];
    AppLocalDeviceId deviceId;
    std::uint8_t opaqueMiddle[34];
    std::int32_t deviceFamily;  // read by the check program's field test, not the module
    GameInputKind supportedInput;                   // kind bits
    std::uint32_t supportedRumbleMotors;            // GameInputRumbleMotors bits
    GameInputSystemButtons supportedSystemButtons;  // what its system-button callbacks can say
    std::uint8_t opaqueBeforeName[20];
    const char* displayName;
    std::uint8_t opaqueBeforeSensorsInfo[24];
    const GameInputSensorsInfo* sensorsInfo;  // null for a device without sensors
    std::uint8_t opaqueBeforeGamepadInfo[24];
    const GameInputGamepadInfo* gamepadInfo;  // null for a device GameInput knows no gamepad info of
    std::uint8_t opaqueTail[56];
};

// Motor speeds from 0 to 1; all zeros stops the rumble.
struct GameInputRumbleParams {
    float lowFrequency;
    float highFrequency;
    float leftTrigger;
    float rightTrigger;
};

struct GameInputGamepadState {
    std::uint32_t buttons;
    float leftTrigger;
    float rightTrigger;
    float leftThumbstickX;
    float leftThumbstickY;
    float rightThumbstickX;
    float rightThumbstickY;
};

// A flight stick's hat is also in its buttons word, which the module reads.
struct GameInputFlightStickState {
    std::uint32_t buttons;
    GameInputSwitchPosition hatSwitch;
    float roll;      // -1 to 1
    float pitch;     // -1 to 1
    float yaw;       // -1 to 1
    float throttle;  // -1 to 1, as Microsoft's reference gives it (a wheel's pedals are 0 to 1)
};

// A reading's motion sensors, in the device's axes: X to its right, Y out
// of its face, Z out of its bottom edge, toward the player. Each group holds
// only when the device's sensors info has its sensor.
struct GameInputSensorsState {
    float accelerationInGX;  // g, gravity included: {0, 1, 0} flat on a table
    float accelerationInGY;
    float accelerationInGZ;
    float angularVelocityInRadPerSecX;  // rad/s
    float angularVelocityInRadPerSecY;
    float angularVelocityInRadPerSecZ;
    float headingInDegreesFromMagneticNorth;  // the compass, 0 to 360
    std::int32_t headingAccuracy;
    float orientationW;  // a quaternion
    float orientationX;
    float orientationY;
    float orientationZ;
};

struct GameInputArcadeStickState {
    std::uint32_t buttons;
};

struct GameInputRacingWheelState {
    std::uint32_t buttons;
    std::int32_t patternShifterGear;
    float wheel;      // -1 to 1
    float throttle;   // 0 to 1
    float brake;      // 0 to 1
    float clutch;     // 0 to 1
    float handbrake;  // 0 to 1
};

static_assert(alignof(AppLocalDeviceId) == 1);
static_assert(offsetof(GameInputDeviceInfo, vendorId) == 0);
static_assert(offsetof(GameInputDeviceInfo, productId) == 2);
static_assert(offsetof(GameInputDeviceInfo, deviceId) == 26);
static_assert(offsetof(GameInputDeviceInfo, deviceFamily) == 92);
static_assert(offsetof(GameInputDeviceInfo, supportedInput) == 96);
static_assert(offsetof(GameInputDeviceInfo, supportedRumbleMotors) == 100);
static_assert(offsetof(GameInputDeviceInfo, supportedSystemButtons) == 104);
static_assert(offsetof(GameInputDeviceInfo, displayName) == 128);
static_assert(offsetof(GameInputDeviceInfo, sensorsInfo) == 160);
static_assert(offsetof(GameInputDeviceInfo, gamepadInfo) == 192);
static_assert(sizeof(GameInputDeviceInfo) == 256);
static_assert(sizeof(GameInputGamepadInfo) == 76 && alignof(GameInputGamepadInfo) == 4);
static_assert(offsetof(GameInputGamepadInfo, menuButtonLabel) == 4);
static_assert(offsetof(GameInputGamepadInfo, viewButtonLabel) == 8);
static_assert(offsetof(GameInputGamepadInfo, aButtonLabel) == 12);
static_assert(offsetof(GameInputGamepadInfo, bButtonLabel) == 16);
static_assert(offsetof(GameInputGamepadInfo, xButtonLabel) == 24);
static_assert(offsetof(GameInputGamepadInfo, yButtonLabel) == 28);
static_assert(offsetof(GameInputGamepadInfo, dpadUpLabel) == 36);
static_assert(offsetof(GameInputGamepadInfo, dpadRightLabel) == 48);
static_assert(offsetof(GameInputGamepadInfo, leftShoulderButtonLabel) == 52);
static_assert(offsetof(GameInputGamepadInfo, rightShoulderButtonLabel) == 56);
static_assert(offsetof(GameInputGamepadInfo, leftThumbstickButtonLabel) == 60);
static_assert(offsetof(GameInputGamepadInfo, rightThumbstickButtonLabel) == 64);
static_assert(offsetof(GameInputGamepadInfo, extraButtonCount) == 68);
static_assert(offsetof(GameInputGamepadInfo, extraAxisCount) == 72);
static_assert(sizeof(GameInputGamepadState) == 28);
static_assert(offsetof(GameInputGamepadState, leftTrigger) == 4);
static_assert(offsetof(GameInputGamepadState, rightThumbstickY) == 24);
static_assert(sizeof(GameInputFlightStickState) == 24);
static_assert(offsetof(GameInputFlightStickState, hatSwitch) == 4);
static_assert(offsetof(GameInputFlightStickState, roll) == 8);
static_assert(offsetof(GameInputFlightStickState, throttle) == 20);
static_assert(sizeof(GameInputSensorsInfo) == 4);
static_assert(sizeof(GameInputSensorsState) == 48 && alignof(GameInputSensorsState) == 4);
static_assert(offsetof(GameInputSensorsState, accelerationInGY) == 4);
static_assert(offsetof(GameInputSensorsState, accelerationInGZ) == 8);
static_assert(offsetof(GameInputSensorsState, angularVelocityInRadPerSecX) == 12);
static_assert(offsetof(GameInputSensorsState, angularVelocityInRadPerSecY) == 16);
static_assert(offsetof(GameInputSensorsState, angularVelocityInRadPerSecZ) == 20);
static_assert(offsetof(GameInputSensorsState, headingInDegreesFromMagneticNorth) == 24);
static_assert(offsetof(GameInputSensorsState, headingAccuracy) == 28);
static_assert(offsetof(GameInputSensorsState, orientationW) == 32);
static_assert(offsetof(GameInputSensorsState, orientationX) == 36);
static_assert(offsetof(GameInputSensorsState, orientationY) == 40);
static_assert(offsetof(GameInputSensorsState, orientationZ) == 44);
static_assert(sizeof(GameInputArcadeStickState) == 4);
static_assert(sizeof(GameInputRacingWheelState) == 28);
static_assert(offsetof(GameInputRacingWheelState, patternShifterGear) == 4);
static_assert(offsetof(GameInputRacingWheelState, wheel) == 8);
static_assert(offsetof(GameInputRacingWheelState, handbrake) == 24);
static_assert(sizeof(bool) == 1, "controller buttons are one byte each");
static_assert(sizeof(GameInputRumbleParams) == 16 && alignof(GameInputRumbleParams) == 4);
static_assert(offsetof(GameInputRumbleParams, rightTrigger) == 12);

// Slots 0 to 2 of every GameInput interface.
class IGameInputUnknown {
public:
    virtual GameInputResult QueryInterface(const GameInputGuid& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    IGameInputUnknown() = default;
    IGameInputUnknown(const IGameInputUnknown&) = default;
    IGameInputUnknown& operator=(const IGameInputUnknown&) = default;
    ~IGameInputUnknown() = default;
};

class IGameInputDevice : public IGameInputUnknown {
public:
    virtual GameInputResult GetDeviceInfo(const GameInputDeviceInfo** info) = 0;  // 3
    virtual void DeviceSlot4() = 0;
    virtual void DeviceSlot5() = 0;
    virtual void DeviceSlot6() = 0;
    virtual void DeviceSlot7() = 0;
    virtual void DeviceSlot8() = 0;
    // The state lasts until it is changed: the runtime has no timeout.
    virtual void SetRumbleState(const GameInputRumbleParams* params) = 0;  // 9
    virtual void DeviceSlot10() = 0;
    virtual void DeviceSlot11() = 0;
    virtual void DeviceSlot12() = 0;
    virtual void DeviceSlot13() = 0;
    virtual void DeviceSlot14() = 0;
    virtual void DeviceSlot15() = 0;
    virtual void DeviceSlot16() = 0;
    virtual void DeviceSlot17() = 0;
};

// Each typed state call answers false when the reading holds no state of its kind.
class IGameInputReading : public IGameInputUnknown {
public:
    virtual GameInputKind GetInputKind() = 0;                 // 3
    virtual std::uint64_t GetTimestamp() = 0;                 // 4, microseconds
    virtual void GetDevice(IGameInputDevice** device) = 0;    // 5, with a reference
    virtual std::uint32_t GetControllerAxisCount() = 0;       // 6
    // Each of these writes at most `count` entries and answers how many it wrote.
    virtual std::uint32_t GetControllerAxisState(std::uint32_t count, float* axes) = 0;  // 7, 0 to 1
    virtual std::uint32_t GetControllerButtonCount() = 0;                                 // 8
    virtual std::uint32_t GetControllerButtonState(std::uint32_t count, bool* buttons) = 0;  // 9
    virtual std::uint32_t GetControllerSwitchCount() = 0;                                    // 10
    virtual std::uint32_t GetControllerSwitchState(std::uint32_t count,
                                                   GameInputSwitchPosition* positions) = 0;  // 11
    virtual void ReadingSlot12() = 0;  // keys and mouse
    virtual void ReadingSlot13() = 0;
    virtual void ReadingSlot14() = 0;
    virtual bool GetSensorsState(GameInputSensorsState* state) = 0;          // 15
    virtual bool GetArcadeStickState(GameInputArcadeStickState* state) = 0;  // 16
    virtual bool GetFlightStickState(GameInputFlightStickState* state) = 0;  // 17
    virtual bool GetGamepadState(GameInputGamepadState* state) = 0;          // 18
    virtual bool GetRacingWheelState(GameInputRacingWheelState* state) = 0;  // 19
    virtual void ReadingSlot20() = 0;  // the raw report
};

class IGameInputDispatcher : public IGameInputUnknown {
public:
    virtual bool Dispatch(std::uint64_t quotaInMicroseconds) = 0;  // 3
};

using GameInputDeviceCallback = void (*)(GameInputCallbackToken callbackToken, void* context,
                                         IGameInputDevice* device, std::uint64_t timestamp,
                                         GameInputDeviceStatus currentStatus,
                                         GameInputDeviceStatus previousStatus);

using GameInputSystemButtonCallback = void (*)(GameInputCallbackToken callbackToken, void* context,
                                               IGameInputDevice* device, std::uint64_t timestamp,
                                               GameInputSystemButtons currentButtons,
                                               GameInputSystemButtons previousButtons);

class IGameInput : public IGameInputUnknown {
public:
    // Microseconds, on the clock that readings' timestamps are on.
    virtual std::uint64_t GetCurrentTimestamp() = 0;  // 3
    virtual GameInputResult GetCurrentReading(GameInputKind inputKind, IGameInputDevice* device,
                                              IGameInputReading** reading) = 0;  // 4
    // The device's next reading of the kind after `referenceReading`, with a
    // reference: readings are singletons, kept for about half a second.
    virtual GameInputResult GetNextReading(IGameInputReading* referenceReading, GameInputKind inputKind,
                                           IGameInputDevice* device, IGameInputReading** reading) = 0;  // 5
    virtual void GameInputSlot6() = 0;  // GetPreviousReading
    virtual void GameInputSlot7() = 0;
    virtual GameInputResult RegisterDeviceCallback(
        IGameInputDevice* device, GameInputKind inputKind, GameInputDeviceStatus statusFilter,
        GameInputEnumerationKind enumerationKind, void* context, GameInputDeviceCallback callbackFunc,
        GameInputCallbackToken* callbackToken) = 0;  // 8
    // A null device: every device. Its callbacks run inside Dispatch, in
    // one queue with the device callbacks.
    virtual GameInputResult RegisterSystemButtonCallback(IGameInputDevice* device,
                                                         GameInputSystemButtons buttonFilter, void* context,
                                                         GameInputSystemButtonCallback callbackFunc,
                                                         GameInputCallbackToken* callbackToken) = 0;  // 9
    virtual void GameInputSlot10() = 0;
    virtual void GameInputSlot11() = 0;
    virtual bool UnregisterCallback(GameInputCallbackToken callbackToken) = 0;     // 12
    virtual GameInputResult CreateDispatcher(IGameInputDispatcher** dispatcher) = 0;  // 13
    virtual void GameInputSlot14() = 0;
    virtual void GameInputSlot15() = 0;
    // For this object from now on; it has no result.
    virtual void SetFocusPolicy(GameInputFocusPolicy policy) = 0;  // 16
};

// No such reading: GetCurrentReading's answer for a kind the device has no
// reading of, GetNextReading's when nothing is newer than the reference.
inline constexpr GameInputResult kGameInputReadingNotFound = static_cast<GameInputResult>(0x838A0003);
// GetNextReading's answer for a reference that has left the history.
inline constexpr GameInputResult kGameInputReferenceReadingTooOld = static_cast<GameInputResult>(0x838A0004);
// The answer for a device that is not connected (GAMEINPUT_E_DEVICE_DISCONNECTED).
inline constexpr GameInputResult kGameInputDeviceDisconnected = static_cast<GameInputResult>(0x838A0001);
static_assert(kGameInputReadingNotFound < 0 && kGameInputReferenceReadingTooOld < 0 && kGameInputDeviceDisconnected < 0,
              "the module tests results by their sign");

// The runtime's creation entry, as exported by its library.
using GameInputInitializeFunction = GameInputResult (*)(const GameInputGuid* iid, void** object);
