// A device as the stand-in hands it out: its information record, the states
// it was given, the results it is scripted to give, and the motors' state.
#pragma once

#include "runtime.h"

#include <string>
#include <vector>

namespace standin {

// What a reading takes from its device when it is made: the states of every
// kind, the kinds the device supports, and which typed state calls may answer.
struct DeviceStates : FakeKindStates {
    GameInputKind kinds = 0;  // the device's supportedInput, as a reading took it
    // The most values each controller state call writes, as the device is
    // scripted when the call is made.
    std::uint32_t axesWritten = kFakeControllerCapacity;
    std::uint32_t buttonsWritten = kFakeControllerCapacity;
    std::uint32_t switchesWritten = kFakeControllerCapacity;
    bool answers[kFakeOperationCount] = {};  // by FakeOperation, for the typed state calls
};

class FakeDeviceObject final : public Counted<IGameInputDevice> {
public:
    FakeDeviceObject(Account& account, FakeDevice handle, const std::uint8_t (&id)[32], const char* displayName);

    void SetRumbleMotors(std::uint32_t motors) { info_.supportedRumbleMotors = motors; }
    void SetUsbIds(std::uint16_t vendorId, std::uint16_t productId);
    void SetDeviceFamily(std::int32_t family) { info_.deviceFamily = family; }
    void SetDisplayName(const char* displayName);
    void SetSupportedInput(GameInputKind kinds);
    GameInputKind SupportedInput() const { return info_.supportedInput; }
    // Until set, a gamepad's defaults, or none for another kind (as its kind is now).
    void SetGamepadInfo(const GameInputGamepadInfo* info);
    void SetSupportedSystemButtons(GameInputSystemButtons buttons);
    GameInputSystemButtons SupportedSystemButtons() const { return info_.supportedSystemButtons; }
    void SetSensorsInfo(const GameInputSensorsInfo* info);

    GameInputResult GetDeviceInfo(const GameInputDeviceInfo** info) override;
    void DeviceSlot4() override { Unexpected(4); }
    void DeviceSlot5() override { Unexpected(5); }
    void DeviceSlot6() override { Unexpected(6); }
    void DeviceSlot7() override { Unexpected(7); }
    void DeviceSlot8() override { Unexpected(8); }
    void SetRumbleState(const GameInputRumbleParams* params) override;
    void DeviceSlot10() override { Unexpected(10); }
    void DeviceSlot11() override { Unexpected(11); }
    void DeviceSlot12() override { Unexpected(12); }
    void DeviceSlot13() override { Unexpected(13); }
    void DeviceSlot14() override { Unexpected(14); }
    void DeviceSlot15() override { Unexpected(15); }
    void DeviceSlot16() override { Unexpected(16); }
    void DeviceSlot17() override { Unexpected(17); }

    FakeDevice Handle() const { return handle_; }

    // The states a reading made now holds; the answers as the device is scripted.
    DeviceStates states;
    GameInputResult infoResult = 0;
    GameInputResult readingResult = 0;
    GameInputResult nextReadingResult = 0;
    GameInputResult sensorsReadingResult = 0;  // GetCurrentReading's, of the sensors kind
    bool sensorsApart = false;  // its sensor state in readings of their own
    GameInputRumbleParams rumble{};
    GameInputSystemButtons systemButtons = GameInputSystemButtonNone;  // held down now
    GameInputSystemButtons systemButtonsTold = GameInputSystemButtonNone;  // as the runtime last reported them
    // Its readings, oldest first; none before its first connection.
    std::vector<FakeReadingObject*> history;
    // Readings that left the history while calls were not recorded, whose
    // objects a new reading takes once the module no longer holds them.
    std::vector<FakeReadingObject*> retired;

private:
    // The gamepad info and system buttons of a device that was given none, by its kind.
    void KindDefaults();

    FakeDevice handle_;
    GameInputDeviceInfo info_;
    std::string name_;
    bool hasName_ = false;
    GameInputGamepadInfo gamepadInfo_{};
    GameInputSensorsInfo sensorsInfo_{};
    bool gamepadInfoSet_ = false;
    bool systemButtonsSet_ = false;
};

}  // namespace standin
