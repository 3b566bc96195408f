#include "poll_scene.h"

#include "standin/counted_heap.h"

#include "standin/fake_gamepad_info.h"
#include "standin/module_library.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string_view>

namespace {

// Sticks sweep circles at different speeds, triggers step through the 256
// levels a trigger reports, buttons count: every value changes every poll,
// and most of them are floats whose double needs all seventeen digits.
GameInputGamepadState StateAt(std::size_t step, std::size_t pad) {
    const double turn = 2.0 * std::numbers::pi * static_cast<double>(step * (pad + 1) % PollScene::kSteps) /
                        static_cast<double>(PollScene::kSteps);
    GameInputGamepadState state{};
    state.buttons = static_cast<std::uint32_t>((step * 2654435761u + pad * 40503u) & 0x3FFFu);
    state.leftTrigger = static_cast<float>((step * 37 + pad * 11) % 256) / 255.0f;
    state.rightTrigger = static_cast<float>((step * 53 + pad * 7) % 256) / 255.0f;
    state.leftThumbstickX = static_cast<float>(std::cos(turn));
    state.leftThumbstickY = static_cast<float>(std::sin(turn));
    state.rightThumbstickX = static_cast<float>(0.5 * std::cos(-2.0 * turn));
    state.rightThumbstickY = static_cast<float>(0.5 * std::sin(-2.0 * turn));
    return state;
}

double Turn(std::size_t step, std::size_t speed) {
    return 2.0 * std::numbers::pi * static_cast<double>(step * speed % PollScene::kSteps) /
           static_cast<double>(PollScene::kSteps);
}

float Level(std::size_t step, std::size_t speed, std::size_t offset) {
    return static_cast<float>((step * speed + offset) % 256) / 255.0f;
}

// The other kinds move as the gamepads do: every value every poll, the
// flight stick's hat through its positions, the controller's switch too.
GameInputRacingWheelState WheelAt(std::size_t step) {
    return {static_cast<std::uint32_t>((step * 2654435761u + 7u) & 0x3FFFu), static_cast<std::int32_t>(step % 7),
            static_cast<float>(std::cos(Turn(step, 1))), Level(step, 37, 0), Level(step, 53, 11), Level(step, 71, 3),
            Level(step, 97, 5)};
}

GameInputFlightStickState StickAt(std::size_t step) {
    return {static_cast<std::uint32_t>((step * 40503u + 5u) & 0x3FFFu), 0, static_cast<float>(std::sin(Turn(step, 1))),
            static_cast<float>(0.5 * std::cos(Turn(step, 2))), static_cast<float>(0.25 * std::sin(-Turn(step, 3))),
            Level(step, 29, 0)};
}

ControllerControls ControlsAt(std::size_t step) {
    ControllerControls controls{};
    for (std::size_t at = 0; at < ControllerControls::kAxes; ++at) controls.axes[at] = Level(step, 17 * (at + 3), at);
    controls.switches[0] = static_cast<GameInputSwitchPosition>(step % 9);
    for (std::size_t at = 0; at < ControllerControls::kButtons; ++at) {
        controls.buttons[at] = static_cast<std::uint8_t>(((step >> (at % 6)) ^ at) & 1u);
    }
    return controls;
}

// A pad turning about every axis, its speed changing with every reading,
// as a gyroscope's does in a hand; gravity leaning as it turns.
GameInputSensorsState SensorsAt(std::size_t step, std::size_t pad) {
    const double turn = Turn(step, pad + 1);
    GameInputSensorsState state{};
    state.accelerationInGX = static_cast<float>(0.25 * std::sin(turn));
    state.accelerationInGY = static_cast<float>(std::cos(0.5 * turn));
    state.accelerationInGZ = static_cast<float>(-0.25 * std::cos(turn));
    state.angularVelocityInRadPerSecX = static_cast<float>(3.0 * std::cos(turn));
    state.angularVelocityInRadPerSecY = static_cast<float>(-2.0 * std::sin(2.0 * turn));
    state.angularVelocityInRadPerSecZ = static_cast<float>(0.5 * std::sin(turn));
    return state;
}

// The time between two readings as the module counts it: none backwards.
double SecondsBetween(std::uint64_t from, std::uint64_t to) {
    return to > from ? static_cast<double>(to - from) / 1e6 : 0.0;
}

PadInput Extended(const char* name, std::int32_t index, ControllerKind kind, std::uint16_t vendorId, std::uint16_t productId,
                  bool rumbles) {
    PadInput input{};
    input.name = name;
    input.index = index;
    input.kind = kind;
    input.extended = true;
    input.vendorId = vendorId;
    input.productId = productId;
    input.rumbles = rumbles;
    return input;
}

// GameInput's clock for the frame scene: a day after the machine started,
// as a runtime's microseconds are; each step moves it on by a 60 Hz poll.
constexpr std::uint64_t kClockStart = 86400000000;
constexpr std::uint64_t kPollMicroseconds = 16667;
std::int64_t clockNow = 0;
std::int64_t SceneClock() { return clockNow; }

FakeControllerState ToFake(const ControllerControls& controls) {
    FakeControllerState state;
    state.axisCount = ControllerControls::kAxes;
    state.switchCount = ControllerControls::kSwitches;
    state.buttonCount = ControllerControls::kButtons;
    std::copy(std::begin(controls.axes), std::end(controls.axes), state.axes);
    std::copy(std::begin(controls.switches), std::end(controls.switches), state.switches);
    std::copy(std::begin(controls.buttons), std::end(controls.buttons), state.buttons);
    return state;
}

}  // namespace

void BenchHost::SendPageMessage(const char* messageId, std::uint64_t paramCount, const NamedMessageParam* params,
                                double) {
    if (std::string_view(messageId) != IdOf(PageMessage::InputUpdate) || paramCount != 1) {
        return;
    }
    lastDataLength = std::strlen(params[0].text);
    if (keepTexts) {
        lastData.assign(params[0].text, lastDataLength);
    }
}

void BenchHost::HostLog(LogLevel, const char* text) {
    ++logLines;
    if (keepTexts) {
        lines.emplace_back(text);
    }
}

bool PollScene::Start(std::string* error) {
    const WrapperExtInitFunction entry = LoadModuleEntry(ModuleBesideProgram(), *error);
    if (entry == nullptr) {
        return false;
    }
    for (std::size_t step = 0; step < kSteps; ++step) {
        for (std::size_t pad = 0; pad < kMaxPads; ++pad) {
            states_[step][pad] = StateAt(step, pad);
        }
        for (std::size_t pad = 0; pad < kMixed; ++pad) {
            sensors_[step][pad] = SensorsAt(step, pad);
        }
    }
    fake = GetFakeGameInputControl();
    fake->Reset();
    fake->SetRecording(false);
    fake->SetClock(SceneClock);
    for (std::size_t pad = 0; pad < kMaxPads; ++pad) {
        std::uint8_t id[32];
        std::memset(id, static_cast<int>(pad + 1), sizeof id);
        char name[32];
        std::snprintf(name, sizeof name, "Wireless Gamepad %02zu", pad + 1);
        names_[pad] = name;
        devices_[pad] = fake->AddDevice(names_[pad].c_str(), id, names_[pad].c_str());
    }
    // The mixed scene: the first gamepad, an Elite pad with its labels (which
    // plain reports do not show), then three of other kinds, without motors.
    GameInputGamepadInfo elite = kFakeXboxGamepadInfo;
    elite.supportedLayout = kFakeEliteLayout;
    fake->SetGamepadInfo(devices_[0], &elite);
    mixedDevices_[0] = devices_[0];
    mixedTemplate_[0] = Extended(names_[0].c_str(), 0, ControllerKind::Gamepad, kFakeVendorId, kFakeProductId, true);
    mixedTemplate_[0].paddles = true;
    mixedTemplate_[0].labels = LabelsOf(&elite);
    const struct {
        const char* name;
        ControllerKind kind;
        GameInputKind kinds;
        std::uint16_t vendorId, productId;
    } others[] = {
        {"Racing Wheel", ControllerKind::RacingWheel, GameInputKindRacingWheel | GameInputKindController, 0x046d, 0xc262},
        {"Flight Stick", ControllerKind::FlightStick, GameInputKindFlightStick | GameInputKindController, 0x044f, 0xb10a},
        {"USB Joystick", ControllerKind::Controller, GameInputKindController, 0x0079, 0x0006},
    };
    for (std::size_t at = 1; at < kMixed; ++at) {
        const auto& other = others[at - 1];
        std::uint8_t id[32];
        std::memset(id, static_cast<int>(0x80 + at), sizeof id);
        mixedDevices_[at] = fake->AddDevice(other.name, id, other.name);
        fake->SetSupportedInput(mixedDevices_[at], other.kinds);
        fake->SetUsbIds(mixedDevices_[at], other.vendorId, other.productId);
        fake->SetRumbleMotors(mixedDevices_[at], GameInputRumbleNone);
        mixedTemplate_[at] =
            Extended(other.name, static_cast<std::int32_t>(at), other.kind, other.vendorId, other.productId, false);
    }
    for (std::size_t step = 0; step < kSteps; ++step) {
        std::array<PadInput, kMixed>& inputs = mixedStates_[step];
        inputs = mixedTemplate_;
        inputs[0].state = states_[step][0];
        inputs[0].state.buttons |= static_cast<std::uint32_t>(step & 0xF) * GameInputGamepadPaddleLeft1;  // the paddles count
        inputs[1].wheel = WheelAt(step);
        inputs[2].stick = StickAt(step);
        inputs[3].controls = ControlsAt(step);
        controllerStates_[step] = ToFake(inputs[3].controls);
    }
    const std::uint64_t before = counted_heap::Allocations();
    extension_ = entry(&host);
    allocationsAtStart = static_cast<std::size_t>(counted_heap::Allocations() - before);
    if (extension_ == nullptr) {
        *error = "WrapperExtInit returned null";
        return false;
    }
    extension_->HandlePageMessage(IdOf(PageMessage::Init), 0, nullptr, 1.0);
    return true;
}

void PollScene::Connect(std::size_t pads) { Reconnect(Form::Plain, pads); }

void PollScene::ConnectMixed() { Reconnect(Form::Mixed, kMixed); }

void PollScene::ConnectFrames(bool motion) { Reconnect(motion ? Form::Motion : Form::Frames, kMixed); }

void PollScene::Reconnect(Form form, std::size_t pads) {
    const bool mixed = form == Form::Mixed;
    for (std::size_t pad = 0; pad < pads_; ++pad) {
        fake->Disconnect(form_ == Form::Mixed ? mixedDevices_[pad] : devices_[pad], 0);
    }
    Poll();  // heard by the registration that heard of them
    if (form != form_) {
        // Plain: none; extended: [true]; frames, with motion or without: [true, true].
        const MessageParam ask[] = {{MessageParamType::Boolean, 0, 1.0, nullptr}, {MessageParamType::Boolean, 0, 1.0, nullptr}};
        const std::uint64_t count = form == Form::Plain ? 0 : form == Form::Mixed ? 1 : 2;
        extension_->HandlePageMessage(IdOf(PageMessage::Init), count, count == 0 ? nullptr : ask, 1.0);
    }
    // A pad has motion when its record says so at its connection.
    const GameInputSensorsInfo sensors{GameInputSensorsAccelerometer | GameInputSensorsGyrometer};
    for (std::size_t pad = kFirstMotionPad; pad < kMixed; ++pad) {
        const bool moves = Moves(form, pad);
        fake->SetSupportedInput(devices_[pad], GameInputKindGamepad | (moves ? GameInputKindSensors : 0));
        fake->SetSensorsInfo(devices_[pad], moves ? &sensors : nullptr);
    }
    for (std::size_t pad = 0; pad < pads; ++pad) {
        fake->Connect(mixed ? mixedDevices_[pad] : devices_[pad]);
    }
    pads_ = pads;
    form_ = form;
    Poll();
    for (std::size_t step = 0; step < kSteps; ++step) {
        SetStep(step);
        Poll();
    }
    host.logLines = 0;
    host.lines.clear();
}

void PollScene::SetMixedStep(std::size_t step) {
    const std::array<PadInput, kMixed>& inputs = mixedStates_[step % kSteps];
    fake->SetState(mixedDevices_[0], inputs[0].state);
    fake->SetRacingWheelState(mixedDevices_[1], inputs[1].wheel);
    fake->SetFlightStickState(mixedDevices_[2], inputs[2].stick);
    fake->SetControllerState(mixedDevices_[3], controllerStates_[step % kSteps]);
}

std::size_t PollScene::FrameState(std::size_t step, std::size_t k) {
    return (step % kSteps * (kFramesPerPoll + 1) + k) % kSteps;
}

std::uint64_t PollScene::FrameTime(std::size_t step, std::size_t k) {
    return kClockStart + step % kSteps * kPollMicroseconds + 1000 + k * 3000;
}

std::uint64_t PollScene::NowAt(std::size_t step) { return kClockStart + step % kSteps * kPollMicroseconds + 16000; }

void PollScene::SetFramesStep(std::size_t step) {
    for (std::size_t k = 0; k <= kFramesPerPoll; ++k) {
        clockNow = static_cast<std::int64_t>(FrameTime(step, k));
        for (std::size_t pad = 0; pad < pads_; ++pad) {
            if (!Moves(form_, pad)) {
                fake->SetState(devices_[pad], states_[FrameState(step, k)][pad]);
                continue;
            }
            // One reading holds both, as one HID report does.
            FakeKindStates states{};
            states.gamepad = states_[FrameState(step, k)][pad];
            states.sensors = sensors_[FrameState(step, k)][pad];
            fake->SetStates(devices_[pad], states);
        }
    }
    clockNow = static_cast<std::int64_t>(NowAt(step));
}

void PollScene::SetStep(std::size_t step) {
    if (form_ == Form::Mixed) {
        return SetMixedStep(step);
    }
    if (form_ == Form::Frames || form_ == Form::Motion) {
        return SetFramesStep(step);
    }
    for (std::size_t pad = 0; pad < pads_; ++pad) {
        fake->SetState(devices_[pad], states_[step % kSteps][pad]);
    }
}

std::vector<PadInput> PollScene::Inputs(std::size_t step) const {
    if (form_ == Form::Mixed) {
        const std::array<PadInput, kMixed>& mixed = mixedStates_[step % kSteps];
        return std::vector<PadInput>(mixed.begin(), mixed.end());
    }
    std::vector<PadInput> inputs;
    for (std::size_t pad = 0; pad < pads_; ++pad) {
        PadInput input{};
        input.name = names_[pad].c_str();
        input.index = static_cast<std::int32_t>(pad);
        input.state = states_[step % kSteps][pad];
        if (form_ == Form::Frames || form_ == Form::Motion) {
            input.extended = true;
            input.vendorId = kFakeVendorId;
            input.productId = kFakeProductId;
            input.rumbles = true;
            // The stand-in's labels for a gamepad, but the first pad is the mixed scene's Elite pad.
            input.paddles = pad == 0 && mixedTemplate_[0].paddles;
            input.labels = pad == 0 ? mixedTemplate_[0].labels : LabelsOf(&kFakeXboxGamepadInfo);
            input.framed = true;
            for (std::size_t k = 0; k < kFramesPerPoll; ++k) {
                input.frames[k] = states_[FrameState(step, k)][pad];
                input.frameTimes[k] = FrameTime(step, k);
            }
            input.state = states_[FrameState(step, kFramesPerPoll)][pad];
            input.timestamp = FrameTime(step, kFramesPerPoll);
        }
        if (Moves(form_, pad)) {
            // From the last poll's current reading on, each reading turns
            // by its angular velocity until the next one, up to this poll's
            // current reading.
            input.motion = true;
            input.sensors = sensors_[FrameState(step, kFramesPerPoll)][pad];
            input.sensorsTimestamp = input.timestamp;
            const std::size_t last = (step + kSteps - 1) % kSteps;
            std::uint64_t before = FrameTime(last, kFramesPerPoll);
            const GameInputSensorsState* held = &sensors_[FrameState(last, kFramesPerPoll)][pad];
            for (std::size_t k = 0; k <= kFramesPerPoll; ++k) {
                const double seconds = SecondsBetween(before, FrameTime(step, k));
                const float turns[] = {held->angularVelocityInRadPerSecX, held->angularVelocityInRadPerSecY,
                                       held->angularVelocityInRadPerSecZ};
                for (std::size_t axis = 0; axis < 3; ++axis) input.rotation[axis] += turns[axis] * seconds;
                before = FrameTime(step, k);
                held = &sensors_[FrameState(step, k)][pad];
            }
        }
        inputs.push_back(input);
    }
    return inputs;
}
