// One gamepad's state as its pad object's values, in the standard gamepad
// layout (kGamepadLayout): sixteen buttons, four axes with Y pointing down.
#pragma once

#include "pad_values.h"
#include "platform/gameinput_interface.h"

void ReadGamepadValues(const GameInputGamepadState& state, PadValues& values);
