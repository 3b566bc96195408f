#include "controller_encoding.h"

#include "report_keys.h"

#include <algorithm>

namespace {

static_assert(std::size(kRacingWheelAxes) <= kMaxControllerAxes && std::size(kRacingWheelButtons) <= kMaxControllerButtons &&
              std::size(kFlightStickAxes) <= kMaxControllerAxes && std::size(kFlightStickButtons) <= kMaxControllerButtons &&
              std::size(kArcadeStickButtons) <= kMaxControllerButtons);

template <typename State>
bool ReadTyped(IGameInputReading& reading, const TypedLayout<State>& layout, ControllerValues& values) {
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
        values.buttons[values.buttonCount++] = ButtonPressed(row, state);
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

void ReadGeneric(IGameInputReading& reading, ControllerValues& values) {
    constexpr auto kAxisRoom = static_cast<std::uint32_t>(kMaxControllerAxes);
    constexpr auto kButtonRoom = static_cast<std::uint32_t>(kMaxControllerButtons);
    float axes[kMaxControllerAxes];
    const std::uint32_t axisCount = ReadUpTo(
        kAxisRoom, axes, [&] { return reading.GetControllerAxisCount(); },
        [&](std::uint32_t count, float* out) { return reading.GetControllerAxisState(count, out); });
    values.axisCount = 0;
    for (std::uint32_t at = 0; at < axisCount; ++at) {
        values.axes[values.axisCount++] = ControllerAxis(axes[at]);
    }
    // Switches after the axes, in the room the axes left.
    GameInputSwitchPosition switches[kMaxControllerAxes];
    const std::uint32_t switchCount = ReadUpTo(
        kAxisRoom - axisCount, switches, [&] { return reading.GetControllerSwitchCount(); },
        [&](std::uint32_t count, GameInputSwitchPosition* out) { return reading.GetControllerSwitchState(count, out); });
    for (std::uint32_t at = 0; at < switchCount; ++at) {
        values.axes[values.axisCount++] = HatAxis(switches[at]);
    }
    // Read as bytes: the runtime writes bools, and a byte other than 0 or 1
    // must not be taken for a bool.
    std::uint8_t buttons[kMaxControllerButtons];
    const std::uint32_t buttonCount = ReadUpTo(
        kButtonRoom, buttons, [&] { return reading.GetControllerButtonCount(); },
        [&](std::uint32_t count, std::uint8_t* out) {
            return reading.GetControllerButtonState(count, reinterpret_cast<bool*>(out));
        });
    values.buttonCount = 0;
    for (std::uint32_t at = 0; at < buttonCount; ++at) {
        values.buttons[values.buttonCount++] = buttons[at] != 0;
    }
}

}  // namespace

bool ReadTypedController(IGameInputReading& reading, const TypedLayout<RacingWheelState>& layout,
                         ControllerValues& values) {
    return ReadTyped(reading, layout, values);
}

bool ReadTypedController(IGameInputReading& reading, const TypedLayout<FlightStickState>& layout,
                         ControllerValues& values) {
    return ReadTyped(reading, layout, values);
}

bool ReadTypedController(IGameInputReading& reading, const TypedLayout<ArcadeStickState>& layout,
                         ControllerValues& values) {
    return ReadTyped(reading, layout, values);
}

void ReadGenericController(IGameInputReading& reading, ControllerValues& values) { ReadGeneric(reading, values); }

void EncodeController(const DeviceEntry& entry, const ControllerValues& values, ReportForm form, JsonValue& pad) {
    JsonMembers& members = pad.get_ref<JsonMembers&>();
    JsonElements& axes = AddArray(members, kAxesKey);
    axes.reserve(values.axisCount);
    for (std::size_t at = 0; at < values.axisCount; ++at) {
        axes.emplace_back(values.axes[at]);
    }
    JsonElements& buttons = AddArray(members, kButtonsKey);
    buttons.reserve(values.buttonCount);
    for (std::size_t at = 0; at < values.buttonCount; ++at) {
        AddButton(buttons, values.buttons[at], values.buttons[at] ? 1.0 : 0.0);
    }
    AddPadDescription(entry, form, members);
}
