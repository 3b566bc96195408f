// A game controller other than a gamepad as its object in extended reports:
// its reading turned into axes and buttons by the layout of its kind
// (report_layouts.h), then written where it lies. A browser shows such a
// controller with mapping "" and its raw axes and buttons; these layouts give
// them a fixed order.
#pragma once

#include "device_registry.h"
#include "json_text.h"
#include "pad_object.h"
#include "platform/gameinput_interface.h"
#include "report_layouts.h"

#include <array>
#include <cstddef>

// At most this many axes (a generic controller's switch axes included) and
// buttons; the rest is left out.
inline constexpr std::size_t kMaxControllerAxes = kGenericLayout.maxAxes;
inline constexpr std::size_t kMaxControllerButtons = kGenericLayout.maxButtons;

// One reading's values in report order, in fixed room: reading a controller
// asks the heap for nothing.
struct ControllerValues {
    std::array<double, kMaxControllerAxes> axes;
    std::size_t axisCount = 0;
    std::array<bool, kMaxControllerButtons> buttons;  // all digital: value 1.0 or 0.0
    std::size_t buttonCount = 0;
};

// A racing wheel's, flight stick's or arcade stick's values by its layout;
// false when the layout's typed state call answered false (the reading holds
// no such state).
bool ReadTypedController(IGameInputReading& reading, const TypedLayout<RacingWheelState>& layout,
                         ControllerValues& values);
bool ReadTypedController(IGameInputReading& reading, const TypedLayout<FlightStickState>& layout,
                         ControllerValues& values);
bool ReadTypedController(IGameInputReading& reading, const TypedLayout<ArcadeStickState>& layout,
                         ControllerValues& values);

// A generic controller's reading has no typed state call: it gives what its
// axis, switch and button calls write, and cannot fail.
void ReadGenericController(IGameInputReading& reading, ControllerValues& values);

// Fills `pad`, an empty object, where it lies.
void EncodeController(const DeviceEntry& entry, const ControllerValues& values, ReportForm form, JsonValue& pad);
