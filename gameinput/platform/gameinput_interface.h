// Our own declarations of the GameInput operations the module uses, laid out
// as the runtime's binary interface (API version 3) so that the Windows DLL
// works with the real runtime and not only with the test stand-in. Slots the
// module never calls are placeholders that keep the others in place.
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

inline constexpr GameInputKind GameInputKindGamepad = 0x00040000;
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
};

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

// Only the fields named here are read; the rest is opaque to the module.
struct GameInputDeviceInfo {
    std::uint16_t vendorId;   // USB vendor id
    std::uint16_t productId;  // USB product id
    std::uint8_t opaqueHead[22];
    AppLocalDeviceId deviceId;
    std::uint8_t opaqueMiddle[42];
    std::uint32_t supportedRumbleMotors;  // GameInputRumbleMotors bits
    std::uint8_t opaqueBeforeName[24];
    const char* displayName;
    std::uint8_t opaqueTail[120];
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

static_assert(alignof(AppLocalDeviceId) == 1);
static_assert(offsetof(GameInputDeviceInfo, vendorId) == 0);
static_assert(offsetof(GameInputDeviceInfo, productId) == 2);
static_assert(offsetof(GameInputDeviceInfo, deviceId) == 26);
static_assert(offsetof(GameInputDeviceInfo, supportedRumbleMotors) == 100);
static_assert(offsetof(GameInputDeviceInfo, displayName) == 128);
static_assert(sizeof(GameInputDeviceInfo) == 256);
static_assert(sizeof(GameInputGamepadState) == 28);
static_assert(offsetof(GameInputGamepadState, leftTrigger) == 4);
static_assert(offsetof(GameInputGamepadState, rightThumbstickY) == 24);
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

class IGameInputReading : public IGameInputUnknown {
public:
    virtual void ReadingSlot3() = 0;
    virtual void ReadingSlot4() = 0;
    virtual void ReadingSlot5() = 0;
    virtual void ReadingSlot6() = 0;
    virtual void ReadingSlot7() = 0;
    virtual void ReadingSlot8() = 0;
    virtual void ReadingSlot9() = 0;
    virtual void ReadingSlot10() = 0;
    virtual void ReadingSlot11() = 0;
    virtual void ReadingSlot12() = 0;
    virtual void ReadingSlot13() = 0;
    virtual void ReadingSlot14() = 0;
    virtual void ReadingSlot15() = 0;
    virtual void ReadingSlot16() = 0;
    virtual void ReadingSlot17() = 0;
    virtual bool GetGamepadState(GameInputGamepadState* state) = 0;  // 18
};

class IGameInputDispatcher : public IGameInputUnknown {
public:
    virtual bool Dispatch(std::uint64_t quotaInMicroseconds) = 0;  // 3
};

using GameInputDeviceCallback = void (*)(GameInputCallbackToken callbackToken, void* context,
                                         IGameInputDevice* device, std::uint64_t timestamp,
                                         GameInputDeviceStatus currentStatus,
                                         GameInputDeviceStatus previousStatus);

class IGameInput : public IGameInputUnknown {
public:
    virtual void GameInputSlot3() = 0;
    virtual GameInputResult GetCurrentReading(GameInputKind inputKind, IGameInputDevice* device,
                                              IGameInputReading** reading) = 0;  // 4
    virtual void GameInputSlot5() = 0;
    virtual void GameInputSlot6() = 0;
    virtual void GameInputSlot7() = 0;
    virtual GameInputResult RegisterDeviceCallback(
        IGameInputDevice* device, GameInputKind inputKind, GameInputDeviceStatus statusFilter,
        GameInputEnumerationKind enumerationKind, void* context, GameInputDeviceCallback callbackFunc,
        GameInputCallbackToken* callbackToken) = 0;  // 8
    virtual void GameInputSlot9() = 0;
    virtual void GameInputSlot10() = 0;
    virtual void GameInputSlot11() = 0;
    virtual bool UnregisterCallback(GameInputCallbackToken callbackToken) = 0;     // 12
    virtual GameInputResult CreateDispatcher(IGameInputDispatcher** dispatcher) = 0;  // 13
};

// The runtime's creation entry, as exported by its library.
using GameInputInitializeFunction = GameInputResult (*)(const GameInputGuid* iid, void** object);
