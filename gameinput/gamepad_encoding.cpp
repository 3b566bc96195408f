#include "gamepad_encoding.h"

static_assert(std::size(kGamepadAxes) <= kMaxPadAxes && std::size(kGamepadButtons) <= kMaxPadButtons);

void ReadGamepadValues(const GameInputGamepadState& state, PadValues& values) {
    values.axisCount = 0;
    for (const AxisRow<GamepadState>& row : kGamepadAxes) {
        values.axes[values.axisCount++] = AxisValue(row, state);
    }
    values.buttonCount = 0;
    for (const ButtonRow<GamepadState>& row : kGamepadButtons) {
        values.buttons[values.buttonCount++] = {ButtonPressed(row, state), ButtonValue(row, state)};
    }
}
