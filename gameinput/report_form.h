// The forms of the report a page can ask for with "init", and what each shows.
#pragma once

#include "controller_kind.h"
#include "report_layouts.h"

#include <cstddef>

// Plain reports are the base behaviour, byte for byte. Extended ones also
// carry each pad's kind, mapping, USB ids and the vibration effects it can
// play, a gamepad's home button, paddles and labels, and come for every kind
// of controller. Frame reports are extended reports that also carry, for
// each pad, the input frames GameInput's reading history holds since the
// last report, and the times to place them. A page gets the others only
// when its "init" asked, so pages that do not see no change.
enum class ReportForm { Plain, Extended, Frames };

// Frame reports are extended ones in everything else: ask this, never for Extended alone.
constexpr bool IsExtended(ReportForm form) { return form != ReportForm::Plain; }

// Plain reports show gamepads alone: the others keep their place in the
// registry, are neither read nor a pad to effect requests, until an extended
// "init" shows them again.
constexpr bool ReportShows(ReportForm form, ControllerKind kind) {
    return IsExtended(form) || kind == ControllerKind::Gamepad;
}

// How many buttons a gamepad object has, its frames' too: the sixteen of the
// standard layout in plain reports; the home button too in extended ones,
// and the paddles on a pad that has them (report_layouts.h).
constexpr std::size_t GamepadButtonsShown(ReportForm form, bool paddles) {
    if (!IsExtended(form)) return kGamepadStateButtons;
    return paddles ? kGamepadButtonsWithPaddles : kGamepadButtonsWithHome;
}
