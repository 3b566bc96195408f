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

JsonValue EncodeTrigger(float value) {
    // A NaN compares false and so is not pressed.
    return {{"pressed", value >= kTriggerPressedAt}, {"value", static_cast<double>(value)}};
}

}  // namespace

JsonValue EncodeButton(std::uint32_t buttons, std::uint32_t flag) {
    const bool pressed = (buttons & flag) != 0;
    return {{"pressed", pressed}, {"value", pressed ? 1.0 : 0.0}};
}

JsonValue EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state) {
    JsonValue buttons = JsonValue::array();
    for (const ButtonSource& source : kButtonTable) {
        switch (source.kind) {
        case ButtonSource::Flag:
            buttons.push_back(EncodeButton(state.buttons, source.flag));
            break;
        case ButtonSource::LeftTrigger:
            buttons.push_back(EncodeTrigger(state.leftTrigger));
            break;
        case ButtonSource::RightTrigger:
            buttons.push_back(EncodeTrigger(state.rightTrigger));
            break;
        }
    }
    JsonValue axes = JsonValue::array();
    for (const AxisSource& source : kAxisTable) {
        const float value = state.*source.field;
        axes.push_back(static_cast<double>(source.negated ? FlipSign(value) : value));
    }
    return {
        {"axes", std::move(axes)},
        {"buttons", std::move(buttons)},
        {"id", entry.displayName},
        {"index", static_cast<std::int64_t>(entry.index)},
        {"vibrationEffects", JsonValue::array()},
    };
}
