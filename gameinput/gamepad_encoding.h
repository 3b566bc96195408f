// One gamepad's state as its object in the report, in the standard gamepad
// layout (kGamepadLayout): four axes with Y pointing down, sixteen buttons,
// in extended reports the home button and an Elite pad's paddles after them.
#pragma once

#include "device_registry.h"
#include "json_text.h"
#include "pad_object.h"
#include "platform/gameinput_interface.h"

// Fills `pad`, an empty object, where it lies: nothing is built twice, and a
// failure halfway leaves a partial object for its owner to drop.
void EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state, ReportForm form, JsonValue& pad);
