// One gamepad's state as its pad object's values, in the standard gamepad
// layout (kGamepadLayout): four axes with Y pointing down, sixteen buttons,
// in extended reports the home button and an Elite pad's paddles after them.
#pragma once

#include "device_registry.h"
#include "pad_values.h"
#include "platform/gameinput_interface.h"
#include "report_form.h"

// The home button is the entry's, as the system-button callback told it:
// readings never hold it, so every reading of a poll shows it alike.
void ReadGamepadValues(const DeviceEntry& entry, ReportForm form, const GameInputGamepadState& state,
                       PadValues& values);
