#include "gamepad_encoding.h"

#include <array>
#include <bit>
#include <utility>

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

using Members = JsonValue::object_t;
using Elements = JsonValue::array_t;

// Members are added in key order, so each goes in at the map's end without a search.
template <typename Value>
JsonValue& AddMember(Members& members, const char* key, Value&& value) {
    return members.emplace_hint(members.end(), key, std::forward<Value>(value))->second;
}

void FillButton(Members& button, bool pressed, double value) {
    AddMember(button, "pressed", pressed);
    AddMember(button, "value", value);
}

bool FlagPressed(std::uint32_t buttons, std::uint32_t flag) { return (buttons & flag) != 0; }

void FillButton(Members& button, const ButtonSource& source, const GameInputGamepadState& state) {
    switch (source.kind) {
    case ButtonSource::Flag: {
        const bool pressed = FlagPressed(state.buttons, source.flag);
        return FillButton(button, pressed, pressed ? 1.0 : 0.0);
    }
    // A NaN compares false and so is not pressed.
    case ButtonSource::LeftTrigger:
        return FillButton(button, state.leftTrigger >= kTriggerPressedAt, static_cast<double>(state.leftTrigger));
    case ButtonSource::RightTrigger:
        return FillButton(button, state.rightTrigger >= kTriggerPressedAt, static_cast<double>(state.rightTrigger));
    }
}

}  // namespace

JsonValue EncodeButton(std::uint32_t buttons, std::uint32_t flag) {
    JsonValue button(JsonValue::value_t::object);
    const bool pressed = FlagPressed(buttons, flag);
    FillButton(button.get_ref<Members&>(), pressed, pressed ? 1.0 : 0.0);
    return button;
}

void EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state, ReportForm form, JsonValue& pad) {
    Members& members = pad.get_ref<Members&>();
    Elements& axes = AddMember(members, "axes", JsonValue::value_t::array).get_ref<Elements&>();
    axes.reserve(kAxisTable.size());
    for (const AxisSource& source : kAxisTable) {
        const float value = state.*source.field;
        axes.emplace_back(static_cast<double>(source.negated ? FlipSign(value) : value));
    }
    Elements& buttons = AddMember(members, "buttons", JsonValue::value_t::array).get_ref<Elements&>();
    buttons.reserve(kButtonTable.size());
    for (const ButtonSource& source : kButtonTable) {
        FillButton(buttons.emplace_back(JsonValue::value_t::object).get_ref<Members&>(), source, state);
    }
    AddMember(members, "id", JsonString(entry.displayName.data(), entry.displayName.size()));
    AddMember(members, "index", static_cast<std::int64_t>(entry.index));
    if (form == ReportForm::Extended) {
        AddMember(members, "productId", static_cast<std::uint64_t>(entry.productId));
        AddMember(members, "vendorId", static_cast<std::uint64_t>(entry.vendorId));
    }
    // Always empty in plain reports; extended ones list what the pad's motors can play.
    Elements& effects = AddMember(members, "vibrationEffects", JsonValue::value_t::array).get_ref<Elements&>();
    if (form == ReportForm::Extended) {
        for (const EffectTypeName& effect : kEffectTypes) {
            if (CanPlay(entry.rumbleMotors, effect.type)) {
                effects.emplace_back(JsonString(effect.name.data(), effect.name.size()));
            }
        }
    }
}

JsonValue EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state, ReportForm form) {
    JsonValue pad(JsonValue::value_t::object);
    EncodeGamepad(entry, state, form, pad);
    return pad;
}
