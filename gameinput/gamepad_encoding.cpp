#include "gamepad_encoding.h"

#include "report_keys.h"
#include "report_layouts.h"

void EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state, ReportForm form, JsonValue& pad) {
    JsonMembers& members = pad.get_ref<JsonMembers&>();
    JsonElements& axes = AddArray(members, kAxesKey);
    axes.reserve(std::size(kGamepadAxes));
    for (const AxisRow<GamepadState>& row : kGamepadAxes) {
        axes.emplace_back(AxisValue(row, state));
    }
    JsonElements& buttons = AddArray(members, kButtonsKey);
    buttons.reserve(std::size(kGamepadButtons));
    for (const ButtonRow<GamepadState>& row : kGamepadButtons) {
        AddButton(buttons, ButtonPressed(row, state), ButtonValue(row, state));
    }
    AddPadDescription(entry, form, members);
}
