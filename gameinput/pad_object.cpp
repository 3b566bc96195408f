#include "pad_object.h"

#include "report_keys.h"

void FillButton(JsonMembers& button, bool pressed, double value) {
    AddMember(button, kPressedKey, pressed);
    AddMember(button, kValueKey, value);
}

void AddButton(JsonElements& buttons, bool pressed, double value) {
    FillButton(buttons.emplace_back(JsonValue::value_t::object).get_ref<JsonMembers&>(), pressed, value);
}

namespace {

JsonString Text(std::string_view text) { return JsonString(text.data(), text.size()); }

// One text per button of the gamepad's object, in its order.
void AddLabels(const DeviceEntry& entry, ReportForm form, JsonMembers& members) {
    JsonElements& labels = AddArray(members, kLabelsKey);
    const std::size_t shown = GamepadButtonsShown(form, entry.paddles);
    labels.reserve(shown);
    for (std::size_t button = 0; button < shown; ++button) {
        labels.emplace_back(Text(entry.labels[button]));
    }
}

}  // namespace

void AddPadDescription(const DeviceEntry& entry, ReportForm form, JsonMembers& members) {
    AddMember(members, kIdKey, Text(entry.displayName));
    AddMember(members, kIndexKey, static_cast<std::int64_t>(entry.index));
    if (form == ReportForm::Extended) {
        const ControllerKindInfo& kind = InfoOf(entry.kind);
        AddMember(members, kKindKey, Text(kind.name));
        if (entry.kind == ControllerKind::Gamepad) {
            AddLabels(entry, form, members);
        }
        AddMember(members, kMappingKey, Text(kind.mapping));
        AddMember(members, kProductIdKey, static_cast<std::uint64_t>(entry.productId));
        AddMember(members, kVendorIdKey, static_cast<std::uint64_t>(entry.vendorId));
    }
    // Always empty in plain reports; extended ones list what the pad's motors can play.
    JsonElements& effects = AddArray(members, kVibrationEffectsKey);
    if (form == ReportForm::Extended) {
        for (const EffectTypeName& effect : kEffectTypes) {
            if (CanPlay(entry.rumbleMotors, effect.type)) {
                effects.emplace_back(Text(effect.name));
            }
        }
    }
}
