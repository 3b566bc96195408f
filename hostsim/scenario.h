// A scenario: the game controllers, GameInput's failures and the page's
// extra messages of one run, as timed steps read from a text file. The format
// is described in hostsim/README.md.
#pragma once

#include "standin/fake_gameinput_control.h"
#include "standin/fake_gamepad_info.h"
#include "gameinput/controller_kind.h"
#include "gameinput/platform/host_interface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct PadDefinition {
    std::string label;                      // the scenario's name for it, also the stand-in's label
    std::array<std::uint8_t, 32> id{};
    std::optional<std::string> displayName;  // none: GameInput reports no name
    std::uint16_t vendorId = kFakeVendorId;  // USB ids; the stand-in's own unless given
    std::uint16_t productId = kFakeProductId;
    ControllerKind kind = ControllerKind::Gamepad;  // a gamepad unless the first connection says otherwise
    // A generic controller's counts of controls.
    std::uint32_t axes = 0;
    std::uint32_t buttons = 0;
    std::uint32_t switches = 0;
    std::uint32_t motors = 0;               // GameInputRumbleMotors bits of its device record
    // A gamepad's gamepad info: the labels of a style (null: no gamepad info
    // at all), with an Elite pad's paddles in its layout when it has them.
    const GameInputGamepadInfo* labels = &kFakeXboxGamepadInfo;
    bool paddles = false;
    // Its sensors (GameInputSensorsKind bits, none unless given), and
    // whether its readings keep their state apart from its other kinds'.
    std::uint32_t sensors = 0;
    bool sensorsApart = false;
    int line = 0;                           // where it was first connected
};

// What the stand-in holds of one pad: the state of each kind, of which the
// pad's own is the one its readings give, and of a pad with sensors their
// state (lying flat and unturned until moved); a gamepad's guide apart.
struct PadState : FakeKindStates {
    GameInputSystemButtons systemButtons = GameInputSystemButtonNone;
};

enum class Side { Left, Right };

struct ConnectStep {
    std::size_t pad;
};
struct DisconnectStep {
    std::size_t pad;
    GameInputDeviceStatus status;  // the status GameInput reports after the change
};
// Bits of the buttons word of the pad's kind (the flight stick's hat bits
// among them); for a generic controller bit N is its button N. A gamepad's
// home button is its guide, one of the system buttons.
struct ButtonsStep {
    std::size_t pad;
    std::uint64_t buttons;
    bool pressed;
    GameInputSystemButtons systemButtons = GameInputSystemButtonNone;
};
// Sticks and triggers move to their target in a straight line over `overMs`
// (0: at once). Stick Y points up, as GameInput reports it.
struct StickStep {
    std::size_t pad;
    Side side;
    double x;
    double y;
    double overMs;
};
struct TriggerStep {
    std::size_t pad;
    Side side;
    double value;
    double overMs;
};
// Any other kind's axis moves likewise, to a value in its range: `at` is its
// position in its kind's layout, a generic controller's axis number.
struct AxisStep {
    std::size_t pad;
    std::size_t at;
    double value;
    double overMs;
};
// A hat takes a position at once: a generic controller's switch `at`, or a
// flight stick's hat, whose four bits then say that direction.
struct SwitchStep {
    std::size_t pad;
    std::size_t at;
    GameInputSwitchPosition position;
    std::uint32_t hatBits;
};
// From now on the pad makes a reading `hz` times a second while connected,
// changed or not, as a HID device reports (0: only when it changes again).
struct ReportsStep {
    std::size_t pad;
    double hz;
};
// A pad's sensors read anew from now on: its angular velocity in rad/s
// (turn), its acceleration in g (tilt) or its orientation quaternion.
enum class SensorValue { AngularVelocity, Acceleration, Orientation };
struct SensorStep {
    std::size_t pad;
    SensorValue what;
    std::array<double, 4> values;  // X, Y, Z; the orientation's W, X, Y, Z
};
// A GameInput operation answers `result` from now on (0: succeeds again),
// for every device or for one pad.
struct ResultStep {
    FakeOperation operation;
    GameInputResult result;
    std::optional<std::size_t> pad;
};
// One positional parameter of a message the page sends.
struct PageParam {
    MessageParamType type;
    double number;     // Boolean (0 or 1) and Number
    std::string text;  // String
};
struct SendStep {
    std::string messageId;
    double asyncId;
    std::vector<PageParam> params;
};
// The host application's window loses the focus (another window was clicked)
// or gets it back: the process has it or not, as GameInput's focus policy sees it.
struct FocusStep {
    bool hasFocus;
};

using StepAction = std::variant<ConnectStep, DisconnectStep, ButtonsStep, StickStep, TriggerStep, AxisStep, SwitchStep,
                                ResultStep, SendStep, ReportsStep, SensorStep, FocusStep>;

struct Step {
    double timeMs;
    int line;
    StepAction action;
};

struct Scenario {
    std::vector<PadDefinition> pads;
    std::vector<Step> steps;  // in time order
    double endMs = 0.0;
};

// What is wrong with a scenario file, as "FILE:LINE: message" (or
// "FILE: message" for what concerns the whole file).
class ScenarioError : public std::runtime_error {
public:
    ScenarioError(const std::string& file, int line, const std::string& message);
};

Scenario ParseScenario(std::string_view text, const std::string& fileName);
// Reads and parses the whole file; throws ScenarioError when it cannot be read.
Scenario LoadScenario(const std::string& path);
