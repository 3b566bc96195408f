// One gamepad's state as its object in the report, in the standard gamepad
// layout: sixteen buttons, four axes with Y pointing down.
#pragma once

#include "device_registry.h"
#include "json_text.h"
#include "platform/gameinput_interface.h"

#include <cstdint>

JsonValue EncodeButton(std::uint32_t buttons, std::uint32_t flag);
JsonValue EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state);
