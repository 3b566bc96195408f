#include "controller_encoding.h"

#include <algorithm>

namespace {

static_assert(std::size(kRacingWheelAxes) <= kMaxPadAxes && std::size(kRacingWheelButtons) <= kMaxPadButtons &&
              std::size(kFlightStickAxes) <= kMaxPadAxes && std::size(kFlightStickButtons) <= kMaxPadButtons &&
              std::size(kArcadeStickButtons) <= kMaxPadButtons);

PadButton Digital(bool pressed) { return {pressed, pressed ? 1.0 : 0.0}; }

template <typename State>
bool ReadTyped(IGameInputReading& reading, const TypedLayout<State>& layout, PadValues& values) {
    State state{};
    if (!(reading.*layout.read)(&state)) {
        return false;
    }
    values.axisCount = 0;
    for (const AxisRow<State>& row : layout.axes) {
        values.axes[values.axisCount++] = AxisValue(row, state);
    }
    values.buttonCount = 0;
    for (const ButtonRow<State>& row : layout.buttons) {
        values.buttons[values.buttonCount++] = Digital(ButtonPressed(row, state));
    }
    return true;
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

void ReadGeneric(IGameInputReading& reading, PadValues& values) {
    constexpr auto kAxisRoom = static_cast<std::uint32_t>(kMaxPadAxes);
    constexpr auto kButtonRoom = static_cast<std::uint32_t>(kMaxPadButtons);
    float axes[kMaxPadAxes];
    const std::uint32_t axisCount = ReadUpTo(
        kAxisRoom, axes, [&] { return reading.GetControllerAxisCount(); },
        [&](std::uint32_t count, float* out) { return reading.GetControllerAxisState(count, out); });
    values.axisCount = 0;
    for (std::uint32_t at = 0; at < axisCount; ++at) {
        values.axes[values.axisCount++] = ControllerAxis(axes[at]);
    }
    // Switches after the axes, in the room the axes left.
    GameInputSwitchPosition switches[kMaxPadAxes];
    const std::uint32_t switchCount = ReadUpTo(
        kAxisRoom - axisCount, switches, [&] { return reading.GetControllerSwitchCount(); },
        [&](std::uint32_t count, GameInputSwitchPosition* out) { return reading.GetControllerSwitchState(count, out); });
    for (std::uint32_t at = 0; at < switchCount; ++at) {
        values.axes[values.axisCount++] = HatAxis(switches[at]);
    }
    // Read as bytes: the runtime writes bools, and a byte other than 0 or 1
    // must not be taken for a bool.
    std::uint8_t buttons[kMaxPadButtons];
    const std::uint32_t buttonCount = ReadUpTo(
        kButtonRoom, buttons, [&] { return reading.GetControllerButtonCount(); },
        [&](std::uint32_t count, std::uint8_t* out) {
            return reading.GetControllerButtonState(count, reinterpret_cast<bool*>(out));
        });
    values.buttonCount = 0;
    for (std::uint32_t at = 0; at < buttonCount; ++at) {
        values.buttons[values.buttonCount++] = Digital(buttons[at] != 0);
    }
}

}  // namespace

bool ReadTypedController(IGameInputReading& reading, const TypedLayout<RacingWheelState>& layout,
                         PadValues& values) {
    return ReadTyped(reading, layout, values);
}

bool ReadTypedController(IGameInputReading& reading, const TypedLayout<FlightStickState>& layout,
                         PadValues& values) {
    return ReadTyped(reading, layout, values);
}

bool ReadTypedController(IGameInputReading& reading, const TypedLayout<ArcadeStickState>& layout,
                         PadValues& values) {
    return ReadTyped(reading, layout, values);
}

void ReadGenericController(IGameInputReading& reading, PadValues& values) { ReadGeneric(reading, values); }
