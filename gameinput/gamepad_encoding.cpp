#include "gamepad_encoding.h"

#include "report_keys.h"
#include "report_layouts.h"

#include <span>

void EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state, ReportForm form, JsonValue& pad) {
    JsonMembers& members = pad.get_ref<JsonMembers&>();
    JsonElements& axes = AddArray(members, kAxesKey);
    axes.reserve(std::size(kGamepadAxes));
    for (const AxisRow<GamepadState>& row : kGamepadAxes) {
        axes.emplace_back(AxisValue(row, state));
    }
    // The home button's state is the system-button callback's, not the reading's.
    const GameInputSystemButtons system = entry.guide.Pressed() ? GameInputSystemButtonGuide : GameInputSystemButtonNone;
    JsonElements& buttons = AddArray(members, kButtonsKey);
    const std::size_t shown = GamepadButtonsShown(form, entry.paddles);
    buttons.reserve(shown);
    for (const ButtonRow<GamepadState>& row : std::span(kGamepadButtons).first(shown)) {
        AddButton(buttons, ButtonPressed(row, state, system), ButtonValue(row, state, system));
    }
    AddPadDescription(entry, form, members);
}
