// What every pad object of a report is made of, whatever its kind: members
// added in key order, its values' axes and buttons, in frame reports its
// input frames, and the members after the state (name, index, and in
// extended reports kind, a gamepad's labels, mapping, the motion of a pad
// with motion sensors, USB ids and the effects the pad's motors can play).
#pragma once

#include "device_registry.h"
#include "input_frames.h"
#include "json_text.h"
#include "pad_motion.h"
#include "pad_reading.h"
#include "report_form.h"

#include <cstdint>
#include <utility>

using JsonMembers = JsonValue::object_t;
using JsonElements = JsonValue::array_t;

// Members are added in key order, so each goes in at the map's end without a search.
template <typename Value>
JsonValue& AddMember(JsonMembers& members, const char* key, Value&& value) {
    return members.emplace_hint(members.end(), key, std::forward<Value>(value))->second;
}

inline JsonElements& AddArray(JsonMembers& members, const char* key) {
    return AddMember(members, key, JsonValue::value_t::array).get_ref<JsonElements&>();
}

// {"pressed":…,"value":…}: filled into `button`, an empty object, or added
// at the end of `buttons`.
void FillButton(JsonMembers& button, bool pressed, double value);
void AddButton(JsonElements& buttons, bool pressed, double value);

// A frame report's members of one pad: the frames its walk found, whether
// any were lost, and the time of its current reading.
struct PadFrames {
    const InputFrames& frames;
    bool lost;
    std::uint64_t timestamp;
};

// Fills `pad`, an empty object, where it lies: nothing is built twice, and a
// failure halfway leaves a partial object for its owner to drop. `frames`
// only in frame reports, else null; `motion` only in extended ones of a pad
// with motion sensors, else null. Its current state and each frame are
// written by the same code from the same values.
void EncodePad(const DeviceEntry& entry, const PadValues& values, ReportForm form, const PadFrames* frames,
               const PadMotion* motion, JsonValue& pad);
