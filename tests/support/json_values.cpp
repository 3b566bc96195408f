#include "json_values.h"

#include "gameinput/pad_reading.h"

std::string ToJsonText(const JsonValue& document) {
    const JsonString text = WriteJsonText(document);
    return std::string(text.data(), text.size());
}

JsonValue EncodeGamepad(const DeviceEntry& entry, const GameInputGamepadState& state, ReportForm form) {
    PadValues values;
    ReadGamepadValues(entry, form, state, values);
    JsonValue pad(JsonValue::value_t::object);
    EncodePad(entry, values, form, nullptr, nullptr, pad);
    return pad;
}

JsonValue EncodeButton(std::uint32_t buttons, std::uint32_t flag) {
    JsonValue button(JsonValue::value_t::object);
    const bool pressed = (buttons & flag) != 0;
    FillButton(button.get_ref<JsonMembers&>(), pressed, pressed ? 1.0 : 0.0);
    return button;
}
