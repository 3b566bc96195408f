// One reading's values as a pad object's "axes" and "buttons" hold them, in
// report order, in fixed room: every kind is read into this by its layout
// (report_layouts.h), and both a pad's current state and its input frames
// are written from it by the same code, so reading asks the heap for nothing.
#pragma once

#include "report_layouts.h"

#include <array>
#include <cstddef>

struct PadButton {
    bool pressed = false;
    double value = 0.0;
};

// The most any kind shows: a generic controller's (its switches' hat axes included).
inline constexpr std::size_t kMaxPadAxes = kGenericLayout.maxAxes;
inline constexpr std::size_t kMaxPadButtons = kGenericLayout.maxButtons;

struct PadValues {
    std::array<double, kMaxPadAxes> axes;
    std::size_t axisCount = 0;
    std::array<PadButton, kMaxPadButtons> buttons;
    std::size_t buttonCount = 0;
};

// Whether a report writes both alike: each value the same bit for bit (so
// -0.0 and 0.0 differ, as their texts do), or both not finite (each written
// null), and each button pressed alike.
bool SameValues(const PadValues& a, const PadValues& b);
