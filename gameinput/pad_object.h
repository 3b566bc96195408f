// What every pad object of a report is made of, whatever its kind: members
// added in key order, buttons, and the members after the state (name, index,
// and in extended reports kind, a gamepad's labels, mapping, USB ids and the
// effects the pad's motors can play).
#pragma once

#include "controller_kind.h"
#include "device_registry.h"
#include "json_text.h"
#include "report_layouts.h"

#include <cstddef>
#include <utility>

// The pad objects of a report. Extended ones also carry the kind, mapping,
// USB ids and the vibration effects the pad can play, a gamepad's home
// button, paddles and labels, and come for every kind of controller; a page
// gets them only when its "init" asked, so pages that do not see no change.
enum class ReportForm { Plain, Extended };

// Plain reports show gamepads alone: the others keep their place in the
// registry, are neither read nor a pad to effect requests, until an extended
// "init" shows them again.
constexpr bool ReportShows(ReportForm form, ControllerKind kind) {
    return form == ReportForm::Extended || kind == ControllerKind::Gamepad;
}

// How many buttons a gamepad object has: the sixteen of the standard layout
// in plain reports; the home button too in extended ones, and the paddles on
// a pad that has them (report_layouts.h).
constexpr std::size_t GamepadButtonsShown(ReportForm form, bool paddles) {
    if (form == ReportForm::Plain) return kGamepadStateButtons;
    return paddles ? kGamepadButtonsWithPaddles : kGamepadButtonsWithHome;
}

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

// Everything after "axes" and "buttons": "id" and "index", in extended
// reports "kind", a gamepad's "labels", "mapping", "productId" and
// "vendorId", then "vibrationEffects".
void AddPadDescription(const DeviceEntry& entry, ReportForm form, JsonMembers& members);
