/*
 * Compares two sets of pad values as a report would show them, counts first and then entry by
 * entry.
 */
#include "pad_values.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

bool Same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (!std::isfinite(a) && !std::isfinite(b));
}

}  // namespace

bool SameValues(const PadValues& a, const PadValues& b) {
    if (a.axisCount != b.axisCount || a.buttonCount != b.buttonCount) return false;
    // Stops at the count: axes beyond it may never have been written, as the array has no
    // initializer.
    for (std::size_t at = 0; at < a.axisCount; ++at) {
        if (!Same(a.axes[at], b.axes[at])) return false;
    }
    for (std::size_t at = 0; at < a.buttonCount; ++at) {
        if (a.buttons[at].pressed != b.buttons[at].pressed || !Same(a.buttons[at].value, b.buttons[at].value)) {
            return false;
        }
    }
    return true;
}
