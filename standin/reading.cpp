#include "reading.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace standin {
namespace {

bool Supports(const DeviceStates& states, GameInputKind kind) { return (states.kinds & kind) != 0; }

std::uint32_t Capped(std::uint32_t count) { return std::min(count, kFakeControllerCapacity); }

}  // namespace

void FakeReadingObject::Take(std::uint64_t serial, std::uint64_t timestamp,
                             const GameInputResult (&results)[kFakeOperationCount], GameInputKind holds,
                             ReadBy by) {
    serial_ = serial;
    timestamp_ = timestamp;
    by_ = by;
    const DeviceStates& from = device_.states;
    deviceKinds_ = device_.SupportedInput();
    states_.kinds = deviceKinds_ & holds;
    for (int operation = 0; operation < kFakeOperationCount; ++operation) {
        states_.answers[operation] = from.answers[operation] && results[operation] >= 0;
    }
    // Only the states of the kinds it holds, which are all a reading
    // answers with: a benchmark's reading pays for no more.
    if (Supports(states_, GameInputKindGamepad)) states_.gamepad = from.gamepad;
    if (Supports(states_, GameInputKindSensors)) states_.sensors = from.sensors;
    if (Supports(states_, GameInputKindRacingWheel)) states_.racingWheel = from.racingWheel;
    if (Supports(states_, GameInputKindFlightStick)) states_.flightStick = from.flightStick;
    if (Supports(states_, GameInputKindArcadeStick)) states_.arcadeStick = from.arcadeStick;
    if (Supports(states_, GameInputKindController)) {
        const FakeControllerState& controls = from.controller;
        FakeControllerState& to = states_.controller;
        to.axisCount = controls.axisCount;
        to.buttonCount = controls.buttonCount;
        to.switchCount = controls.switchCount;
        std::memcpy(to.axes, controls.axes, Capped(controls.axisCount) * sizeof *to.axes);
        std::memcpy(to.buttons, controls.buttons, Capped(controls.buttonCount));
        std::memcpy(to.switches, controls.switches, Capped(controls.switchCount) * sizeof *to.switches);
    }
}

void FakeReadingObject::Neutralize() {
    states_.gamepad = {};
    states_.racingWheel = {};
    states_.flightStick = {};
    states_.arcadeStick = {};
    states_.sensors = {};
    FakeControllerState& controls = states_.controller;
    std::fill(std::begin(controls.axes), std::end(controls.axes), 0.0f);
    std::fill(std::begin(controls.buttons), std::end(controls.buttons), std::uint8_t{0});
    std::fill(std::begin(controls.switches), std::end(controls.switches), GameInputSwitchCenter);
}

GameInputKind FakeReadingObject::GetInputKind() {
    TheRuntime().Use(account_, "GetInputKind");
    return states_.kinds;
}

std::uint64_t FakeReadingObject::GetTimestamp() {
    TheRuntime().Use(account_, "GetTimestamp");
    return timestamp_;
}

void FakeReadingObject::GetDevice(IGameInputDevice** device) {
    TheRuntime().Use(account_, "GetDevice");
    device_.AddRef();
    *device = &device_;
}

template <typename State>
bool FakeReadingObject::Typed(const char* call, FakeOperation operation, GameInputKind kind, const State& state,
                              State* out) {
    Runtime& runtime = TheRuntime();
    runtime.Use(account_, call);
    const int at = static_cast<int>(operation);
    if (!Supports(states_, kind) || !states_.answers[at] || !device_.states.answers[at] ||
        runtime.Result(operation) < 0) {
        return false;
    }
    *out = state;
    return true;
}

bool FakeReadingObject::GetArcadeStickState(GameInputArcadeStickState* state) {
    return Typed("GetArcadeStickState", FakeOperation::GetArcadeStickState, GameInputKindArcadeStick,
                 states_.arcadeStick, state);
}

bool FakeReadingObject::GetFlightStickState(GameInputFlightStickState* state) {
    return Typed("GetFlightStickState", FakeOperation::GetFlightStickState, GameInputKindFlightStick,
                 states_.flightStick, state);
}

bool FakeReadingObject::GetGamepadState(GameInputGamepadState* state) {
    return Typed("GetGamepadState", FakeOperation::GetGamepadState, GameInputKindGamepad, states_.gamepad, state);
}

bool FakeReadingObject::GetRacingWheelState(GameInputRacingWheelState* state) {
    return Typed("GetRacingWheelState", FakeOperation::GetRacingWheelState, GameInputKindRacingWheel,
                 states_.racingWheel, state);
}

bool FakeReadingObject::GetSensorsState(GameInputSensorsState* state) {
    return Typed("GetSensorsState", FakeOperation::GetSensorsState, GameInputKindSensors, states_.sensors, state);
}

std::uint32_t FakeReadingObject::Count(const char* call, GameInputKind kind, std::uint32_t count) {
    TheRuntime().Use(account_, call);
    return Supports(states_, kind) ? Capped(count) : 0;
}

std::uint32_t FakeReadingObject::GetControllerAxisCount() {
    return Count("GetControllerAxisCount", GameInputKindControllerAxis, states_.controller.axisCount);
}

std::uint32_t FakeReadingObject::GetControllerButtonCount() {
    return Count("GetControllerButtonCount", GameInputKindControllerButton, states_.controller.buttonCount);
}

std::uint32_t FakeReadingObject::GetControllerSwitchCount() {
    return Count("GetControllerSwitchCount", GameInputKindControllerSwitch, states_.controller.switchCount);
}

// Each writes what the controller had, up to the count asked for and the
// most the device is scripted to write now, and answers how many it wrote.
std::uint32_t FakeReadingObject::Written(GameInputKind kind, std::uint32_t asked, std::uint32_t has,
                                         std::uint32_t most) const {
    return Supports(states_, kind) ? std::min({asked, Capped(has), most}) : 0;
}

std::uint32_t FakeReadingObject::GetControllerAxisState(std::uint32_t count, float* axes) {
    TheRuntime().Use(account_, [&] { return "GetControllerAxisState(" + std::to_string(count) + ")"; });
    const std::uint32_t written =
        Written(GameInputKindControllerAxis, count, states_.controller.axisCount, device_.states.axesWritten);
    std::memcpy(axes, states_.controller.axes, written * sizeof *axes);
    return written;
}

std::uint32_t FakeReadingObject::GetControllerButtonState(std::uint32_t count, bool* buttons) {
    TheRuntime().Use(account_, [&] { return "GetControllerButtonState(" + std::to_string(count) + ")"; });
    const std::uint32_t written =
        Written(GameInputKindControllerButton, count, states_.controller.buttonCount, device_.states.buttonsWritten);
    // Byte for byte: a test may script a byte that is neither 0 nor 1.
    std::memcpy(buttons, states_.controller.buttons, written);
    return written;
}

std::uint32_t FakeReadingObject::GetControllerSwitchState(std::uint32_t count, GameInputSwitchPosition* positions) {
    TheRuntime().Use(account_, [&] { return "GetControllerSwitchState(" + std::to_string(count) + ")"; });
    const std::uint32_t written =
        Written(GameInputKindControllerSwitch, count, states_.controller.switchCount, device_.states.switchesWritten);
    std::memcpy(positions, states_.controller.switches, written * sizeof *positions);
    return written;
}

}  // namespace standin
