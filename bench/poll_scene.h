// The module loaded as a host loads it, on the GameInput stand-in, with up
// to sixteen gamepads in plain reports, four controllers of mixed kinds in
// extended ones, or four gamepads in frame reports that each change four
// times between two polls (two of them with motion sensors, each change a
// reading of their sensors too), whose states come from a fixed cycle: poll
// k of a run reads step k of the cycle, so the floors can be given the same
// states.
#pragma once

#include "gameinput/controller_kind.h"
#include "gameinput/gamepad_labels.h"
#include "gameinput/page_messages.h"
#include "standin/fake_gameinput_control.h"
#include "standin/host_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A host that takes only the length of the report it is sent, unless asked
// to keep texts (to check them before anything is timed).
class BenchHost final : public StandInHost {
public:
    std::size_t lastDataLength = 0;
    std::size_t logLines = 0;
    bool keepTexts = false;
    std::string lastData;
    std::vector<std::string> lines;

    void SetComponentName(const char*) override {}
    void SendPageMessage(const char* messageId, std::uint64_t paramCount, const NamedMessageParam* params,
                         double asyncId) override;
    void SetStartupOption(std::int32_t) override {}
    void HostLog(LogLevel level, const char* text) override;
    void UnusedSlot(int) override {}
};

// A generic controller's controls in the scene.
struct ControllerControls {
    static constexpr std::uint32_t kAxes = 6, kSwitches = 1, kButtons = 12;
    float axes[kAxes];
    GameInputSwitchPosition switches[kSwitches];
    std::uint8_t buttons[kButtons];
};

// Frames a pad of the frame scene has in each report.
inline constexpr std::size_t kFramesPerPoll = 4;

// What the report says of one pad: its name, index, kind and the state of
// its kind; in extended reports also its USB ids and what its motors play,
// and a gamepad's paddles, labels and system buttons; in frame reports its
// frames and its current reading's time.
struct PadInput {
    const char* name;
    std::int32_t index;
    ControllerKind kind = ControllerKind::Gamepad;  // no arcade stick in the scene
    bool extended = false;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    bool rumbles = false;  // both effects listed, else none
    bool paddles = false;
    GamepadLabels labels{};
    GameInputSystemButtons systemButtons = GameInputSystemButtonNone;  // the home button's
    GameInputGamepadState state{};
    GameInputRacingWheelState wheel{};
    GameInputFlightStickState stick{};
    ControllerControls controls{};
    bool framed = false;
    std::array<GameInputGamepadState, kFramesPerPoll> frames{};
    std::array<std::uint64_t, kFramesPerPoll> frameTimes{};
    std::uint64_t timestamp = 0;
    // A pad with an accelerometer and a gyrometer: its sensors' current
    // state and reading's time, and the radians it turned since the last poll.
    bool motion = false;
    GameInputSensorsState sensors{};
    std::uint64_t sensorsTimestamp = 0;
    std::array<double, 3> rotation{};
};

class PollScene {
public:
    static constexpr std::size_t kMaxPads = 16;
    static constexpr std::size_t kSteps = 64;

    // Loads the module and starts its input; false with the reason in *error.
    bool Start(std::string* error);

    // Exactly the first `pads` gamepads connected, registered by the module
    // in order (index i for gamepad i), plain reports, and the module warmed up.
    void Connect(std::size_t pads);
    // Instead, an Elite pad with labels, a racing wheel, a flight stick and
    // a generic controller, in extended reports.
    void ConnectMixed();
    // Instead, the first four gamepads in frame reports; with `motion`, the
    // last two with motion sensors.
    void ConnectFrames(bool motion = false);

    // The stand-in's devices take the states of the given step, for the next poll.
    void SetStep(std::size_t step);
    void Poll() { extension_->HandlePageMessage(IdOf(PageMessage::PollGamepadState), 0, nullptr, -1.0); }

    // The same states as the module is given at that step.
    std::vector<PadInput> Inputs(std::size_t step) const;
    // GameInput's clock at the poll of that step, in frame reports.
    static std::uint64_t NowAt(std::size_t step);

    BenchHost host;
    FakeGameInputControl* fake = nullptr;
    IExtension* extension() const { return extension_; }
    std::size_t allocationsAtStart = 0;  // counted inside WrapperExtInit

private:
    static constexpr std::size_t kMixed = 4;
    enum class Form { Plain, Mixed, Frames, Motion };
    // The pads of the frame scene that have motion sensors.
    static constexpr std::size_t kFirstMotionPad = 2;
    static bool Moves(Form form, std::size_t pad) { return form == Form::Motion && pad >= kFirstMotionPad; }
    // Takes the module to the given form with exactly these devices connected.
    void Reconnect(Form form, std::size_t pads);
    void SetMixedStep(std::size_t step);
    // Each pad's frames of the step, then its current state, each a reading of its own time.
    void SetFramesStep(std::size_t step);
    // The k-th reading of a step: its state's place in the cycle, and its time.
    static std::size_t FrameState(std::size_t step, std::size_t k);
    static std::uint64_t FrameTime(std::size_t step, std::size_t k);

    IExtension* extension_ = nullptr;
    std::array<FakeDevice, kMaxPads> devices_{};
    std::array<std::string, kMaxPads> names_;
    std::array<std::array<GameInputGamepadState, kMaxPads>, kSteps> states_{};  // made once: no maths in the timed loop
    std::array<FakeDevice, kMixed> mixedDevices_{};  // the gamepad is devices_[0]
    std::array<PadInput, kMixed> mixedTemplate_{};
    std::array<std::array<PadInput, kMixed>, kSteps> mixedStates_{};
    std::array<FakeControllerState, kSteps> controllerStates_{};
    std::array<std::array<GameInputSensorsState, kMixed>, kSteps> sensors_{};
    std::size_t pads_ = 0;
    Form form_ = Form::Plain;
};
