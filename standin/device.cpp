#include "device.h"

#include "fake_gamepad_info.h"

#include <cstdio>
#include <cstring>

namespace standin {

FakeDeviceObject::FakeDeviceObject(Account& account, FakeDevice handle, const std::uint8_t (&id)[32],
                                   const char* displayName)
    : Counted(account), handle_(handle) {
    std::memset(&info_, 0, sizeof info_);
    std::memcpy(info_.deviceId.value, id, sizeof info_.deviceId.value);
    info_.supportedRumbleMotors = GameInputRumbleLowFrequency | GameInputRumbleHighFrequency |
                                  GameInputRumbleLeftTrigger | GameInputRumbleRightTrigger;
    SetSupportedInput(GameInputKindGamepad);
    SetUsbIds(kFakeVendorId, kFakeProductId);
    SetDisplayName(displayName);
    for (bool& answers : states.answers) {
        answers = true;
    }
}

void FakeDeviceObject::SetSupportedInput(GameInputKind kinds) {
    info_.supportedInput = kinds;
    KindDefaults();
}

void FakeDeviceObject::KindDefaults() {
    const bool gamepad = (info_.supportedInput & GameInputKindGamepad) != 0;
    if (!gamepadInfoSet_) {
        gamepadInfo_ = kFakeXboxGamepadInfo;
        info_.gamepadInfo = gamepad ? &gamepadInfo_ : nullptr;
    }
    if (!systemButtonsSet_) {
        info_.supportedSystemButtons = gamepad ? GameInputSystemButtonGuide : GameInputSystemButtonNone;
    }
}

void FakeDeviceObject::SetGamepadInfo(const GameInputGamepadInfo* info) {
    gamepadInfoSet_ = true;
    if (info != nullptr) gamepadInfo_ = *info;
    info_.gamepadInfo = info != nullptr ? &gamepadInfo_ : nullptr;
}

void FakeDeviceObject::SetSupportedSystemButtons(GameInputSystemButtons buttons) {
    systemButtonsSet_ = true;
    info_.supportedSystemButtons = buttons;
}

void FakeDeviceObject::SetSensorsInfo(const GameInputSensorsInfo* info) {
    if (info != nullptr) sensorsInfo_ = *info;
    info_.sensorsInfo = info != nullptr ? &sensorsInfo_ : nullptr;
}

void FakeDeviceObject::SetUsbIds(std::uint16_t vendorId, std::uint16_t productId) {
    info_.vendorId = vendorId;
    info_.productId = productId;
}

void FakeDeviceObject::SetDisplayName(const char* displayName) {
    hasName_ = displayName != nullptr;
    name_ = hasName_ ? displayName : "";
    info_.displayName = hasName_ ? name_.c_str() : nullptr;
}

GameInputResult FakeDeviceObject::GetDeviceInfo(const GameInputDeviceInfo** info) {
    TheRuntime().Use(account_, "GetDeviceInfo");
    if (infoResult < 0) {
        return infoResult;
    }
    *info = &info_;
    return 0;
}

void FakeDeviceObject::SetRumbleState(const GameInputRumbleParams* params) {
    Runtime& runtime = TheRuntime();
    const GameInputRumbleParams state = *params;
    const auto describe = [&] {
        char text[128];
        std::snprintf(text, sizeof text, "SetRumbleState(%.9g, %.9g, %.9g, %.9g)", state.lowFrequency,
                      state.highFrequency, state.leftTrigger, state.rightTrigger);
        return std::string(text);
    };
    runtime.Use(account_, describe);
    rumble = state;
    runtime.Rumbled(*this, state);
}

}  // namespace standin
