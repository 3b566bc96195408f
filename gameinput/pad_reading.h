// A pad's values as its pad object's "axes" and "buttons" hold them, read
// from a GameInput reading by the layout of its kind (report_layouts.h):
// what a pad's current state and each of its input frames are made of. Both
// are read here and written from these values by the same code
// (pad_object.h), in fixed room, so reading asks the heap for nothing.
#pragma once

#include "device_registry.h"
#include "platform/gameinput_interface.h"
#include "report_form.h"
#include "report_layouts.h"

#include <array>
#include <cstddef>
#include <string_view>

struct PadButton {
    bool pressed = false;
    double value = 0.0;
};

// The most any kind shows: a generic controller's (its switches' hat axes
// included); the rest of its controls is left out.
inline constexpr std::size_t kMaxPadAxes = kGenericLayout.maxAxes;
inline constexpr std::size_t kMaxPadButtons = kGenericLayout.maxButtons;

struct PadValues {
    std::array<double, kMaxPadAxes> axes;
    std::size_t axisCount = 0;
    std::array<PadButton, kMaxPadButtons> buttons;
    std::size_t buttonCount = 0;
};

// As `form` shows the entry's pad. False when the kind's typed state call
// answered false (the reading holds no such state); *stateCall then names
// that call, for its line. A generic controller has no typed state call: it
// gives what its axis, switch and button calls write, and cannot fail.
bool ReadPadValues(const DeviceEntry& entry, ReportForm form, IGameInputReading& reading, PadValues& values,
                   std::string_view* stateCall);

// A gamepad's values from a state already read, as ReadPadValues gives them.
void ReadGamepadValues(const DeviceEntry& entry, ReportForm form, const GameInputGamepadState& state,
                       PadValues& values);

// A reading's motion sensors as a pad's "motion" holds them, each float as
// its double, in GameInput's units and axes: acceleration in g (gravity
// included), angular velocity in rad/s, the orientation quaternion as w, x,
// y, z. Which of them a report shows is the entry's (pad_motion.h).
struct MotionValues {
    std::array<double, 3> acceleration{};
    std::array<double, 3> angularVelocity{};
    std::array<double, 4> orientation{};
};

// False when the reading holds no sensor state (GetSensorsState answered false).
bool ReadMotionValues(IGameInputReading& reading, MotionValues& values);

// Whether a report writes both alike: each value the same bit for bit (so
// -0.0 and 0.0 differ, as their texts do), or both not finite (each written
// null), and each button pressed alike.
bool SameValues(const PadValues& a, const PadValues& b);
