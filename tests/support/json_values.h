// The module's JSON values as texts, for tests that check them one at a
// time: a whole value's text, a gamepad object built alone, one button.
#pragma once

#include "gameinput/device_registry.h"
#include "gameinput/json_text.h"
#include "gameinput/pad_object.h"
#include "gameinput/platform/gameinput_interface.h"

#include <cstdint>
#include <string>

// The module's text of `document` (WriteJsonText) as a standard string.
std::string ToJsonText(const JsonValue& document);

// A gamepad's object as the module encodes it into a report.
JsonValue EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state, ReportForm form);

// A digital button's object, pressed when `flag` is set in `buttons`.
JsonValue EncodeButton(std::uint32_t buttons, std::uint32_t flag);
