// A game controller other than a gamepad as its pad object's values in
// extended reports: its reading turned into axes and buttons by the layout of
// its kind (report_layouts.h). A browser shows such a controller with mapping
// "" and its raw axes and buttons; these layouts give them a fixed order.
// Their buttons are all digital: value 1.0 or 0.0. A generic controller shows
// at most kMaxPadAxes axes (its switches' hat axes included) and
// kMaxPadButtons buttons; the rest is left out.
#pragma once

#include "pad_values.h"
#include "platform/gameinput_interface.h"
#include "report_layouts.h"

// A racing wheel's, flight stick's or arcade stick's values by its layout;
// false when the layout's typed state call answered false (the reading holds
// no such state).
bool ReadTypedController(IGameInputReading& reading, const TypedLayout<RacingWheelState>& layout, PadValues& values);
bool ReadTypedController(IGameInputReading& reading, const TypedLayout<FlightStickState>& layout, PadValues& values);
bool ReadTypedController(IGameInputReading& reading, const TypedLayout<ArcadeStickState>& layout, PadValues& values);

// A generic controller's reading has no typed state call: it gives what its
// axis, switch and button calls write, and cannot fail.
void ReadGenericController(IGameInputReading& reading, PadValues& values);
