// One gamepad's state as its object in the report, in the standard gamepad
// layout: sixteen buttons, four axes with Y pointing down.
#pragma once

#include "device_registry.h"
#include "json_text.h"
#include "platform/gameinput_interface.h"

#include <cstdint>

// The pad objects of a report. Extended ones also carry the USB ids and the
// vibration effects the pad can play; a page gets them only when its "init"
// asked, so pages that do not see no change.
enum class ReportForm { Plain, Extended };

JsonValue EncodeButton(std::uint32_t buttons, std::uint32_t flag);

// Fills `pad`, an empty object, where it lies: nothing is built twice, and a
// failure halfway leaves a partial object for its owner to drop.
void EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state, ReportForm form, JsonValue& pad);
JsonValue EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state, ReportForm form);
