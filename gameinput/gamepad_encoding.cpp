#include "gamepad_encoding.h"

#include <array>
#include <bit>

namespace {

struct ButtonSource {
    enum Kind { Flag, LeftTrigger, RightTrigger };
    Kind kind;
    std::uint32_t flag;
};

// Positions of the standard gamepad layout; its home button is not reported.
constexpr std::array<ButtonSource, 16> kButtonTable = {{
    {ButtonSource::Flag, GameInputGamepadA},                // 0
    {ButtonSource::Flag, GameInputGamepadB},                // 1
    {ButtonSource::Flag, GameInputGamepadX},                // 2
    {ButtonSource::Flag, GameInputGamepadY},                // 3
    {ButtonSource::Flag, GameInputGamepadLeftShoulder},     // 4
    {ButtonSource::Flag, GameInputGamepadRightShoulder},    // 5
    {ButtonSource::LeftTrigger, 0},                         // 6
    {ButtonSource::RightTrigger, 0},                        // 7
    {ButtonSource::Flag, GameInputGamepadView},             // 8
    {ButtonSource::Flag, GameInputGamepadMenu},             // 9
    {ButtonSource::Flag, GameInputGamepadLeftThumbstick},   // 10
    {ButtonSource::Flag, GameInputGamepadRightThumbstick},  // 11
    {ButtonSource::Flag, GameInputGamepadDPadUp},           // 12
    {ButtonSource::Flag, GameInputGamepadDPadDown},         // 13
    {ButtonSource::Flag, GameInputGamepadDPadLeft},         // 14
    {ButtonSource::Flag, GameInputGamepadDPadRight},        // 15
}};

struct AxisSource {
    float GameInputGamepadState::*field;
    bool negated;
};

constexpr std::array<AxisSource, 4> kAxisTable = {{
    {&GameInputGamepadState::leftThumbstickX, false},
    {&GameInputGamepadState::leftThumbstickY, true},
    {&GameInputGamepadState::rightThumbstickX, false},
    {&GameInputGamepadState::rightThumbstickY, true},
}};

constexpr float kTriggerPressedAt = 0.5f;

// Negated on the float's sign bit, so that a Y at rest (+0.0) reads -0.0.
float FlipSign(float value) { return std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) ^ 0x80000000u); }

bool FlagPressed(std::uint32_t buttons, std::uint32_t flag) { return (buttons & flag) != 0; }

void AddGamepadButton(JsonElements& buttons, const ButtonSource& source, const GameInputGamepadState& state) {
    switch (source.kind) {
    case ButtonSource::Flag: {
        const bool pressed = FlagPressed(state.buttons, source.flag);
        return AddButton(buttons, pressed, pressed ? 1.0 : 0.0);
    }
    // A NaN compares false and so is not pressed.
    case ButtonSource::LeftTrigger:
        return AddButton(buttons, state.leftTrigger >= kTriggerPressedAt, static_cast<double>(state.leftTrigger));
    case ButtonSource::RightTrigger:
        return AddButton(buttons, state.rightTrigger >= kTriggerPressedAt, static_cast<double>(state.rightTrigger));
    }
}

}  // namespace

JsonValue EncodeButton(std::uint32_t buttons, std::uint32_t flag) {
    JsonValue button(JsonValue::value_t::object);
    const bool pressed = FlagPressed(buttons, flag);
    FillButton(button.get_ref<JsonMembers&>(), pressed, pressed ? 1.0 : 0.0);
    return button;
}

void EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state, ReportForm form, JsonValue& pad) {
    JsonMembers& members = pad.get_ref<JsonMembers&>();
    JsonElements& axes = AddArray(members, "axes");
    axes.reserve(kAxisTable.size());
    for (const AxisSource& source : kAxisTable) {
        const float value = state.*source.field;
        axes.emplace_back(static_cast<double>(source.negated ? FlipSign(value) : value));
    }
    JsonElements& buttons = AddArray(members, "buttons");
    buttons.reserve(kButtonTable.size());
    for (const ButtonSource& source : kButtonTable) {
        AddGamepadButton(buttons, source, state);
    }
    AddPadDescription(entry, form, members);
}

JsonValue EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state, ReportForm form) {
    JsonValue pad(JsonValue::value_t::object);
    EncodeGamepad(entry, state, form, pad);
    return pad;
}
