// A game controller other than a gamepad as its object in extended reports:
// its reading turned into axes and buttons by the layout of its kind, then
// written where it lies. A browser shows such a controller with mapping ""
// and its raw axes and buttons; these layouts give them a fixed order.
#pragma once

#include "device_registry.h"
#include "json_text.h"
#include "pad_object.h"
#include "platform/gameinput_interface.h"

#include <array>
#include <cstddef>

// At most this many axes (a generic controller's switch axes included) and
// buttons; the rest is left out.
inline constexpr std::size_t kMaxControllerAxes = 16;
inline constexpr std::size_t kMaxControllerButtons = 32;

// One reading's values in report order, in fixed room: reading a controller
// asks the heap for nothing.
struct ControllerValues {
    std::array<double, kMaxControllerAxes> axes;
    std::size_t axisCount = 0;
    std::array<bool, kMaxControllerButtons> buttons;  // all digital: value 1.0 or 0.0
    std::size_t buttonCount = 0;
};

// A hat switch as one axis, as a browser gives it: position 1 (up) -1.0,
// then clockwise in steps of 2/7 to 8 (up-left) 1.0; centred, and any other
// value, 9/7.
double HatAxis(GameInputSwitchPosition position);

// The state of the kind from the reading (every kind but the gamepad's, whose
// state the poll reads itself); false when its typed state call answered false.
// A generic controller's reading has no such call: it gives what its axis,
// switch and button calls write, and never fails.
bool ReadController(ControllerKind kind, IGameInputReading& reading, ControllerValues& values);

// Fills `pad`, an empty object, where it lies.
void EncodeController(const DeviceEntry& entry, const ControllerValues& values, ReportForm form, JsonValue& pad);
