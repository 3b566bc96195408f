#include "scenario_player.h"

#include "gameinput/report_layouts.h"
#include "standin/driven_clock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTimeSlackMs = 0.0005;

// What the device record says it supports: a typed kind is a controller too,
// as real wheels and sticks are (and the registration for every controller
// asks for controller bits); a generic controller what it has.
GameInputKind ControllerKinds(const PadDefinition& pad) {
    switch (pad.kind) {
    case ControllerKind::Gamepad:
        return GameInputKindGamepad;
    case ControllerKind::Controller:
        return (pad.axes ? GameInputKindControllerAxis : 0) | (pad.buttons ? GameInputKindControllerButton : 0) |
               (pad.switches ? GameInputKindControllerSwitch : 0);
    default:
        return InfoOf(pad.kind).supported | GameInputKindController;
    }
}

// A pad with sensors supports the sensors kind too.
GameInputKind SupportedInput(const PadDefinition& pad) {
    return ControllerKinds(pad) | (pad.sensors != 0 ? GameInputKindSensors : 0);
}

// The float an axis step moves.
float& AxisField(PadState& state, ControllerKind kind, std::size_t at) {
    switch (kind) {
    case ControllerKind::RacingWheel:
        return state.racingWheel.*kRacingWheelAxes[at].field;
    case ControllerKind::FlightStick:
        return state.flightStick.*kFlightStickAxes[at].field;
    default:
        return state.controller.axes[at];
    }
}

void SetButtons(std::uint32_t& word, std::uint64_t buttons, bool pressed) {
    const auto bits = static_cast<std::uint32_t>(buttons);
    word = pressed ? (word | bits) : (word & ~bits);
}

template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};

}  // namespace

ScenarioPlayer::ScenarioPlayer(const Scenario& scenario, FakeGameInputControl& gameInput, double pollsPerSecond)
    : scenario_(scenario), gameInput_(gameInput), pollsPerSecond_(pollsPerSecond) {}

std::size_t ScenarioPlayer::TickOf(double timeMs) const {
    const double tick = std::ceil((timeMs - kTimeSlackMs) * pollsPerSecond_ / 1000.0);
    return tick > 0.0 ? static_cast<std::size_t>(tick) : 0;
}

void ScenarioPlayer::AddPads() {
    // States first: motions point into them, so the vector is never resized later.
    states_.assign(scenario_.pads.size(), PadState{});
    rates_.assign(scenario_.pads.size(), Rate{});
    readingAtMs_.assign(scenario_.pads.size(), std::nullopt);
    for (std::size_t at = 0; at < scenario_.pads.size(); ++at) {
        const PadDefinition& pad = scenario_.pads[at];
        std::uint8_t id[32];
        std::copy(pad.id.begin(), pad.id.end(), id);
        const char* name = pad.displayName ? pad.displayName->c_str() : nullptr;
        devices_.push_back(gameInput_.AddDevice(pad.label.c_str(), id, name));
        gameInput_.SetUsbIds(devices_.back(), pad.vendorId, pad.productId);
        gameInput_.SetSupportedInput(devices_.back(), SupportedInput(pad));
        gameInput_.SetRumbleMotors(devices_.back(), pad.motors);
        if (pad.kind == ControllerKind::Gamepad) {
            // Its labels' style, and an Elite pad's layout when it has paddles.
            GameInputGamepadInfo info = pad.labels != nullptr ? *pad.labels : GameInputGamepadInfo{};
            if (pad.paddles) info.supportedLayout = kFakeEliteLayout;
            gameInput_.SetGamepadInfo(devices_.back(), pad.labels != nullptr ? &info : nullptr);
        }
        // A generic controller's axes start centred, as GameInput gives a stick at rest.
        FakeControllerState& controls = states_[at].controller;
        controls.axisCount = pad.axes;
        controls.buttonCount = pad.buttons;
        controls.switchCount = pad.switches;
        std::fill(controls.axes, controls.axes + pad.axes, 0.5f);
        if (pad.sensors != 0) {
            const GameInputSensorsInfo info{pad.sensors};
            gameInput_.SetSensorsInfo(devices_.back(), &info);
            gameInput_.SetSensorsApart(devices_.back(), pad.sensorsApart);
            // Lying flat and unturned: gravity straight out of its face.
            GameInputSensorsState& sensors = states_[at].sensors;
            sensors.accelerationInGY = 1.0f;
            sensors.orientationW = 1.0f;
            gameInput_.SetSensorsState(devices_.back(), sensors);  // before its first reading: no reading of its own
        }
    }
}

const PadDefinition* ScenarioPlayer::PadOf(FakeDevice device) const {
    for (std::size_t pad = 0; pad < devices_.size(); ++pad) {
        if (devices_[pad] == device) return &scenario_.pads[pad];
    }
    return nullptr;
}

std::size_t ScenarioPlayer::NamesakesBefore(FakeDevice device) const {
    const PadDefinition* pad = PadOf(device);
    std::size_t before = 0;
    for (const std::size_t other : connected_) {
        if (devices_[other] == device) return before;
        if (pad != nullptr && scenario_.pads[other].displayName.value_or("") == pad->displayName.value_or("")) ++before;
    }
    return before;
}

void ScenarioPlayer::Move(std::size_t pad, float& control, double to, double startMs, double overMs) {
    // A new movement of a control replaces the one under way.
    std::erase_if(motions_, [&](const Motion& motion) { return motion.control == &control; });
    motions_.push_back({pad, &control, static_cast<double>(control), to, startMs, overMs});
}

void ScenarioPlayer::MoveTo(std::size_t pad, double nowMs) {
    const auto finished = [&](const Motion& motion) {
        return motion.overMs <= 0.0 || nowMs >= motion.startMs + motion.overMs;
    };
    for (const Motion& motion : motions_) {
        if (motion.pad != pad) continue;
        // Exactly the target once there: no rounding left over.
        const double done = finished(motion) ? 1.0 : std::clamp((nowMs - motion.startMs) / motion.overMs, 0.0, 1.0);
        *motion.control = static_cast<float>(done >= 1.0 ? motion.to : motion.from + (motion.to - motion.from) * done);
    }
    std::erase_if(motions_, [&](const Motion& motion) { return motion.pad == pad && finished(motion); });
}

void ScenarioPlayer::Give(std::size_t pad, double nowMs) {
    const PadState& state = states_[pad];
    const FakeDevice device = devices_[pad];
    SetDrivenClock(std::llround(nowMs * 1000.0));
    // The stand-in makes a reading only when the state changes: an unchanged
    // one is no new input. Every state at once, so that a step that moves a
    // control and the sensors together makes one reading of them.
    gameInput_.SetStates(device, state);
}

void ScenarioPlayer::Apply(const Step& step) {
    std::visit(Overloaded{
                   [&](const ConnectStep& connect) {
                       gameInput_.Connect(devices_[connect.pad]);
                       connected_.push_back(connect.pad);
                   },
                   [&](const DisconnectStep& disconnect) {
                       gameInput_.Disconnect(devices_[disconnect.pad], disconnect.status);
                       std::erase(connected_, disconnect.pad);
                   },
                   [&](const ButtonsStep& buttons) {
                       PadState& state = states_[buttons.pad];
                       switch (scenario_.pads[buttons.pad].kind) {
                       case ControllerKind::Gamepad:
                           SetButtons(state.gamepad.buttons, buttons.buttons, buttons.pressed);
                           if (buttons.systemButtons != GameInputSystemButtonNone) {
                               // The home button is the guide, told by its own callback.
                               SetButtons(state.systemButtons, buttons.systemButtons, buttons.pressed);
                               gameInput_.SetSystemButtons(devices_[buttons.pad], state.systemButtons);
                           }
                           return;
                       case ControllerKind::RacingWheel:
                           return SetButtons(state.racingWheel.buttons, buttons.buttons, buttons.pressed);
                       case ControllerKind::FlightStick:
                           return SetButtons(state.flightStick.buttons, buttons.buttons, buttons.pressed);
                       case ControllerKind::ArcadeStick:
                           return SetButtons(state.arcadeStick.buttons, buttons.buttons, buttons.pressed);
                       case ControllerKind::Controller:
                           for (std::size_t at = 0; at < kFakeControllerCapacity; ++at) {
                               if ((buttons.buttons >> at & 1) != 0) state.controller.buttons[at] = buttons.pressed;
                           }
                           return;
                       }
                   },
                   [&](const StickStep& stick) {
                       GameInputGamepadState& state = states_[stick.pad].gamepad;
                       const bool left = stick.side == Side::Left;
                       Move(stick.pad, left ? state.leftThumbstickX : state.rightThumbstickX, stick.x, step.timeMs,
                            stick.overMs);
                       Move(stick.pad, left ? state.leftThumbstickY : state.rightThumbstickY, stick.y, step.timeMs,
                            stick.overMs);
                   },
                   [&](const TriggerStep& trigger) {
                       GameInputGamepadState& state = states_[trigger.pad].gamepad;
                       Move(trigger.pad, trigger.side == Side::Left ? state.leftTrigger : state.rightTrigger,
                            trigger.value, step.timeMs, trigger.overMs);
                   },
                   [&](const AxisStep& axis) {
                       Move(axis.pad, AxisField(states_[axis.pad], scenario_.pads[axis.pad].kind, axis.at), axis.value,
                            step.timeMs, axis.overMs);
                   },
                   [&](const SwitchStep& hat) {
                       PadState& state = states_[hat.pad];
                       if (scenario_.pads[hat.pad].kind == ControllerKind::Controller) {
                           state.controller.switches[hat.at] = hat.position;
                           return;
                       }
                       // Its hat field says the same as its bits, as a real stick's does.
                       state.flightStick.buttons = (state.flightStick.buttons & ~kFlightStickHatBits) | hat.hatBits;
                       state.flightStick.hatSwitch = hat.position;
                   },
                   [&](const ResultStep& result) {
                       if (result.pad) {
                           gameInput_.SetDeviceResult(devices_[*result.pad], result.operation, result.result);
                       } else {
                           gameInput_.SetResult(result.operation, result.result);
                       }
                   },
                   [&](const ReportsStep& reports) { rates_[reports.pad] = {reports.hz, step.timeMs, 0}; },
                   [&](const SensorStep& sensor) {
                       GameInputSensorsState& state = states_[sensor.pad].sensors;
                       const auto set = [&](std::initializer_list<float*> fields) {
                           std::size_t at = 0;
                           for (float* field : fields) *field = static_cast<float>(sensor.values[at++]);
                       };
                       switch (sensor.what) {
                       case SensorValue::AngularVelocity:
                           return set({&state.angularVelocityInRadPerSecX, &state.angularVelocityInRadPerSecY,
                                       &state.angularVelocityInRadPerSecZ});
                       case SensorValue::Acceleration:
                           return set({&state.accelerationInGX, &state.accelerationInGY, &state.accelerationInGZ});
                       case SensorValue::Orientation:
                           return set({&state.orientationW, &state.orientationX, &state.orientationY,
                                       &state.orientationZ});
                       }
                   },
                   [&](const SendStep&) {},  // the page's: at the tick
                   [&](const FocusStep& focus) { gameInput_.SetFocus(focus.hasFocus); },
               },
               step.action);
}

// The pad a step is of, for those that change a pad's state or connect it
// (its first connection makes its first reading).
std::optional<std::size_t> PadOfStep(const Step& step) {
    return std::visit(Overloaded{
                          [](const ConnectStep& s) -> std::optional<std::size_t> { return s.pad; },
                          [](const ButtonsStep& s) -> std::optional<std::size_t> { return s.pad; },
                          [](const StickStep& s) -> std::optional<std::size_t> { return s.pad; },
                          [](const TriggerStep& s) -> std::optional<std::size_t> { return s.pad; },
                          [](const AxisStep& s) -> std::optional<std::size_t> { return s.pad; },
                          [](const SwitchStep& s) -> std::optional<std::size_t> { return s.pad; },
                          [](const SensorStep& s) -> std::optional<std::size_t> { return s.pad; },
                          [](const auto&) -> std::optional<std::size_t> { return std::nullopt; },
                      },
                      step.action);
}

double ScenarioPlayer::StepTimeMs(const Step& step, std::size_t tick) const {
    return std::min(step.timeMs, TickTimeMs(tick));
}

std::optional<double> ScenarioPlayer::NextReportMs(std::size_t pad) const {
    const Rate& rate = rates_[pad];
    if (rate.hz <= 0.0) return std::nullopt;
    return rate.fromMs + static_cast<double>(rate.made) * 1000.0 / rate.hz;
}

void ScenarioPlayer::Play(std::size_t tick, const std::function<void(const SendStep&)>& send,
                          const std::function<void(const FocusStep&)>& focus) {
    const double nowMs = TickTimeMs(tick);
    std::vector<const SendStep*> messages;
    std::vector<const FocusStep*> focusChanges;
    // Everything up to this tick, earliest first: a step before a reading of the same time.
    for (;;) {
        const bool stepDue = nextStep_ < scenario_.steps.size() && TickOf(scenario_.steps[nextStep_].timeMs) <= tick;
        std::optional<std::size_t> reporting;
        double reportMs = 0.0;
        for (std::size_t pad = 0; pad < rates_.size(); ++pad) {
            const std::optional<double> at = NextReportMs(pad);
            if (at && TickOf(*at) <= tick && (!reporting || *at < reportMs)) {
                reporting = pad;
                reportMs = *at;
            }
        }
        if (stepDue && (!reporting || StepTimeMs(scenario_.steps[nextStep_], tick) <= std::min(reportMs, nowMs))) {
            const Step& step = scenario_.steps[nextStep_++];
            if (const auto* message = std::get_if<SendStep>(&step.action)) {
                messages.push_back(message);
                continue;
            }
            const double atMs = StepTimeMs(step, tick);
            SetDrivenClock(std::llround(atMs * 1000.0));
            if (const auto* change = std::get_if<FocusStep>(&step.action)) focusChanges.push_back(change);
            const std::optional<std::size_t> pad = PadOfStep(step);
            if (pad) MoveTo(*pad, atMs);  // a new motion starts from where the control is now
            Apply(step);
            if (pad) {
                Give(*pad, atMs);
                readingAtMs_[*pad] = atMs;
            }
            continue;
        }
        if (!reporting) break;
        const std::size_t pad = *reporting;
        const double atMs = std::min(reportMs, nowMs);
        ++rates_[pad].made;
        if (std::find(connected_.begin(), connected_.end(), pad) == connected_.end()) continue;
        MoveTo(pad, atMs);
        Give(pad, atMs);
        if (readingAtMs_[pad] != atMs) gameInput_.Report(devices_[pad]);  // unchanged, or already made at this time
        readingAtMs_[pad] = atMs;
    }
    // Every pad where it is at the tick, as the poll reads it.
    for (std::size_t pad = 0; pad < devices_.size(); ++pad) {
        MoveTo(pad, nowMs);
        Give(pad, nowMs);
    }
    SetDrivenClock(std::llround(nowMs * 1000.0));
    for (const SendStep* message : messages) send(*message);
    if (focus) {
        for (const FocusStep* change : focusChanges) focus(*change);
    }
}
