// The registry of connected game controllers, gamepads and every other kind
// alike: one entry per device, in order of registration, each with the lowest
// index free when it connected.
#pragma once

#include "controller_kind.h"
#include "gamepad_labels.h"
#include "platform/gameinput_interface.h"
#include "references.h"
#include "system_buttons.h"
#include "vibration_effects.h"

#include <cstdint>
#include <string>

struct DeviceEntry {
    Reference<IGameInputDevice> device;  // taken on entry, dropped on removal
    std::string idText;                   // the registry's key
    std::string displayName;
    std::uint16_t vendorId = 0;           // USB ids, for extended reports
    std::uint16_t productId = 0;
    std::int32_t index = 0;
    ControllerKind kind = ControllerKind::Gamepad;  // decided at connection
    bool reported = false;                // set by the first poll that read the device
    // Cleared as a registration starts; set when its blocking enumeration
    // announces the device (this very object) as connected.
    bool announced = true;
    std::uint32_t rumbleMotors = 0;       // GameInputRumbleMotors bits
    Effect effect;
    // A gamepad's, for extended reports: its home button as the system-button
    // callback tells it, and its paddles and labels, read at connection.
    GuideButton guide;
    bool paddles = false;
    GamepadLabels labels{};
    // For extended reports: the motion sensors its record lists at
    // connection (pad_motion.h), 0 for none: then its objects have no "motion".
    std::uint32_t motionSensors = 0;
    // In frame reports, one reference to the reading the last report showed,
    // where the next poll's walk through GameInput's history starts; null
    // otherwise. Dropped before the device's reference and GameInput's.
    Reference<IGameInputReading> lastReading;
    // Likewise, in frame reports of a pad with a gyrometer, the sensors'
    // reading the last report showed, where the next poll's sum of its turns
    // starts. Dropped with lastReading, after it.
    Reference<IGameInputReading> lastMotionReading;
};

// 64 lowercase hexadecimal digits, high nibble first.
std::string DeviceIdToHex(const AppLocalDeviceId& id);

// Registered as GameInput's device callback; the context is the extension.
void OnDeviceCallback(GameInputCallbackToken callbackToken, void* context, IGameInputDevice* device,
                      std::uint64_t timestamp, GameInputDeviceStatus currentStatus,
                      GameInputDeviceStatus previousStatus);
