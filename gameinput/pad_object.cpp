#include "pad_object.h"

#include "report_keys.h"

#include <iterator>

namespace {

// {"pressed":false,"value":0}, made on the heap when the module loads. A
// poll copies it for each button: a copy takes the map's shape as it is,
// where adding the second key compares it with the first.
JsonValue MakeButton() {
    JsonValue button(JsonValue::value_t::object);
    JsonMembers& members = button.get_ref<JsonMembers&>();
    AddMember(members, kPressedKey, false);
    AddMember(members, kValueKey, 0.0);
    return button;
}

const JsonValue kButton = MakeButton();

void SetButton(JsonMembers& button, bool pressed, double value) {
    const auto pressedMember = button.begin();
    pressedMember->second.get_ref<JsonValue::boolean_t&>() = pressed;
    std::next(pressedMember)->second.get_ref<JsonValue::number_float_t&>() = value;
}

}  // namespace

void FillButton(JsonMembers& button, bool pressed, double value) {
    button = kButton.get_ref<const JsonMembers&>();
    SetButton(button, pressed, value);
}

void AddButton(JsonElements& buttons, bool pressed, double value) {
    SetButton(buttons.emplace_back(kButton).get_ref<JsonMembers&>(), pressed, value);
}

namespace {

JsonString Text(std::string_view text) { return JsonString(text.data(), text.size()); }

// "axes" and "buttons".
void AddControls(const PadValues& values, JsonMembers& members) {
    JsonElements& axes = AddArray(members, kAxesKey);
    // Room for the exact count up front, so the array is not reallocated while it fills.
    axes.reserve(values.axisCount);
    for (std::size_t at = 0; at < values.axisCount; ++at) {
        axes.emplace_back(values.axes[at]);
    }
    JsonElements& buttons = AddArray(members, kButtonsKey);
    buttons.reserve(values.buttonCount);
    for (std::size_t at = 0; at < values.buttonCount; ++at) {
        AddButton(buttons, values.buttons[at].pressed, values.buttons[at].value);
    }
}

// One text per button of the gamepad's object, in its order.
void AddLabels(const DeviceEntry& entry, ReportForm form, JsonMembers& members) {
    JsonElements& labels = AddArray(members, kLabelsKey);
    const std::size_t shown = GamepadButtonsShown(form, entry.paddles);
    labels.reserve(shown);
    for (std::size_t button = 0; button < shown; ++button) {
        labels.emplace_back(Text(entry.labels[button]));
    }
}

// "frames", oldest first, each {"axes":…,"buttons":…,"timestamp":…}, then "framesLost".
void AddFrames(const PadFrames& frames, JsonMembers& members) {
    JsonElements& list = AddArray(members, kFramesKey);
    list.reserve(frames.frames.Count());
    for (std::size_t at = 0; at < frames.frames.Count(); ++at) {
        const InputFrame& frame = frames.frames[at];
        JsonMembers& object = list.emplace_back(JsonValue::value_t::object).get_ref<JsonMembers&>();
        AddControls(frame.values, object);
        // Comes after the controls because "timestamp" sorts behind "axes" and "buttons".
        AddMember(object, kTimestampKey, frame.timestamp);
    }
    AddMember(members, kFramesLostKey, frames.lost);
}

// The values of a sensor the device has, or null.
template <std::size_t Count>
void AddSensor(JsonMembers& members, const char* key, bool has, const std::array<double, Count>& values) {
    if (!has) {
        AddMember(members, key, nullptr);
        return;
    }
    JsonElements& list = AddArray(members, key);
    list.reserve(Count);
    for (const double value : values) {
        list.emplace_back(value);
    }
}

// "motion": null when its sensors could not be read this poll, else
// {"acceleration","angularVelocity","orientation", in frame reports
// "rotation" and "rotationLost", "timestamp"}, each sensor's null when the
// device lacks it (a turn's too without a gyrometer).
void AddMotion(const DeviceEntry& entry, ReportForm form, const PadMotion& motion, JsonMembers& members) {
    if (!motion.read) {
        AddMember(members, kMotionKey, nullptr);
        return;
    }
    JsonMembers& object = AddMember(members, kMotionKey, JsonValue::value_t::object).get_ref<JsonMembers&>();
    const std::uint32_t sensors = entry.motionSensors;
    AddSensor(object, kAccelerationKey, (sensors & GameInputSensorsAccelerometer) != 0, motion.values.acceleration);
    AddSensor(object, kAngularVelocityKey, (sensors & GameInputSensorsGyrometer) != 0, motion.values.angularVelocity);
    AddSensor(object, kOrientationKey, (sensors & GameInputSensorsOrientation) != 0, motion.values.orientation);
    if (form == ReportForm::Frames) {
        AddSensor(object, kRotationKey, motion.rotates, motion.rotation);
        AddMember(object, kRotationLostKey, motion.rotationLost);
    }
    AddMember(object, kTimestampKey, motion.timestamp);
}

// Everything after the state: "id" and "index", in extended reports "kind",
// a gamepad's "labels", "mapping", a motion pad's "motion" and "productId",
// in frame reports "timestamp", then in extended reports "vendorId", and
// "vibrationEffects".
void AddPadDescription(const DeviceEntry& entry, ReportForm form, const PadFrames* frames, const PadMotion* motion,
                       JsonMembers& members) {
    AddMember(members, kIdKey, Text(entry.displayName));
    AddMember(members, kIndexKey, static_cast<std::int64_t>(entry.index));
    if (IsExtended(form)) {
        const ControllerKindInfo& kind = InfoOf(entry.kind);
        AddMember(members, kKindKey, Text(kind.name));
        if (entry.kind == ControllerKind::Gamepad) {
            AddLabels(entry, form, members);
        }
        AddMember(members, kMappingKey, Text(kind.mapping));
        if (motion != nullptr) {
            AddMotion(entry, form, *motion, members);
        }
        AddMember(members, kProductIdKey, static_cast<std::uint64_t>(entry.productId));
        if (frames != nullptr) {
            AddMember(members, kTimestampKey, frames->timestamp);
        }
        AddMember(members, kVendorIdKey, static_cast<std::uint64_t>(entry.vendorId));
    }
    // Always empty in plain reports; extended ones list what the pad's motors can play.
    JsonElements& effects = AddArray(members, kVibrationEffectsKey);
    if (IsExtended(form)) {
        for (const EffectTypeName& effect : kEffectTypes) {
            if (CanPlay(entry.rumbleMotors, effect.type)) {
                effects.emplace_back(Text(effect.name));
            }
        }
    }
}

}  // namespace

void EncodePad(const DeviceEntry& entry, const PadValues& values, ReportForm form, const PadFrames* frames,
               const PadMotion* motion, JsonValue& pad) {
    JsonMembers& members = pad.get_ref<JsonMembers&>();
    AddControls(values, members);
    if (frames != nullptr) {
        AddFrames(*frames, members);
    }
    AddPadDescription(entry, form, frames, motion, members);
}
