#include "pad_reading.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

namespace {

static_assert(std::size(kGamepadAxes) <= kMaxPadAxes && std::size(kGamepadButtons) <= kMaxPadButtons &&
              std::size(kRacingWheelAxes) <= kMaxPadAxes && std::size(kRacingWheelButtons) <= kMaxPadButtons &&
              std::size(kFlightStickAxes) <= kMaxPadAxes && std::size(kFlightStickButtons) <= kMaxPadButtons &&
              std::size(kArcadeStickButtons) <= kMaxPadButtons);

// A state's values by its layout's rows. A gamepad's object shows as many of
// its buttons as the form and its paddles say; its home button is the
// entry's, as the system-button callback told it: readings never hold it, so
// every reading of a poll shows it alike. Every other kind's buttons are all
// digital: value 1.0 or 0.0.
template <typename State>
void ReadState(const TypedLayout<State>& layout, const DeviceEntry& entry, ReportForm form, const State& state,
               PadValues& values) {
    values.axisCount = 0;
    for (const AxisRow<State>& row : layout.axes) {
        values.axes[values.axisCount++] = AxisValue(row, state);
    }
    const std::span<const ButtonRow<State>> shown =
        layout.kind == ControllerKind::Gamepad ? layout.buttons.first(GamepadButtonsShown(form, entry.paddles))
                                               : layout.buttons;
    const GameInputSystemButtons system =
        entry.guide.Pressed() ? GameInputSystemButtonGuide : GameInputSystemButtonNone;
    values.buttonCount = 0;
    for (const ButtonRow<State>& row : shown) {
        values.buttons[values.buttonCount++] = {ButtonPressed(row, state, system), ButtonValue(row, state, system)};
    }
}

// Asks for at most `room` values: the count first, then the state of no
// more than that; what was written is what counts.
template <typename Value, typename Count, typename Read>
std::uint32_t ReadUpTo(std::uint32_t room, Value* out, Count count, Read read) {
    if (room == 0) {
        return 0;
    }
    const std::uint32_t wanted = std::min(count(), room);
    return wanted == 0 ? 0 : std::min(read(wanted, out), wanted);
}

// A kind with a state of its own: its typed state call, which can fail.
template <typename State>
bool Read(const TypedLayout<State>& layout, const DeviceEntry& entry, ReportForm form, IGameInputReading& reading,
          PadValues& values, std::string_view* stateCall) {
    State state{};
    if (!(reading.*layout.read)(&state)) {
        *stateCall = layout.stateCall;
        return false;
    }
    ReadState(layout, entry, form, state, values);
    return true;
}

// A generic controller: its axes, then its switches as hat axes in the
// room the axes left, then its buttons, in GameInput's order, as many as
// its layout shows. No typed state call: it cannot fail.
bool Read(const NumberedLayout& layout, const DeviceEntry& /*entry*/, ReportForm /*form*/,
          IGameInputReading& reading, PadValues& values, std::string_view* /*stateCall*/) {
    const auto axisRoom = static_cast<std::uint32_t>(layout.maxAxes);
    const auto buttonRoom = static_cast<std::uint32_t>(layout.maxButtons);
    float axes[kMaxPadAxes];
    const std::uint32_t axisCount = ReadUpTo(
        axisRoom, axes, [&] { return reading.GetControllerAxisCount(); },
        [&](std::uint32_t count, float* out) { return reading.GetControllerAxisState(count, out); });
    values.axisCount = 0;
    for (std::uint32_t at = 0; at < axisCount; ++at) {
        values.axes[values.axisCount++] = ControllerAxis(axes[at]);
    }
    GameInputSwitchPosition switches[kMaxPadAxes];
    const std::uint32_t switchCount = ReadUpTo(
        axisRoom - axisCount, switches, [&] { return reading.GetControllerSwitchCount(); },
        [&](std::uint32_t count, GameInputSwitchPosition* out) { return reading.GetControllerSwitchState(count, out); });
    for (std::uint32_t at = 0; at < switchCount; ++at) {
        values.axes[values.axisCount++] = HatAxis(switches[at]);
    }
    // Read as bytes: the runtime writes bools, and a byte other than 0 or 1
    // must not be taken for a bool.
    std::uint8_t buttons[kMaxPadButtons];
    const std::uint32_t buttonCount = ReadUpTo(
        buttonRoom, buttons, [&] { return reading.GetControllerButtonCount(); },
        [&](std::uint32_t count, std::uint8_t* out) {
            return reading.GetControllerButtonState(count, reinterpret_cast<bool*>(out));
        });
    values.buttonCount = 0;
    for (std::uint32_t at = 0; at < buttonCount; ++at) {
        const bool pressed = buttons[at] != 0;
        values.buttons[values.buttonCount++] = {pressed, pressed ? 1.0 : 0.0};
    }
    return true;
}

bool Same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (!std::isfinite(a) && !std::isfinite(b));
}

}  // namespace

bool ReadPadValues(const DeviceEntry& entry, ReportForm form, IGameInputReading& reading, PadValues& values,
                   std::string_view* stateCall) {
    return VisitLayout(entry.kind,
                       [&](const auto& layout) { return Read(layout, entry, form, reading, values, stateCall); });
}

void ReadGamepadValues(const DeviceEntry& entry, ReportForm form, const GameInputGamepadState& state,
                       PadValues& values) {
    ReadState(kGamepadLayout, entry, form, state, values);
}

bool ReadMotionValues(IGameInputReading& reading, MotionValues& values) {
    GameInputSensorsState state{};
    if (!reading.GetSensorsState(&state)) {
        return false;
    }
    values.acceleration = {state.accelerationInGX, state.accelerationInGY, state.accelerationInGZ};
    values.angularVelocity = {state.angularVelocityInRadPerSecX, state.angularVelocityInRadPerSecY,
                              state.angularVelocityInRadPerSecZ};
    values.orientation = {state.orientationW, state.orientationX, state.orientationY, state.orientationZ};
    return true;
}

bool SameValues(const PadValues& a, const PadValues& b) {
    if (a.axisCount != b.axisCount || a.buttonCount != b.buttonCount) return false;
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
