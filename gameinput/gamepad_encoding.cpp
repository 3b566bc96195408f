#include "gamepad_encoding.h"

#include <span>

static_assert(std::size(kGamepadAxes) <= kMaxPadAxes && std::size(kGamepadButtons) <= kMaxPadButtons);

void ReadGamepadValues(const DeviceEntry& entry, ReportForm form, const GameInputGamepadState& state,
                       PadValues& values) {
    values.axisCount = 0;
    for (const AxisRow<GamepadState>& row : kGamepadAxes) {
        values.axes[values.axisCount++] = AxisValue(row, state);
    }
    const GameInputSystemButtons system =
        entry.guide.Pressed() ? GameInputSystemButtonGuide : GameInputSystemButtonNone;
    const std::size_t shown = GamepadButtonsShown(form, entry.paddles);
    values.buttonCount = 0;
    for (const ButtonRow<GamepadState>& row : std::span(kGamepadButtons).first(shown)) {
        values.buttons[values.buttonCount++] = {ButtonPressed(row, state, system), ButtonValue(row, state, system)};
    }
}
