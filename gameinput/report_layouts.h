// The report's layouts, one table a kind of controller: for each position of
// a pad object's "axes" and "buttons", where its value comes from in
// GameInput's state and its readable name. The encoders walk these rows; the
// host simulator (its readable output, its scenario names) and the
// benchmark's direct writer read them too, so a position, a source or a name
// is written once. Tests and the page keep their own copies on purpose: an
// expected text must not come from the code it checks, and the page is
// JavaScript.
#pragma once

#include "controller_kind.h"
#include "enum_table.h"
#include "platform/gameinput_interface.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Where an axis's value comes from.
enum class AxisSource {
    Field,         // a float of the state, widened to double
    NegatedField,  // the same with its sign bit flipped: a gamepad's Y points down
    HatBits,       // the hat bits of the state's buttons word, as one hat axis (HatAxis)
};

// The range GameInput gives an axis's field in, which the report keeps.
enum class AxisRange {
    MinusOneToOne,  // a stick, a wheel: centred at 0
    ZeroToOne,      // a wheel's pedals: at rest at 0
    Hat,            // one of a hat's nine values (HatAxis)
};

template <typename State>
struct AxisRow {
    std::size_t position;  // in the report's "axes"
    std::string_view name;  // readable; the two axes of a stick share its name
    AxisSource source;
    float State::*field;  // for Field and NegatedField
    AxisRange range;
};

// Where a button's state comes from.
enum class ButtonSource {
    Flag,     // a bit of the state's buttons word: pressed 1.0 or released 0.0
    Trigger,  // an analog trigger: its value, pressed from kTriggerPressedAt
    // A bit of the system buttons (GameInputSystemButtons) a report shows
    // down: they come through the system-button callback, not the reading.
    SystemButton,
};

template <typename State>
struct ButtonRow {
    std::size_t position;  // in the report's "buttons"
    std::string_view name;  // readable
    ButtonSource source;
    std::uint32_t flag = 0;            // for Flag and SystemButton
    float State::*trigger = nullptr;  // for Trigger
};

// A trigger is pressed from this value on; a NaN compares false and so is
// never pressed.
inline constexpr float kTriggerPressedAt = 0.5f;

// A kind with a state of its own: the typed state call that reads it (it
// answers false when the reading holds no such state), its name for that
// failure's line, and the state's axes and buttons in report order.
template <typename State>
struct TypedLayout {
    ControllerKind kind;
    bool (IGameInputReading::*read)(State* state);
    std::string_view stateCall;
    std::span<const AxisRow<State>> axes;
    std::span<const ButtonRow<State>> buttons;
};

// ---- The gamepad: the W3C standard layout, Y axes pointing down.

// Its buttons' positions, by which other tables of the gamepad (the labels
// printed on it, gamepad_labels.h) are indexed too. After the sixteen of the
// state come the home button and an Elite pad's paddles P1 to P4, in the
// browser's order for that pad (which physical paddle each bit is, only a
// real pad tells).
struct GamepadButton {
    enum : std::size_t {
        A, B, X, Y, LeftShoulder, RightShoulder, LeftTrigger, RightTrigger, View, Menu, LeftThumbstick,
        RightThumbstick, DPadUp, DPadDown, DPadLeft, DPadRight, Home, Paddle1, Paddle2, Paddle3, Paddle4,
    };
};

using GamepadState = GameInputGamepadState;
inline constexpr AxisRow<GamepadState> kGamepadAxes[] = {
    {0, "left stick", AxisSource::Field, &GamepadState::leftThumbstickX, AxisRange::MinusOneToOne},
    {1, "left stick", AxisSource::NegatedField, &GamepadState::leftThumbstickY, AxisRange::MinusOneToOne},
    {2, "right stick", AxisSource::Field, &GamepadState::rightThumbstickX, AxisRange::MinusOneToOne},
    {3, "right stick", AxisSource::NegatedField, &GamepadState::rightThumbstickY, AxisRange::MinusOneToOne},
};
inline constexpr ButtonRow<GamepadState> kGamepadButtons[] = {
    {GamepadButton::A, "A", ButtonSource::Flag, GameInputGamepadA},
    {GamepadButton::B, "B", ButtonSource::Flag, GameInputGamepadB},
    {GamepadButton::X, "X", ButtonSource::Flag, GameInputGamepadX},
    {GamepadButton::Y, "Y", ButtonSource::Flag, GameInputGamepadY},
    {GamepadButton::LeftShoulder, "LB", ButtonSource::Flag, GameInputGamepadLeftShoulder},
    {GamepadButton::RightShoulder, "RB", ButtonSource::Flag, GameInputGamepadRightShoulder},
    {GamepadButton::LeftTrigger, "LT", ButtonSource::Trigger, 0, &GamepadState::leftTrigger},
    {GamepadButton::RightTrigger, "RT", ButtonSource::Trigger, 0, &GamepadState::rightTrigger},
    {GamepadButton::View, "view", ButtonSource::Flag, GameInputGamepadView},
    {GamepadButton::Menu, "menu", ButtonSource::Flag, GameInputGamepadMenu},
    {GamepadButton::LeftThumbstick, "LS", ButtonSource::Flag, GameInputGamepadLeftThumbstick},
    {GamepadButton::RightThumbstick, "RS", ButtonSource::Flag, GameInputGamepadRightThumbstick},
    {GamepadButton::DPadUp, "dpad-up", ButtonSource::Flag, GameInputGamepadDPadUp},
    {GamepadButton::DPadDown, "dpad-down", ButtonSource::Flag, GameInputGamepadDPadDown},
    {GamepadButton::DPadLeft, "dpad-left", ButtonSource::Flag, GameInputGamepadDPadLeft},
    {GamepadButton::DPadRight, "dpad-right", ButtonSource::Flag, GameInputGamepadDPadRight},
    {GamepadButton::Home, "home", ButtonSource::SystemButton, GameInputSystemButtonGuide},
    {GamepadButton::Paddle1, "P1", ButtonSource::Flag, GameInputGamepadPaddleRight1},
    {GamepadButton::Paddle2, "P2", ButtonSource::Flag, GameInputGamepadPaddleRight2},
    {GamepadButton::Paddle3, "P3", ButtonSource::Flag, GameInputGamepadPaddleLeft1},
    {GamepadButton::Paddle4, "P4", ButtonSource::Flag, GameInputGamepadPaddleLeft2},
};
inline constexpr TypedLayout<GamepadState> kGamepadLayout = {
    ControllerKind::Gamepad, &IGameInputReading::GetGamepadState, "GetGamepadState", kGamepadAxes, kGamepadButtons};

// How many of its rows a gamepad object shows, from the first: the state's
// sixteen in every report; in extended ones the home button too, and the
// paddles on a pad that has them.
inline constexpr std::size_t kGamepadStateButtons = GamepadButton::Home;
inline constexpr std::size_t kGamepadButtonsWithHome = GamepadButton::Home + 1;
inline constexpr std::size_t kGamepadButtonsWithPaddles = GamepadButton::Paddle4 + 1;
inline constexpr std::uint32_t kGamepadPaddleBits = GameInputGamepadPaddleLeft1 | GameInputGamepadPaddleLeft2 |
                                                    GameInputGamepadPaddleRight1 | GameInputGamepadPaddleRight2;

// ---- The other kinds with a state of their own, in extended reports.

using RacingWheelState = GameInputRacingWheelState;
inline constexpr AxisRow<RacingWheelState> kRacingWheelAxes[] = {
    {0, "wheel", AxisSource::Field, &RacingWheelState::wheel, AxisRange::MinusOneToOne},
    {1, "throttle", AxisSource::Field, &RacingWheelState::throttle, AxisRange::ZeroToOne},
    {2, "brake", AxisSource::Field, &RacingWheelState::brake, AxisRange::ZeroToOne},
    {3, "clutch", AxisSource::Field, &RacingWheelState::clutch, AxisRange::ZeroToOne},
    {4, "handbrake", AxisSource::Field, &RacingWheelState::handbrake, AxisRange::ZeroToOne},
};
inline constexpr ButtonRow<RacingWheelState> kRacingWheelButtons[] = {
    {0, "A", ButtonSource::Flag, GameInputRacingWheelA},
    {1, "B", ButtonSource::Flag, GameInputRacingWheelB},
    {2, "X", ButtonSource::Flag, GameInputRacingWheelX},
    {3, "Y", ButtonSource::Flag, GameInputRacingWheelY},
    {4, "previous-gear", ButtonSource::Flag, GameInputRacingWheelPreviousGear},
    {5, "next-gear", ButtonSource::Flag, GameInputRacingWheelNextGear},
    {6, "view", ButtonSource::Flag, GameInputRacingWheelView},
    {7, "menu", ButtonSource::Flag, GameInputRacingWheelMenu},
    {8, "LS", ButtonSource::Flag, GameInputRacingWheelLeftThumbstick},
    {9, "RS", ButtonSource::Flag, GameInputRacingWheelRightThumbstick},
    {10, "dpad-up", ButtonSource::Flag, GameInputRacingWheelDpadUp},
    {11, "dpad-down", ButtonSource::Flag, GameInputRacingWheelDpadDown},
    {12, "dpad-left", ButtonSource::Flag, GameInputRacingWheelDpadLeft},
    {13, "dpad-right", ButtonSource::Flag, GameInputRacingWheelDpadRight},
};
inline constexpr TypedLayout<RacingWheelState> kRacingWheelLayout = {
    ControllerKind::RacingWheel, &IGameInputReading::GetRacingWheelState, "GetRacingWheelState", kRacingWheelAxes,
    kRacingWheelButtons};

// The hat comes from the four hat bits of the buttons word; the state's own
// hatSwitch field is left unread, so that the hat follows the same bits a
// game sees pressed.
using FlightStickState = GameInputFlightStickState;
inline constexpr AxisRow<FlightStickState> kFlightStickAxes[] = {
    {0, "roll", AxisSource::Field, &FlightStickState::roll, AxisRange::MinusOneToOne},
    {1, "pitch", AxisSource::Field, &FlightStickState::pitch, AxisRange::MinusOneToOne},
    {2, "yaw", AxisSource::Field, &FlightStickState::yaw, AxisRange::MinusOneToOne},
    {3, "throttle", AxisSource::Field, &FlightStickState::throttle, AxisRange::MinusOneToOne},
    {4, "hat", AxisSource::HatBits, nullptr, AxisRange::Hat},
};
inline constexpr ButtonRow<FlightStickState> kFlightStickButtons[] = {
    {0, "fire-primary", ButtonSource::Flag, GameInputFlightStickFirePrimary},
    {1, "fire-secondary", ButtonSource::Flag, GameInputFlightStickFireSecondary},
    {2, "A", ButtonSource::Flag, GameInputFlightStickA},
    {3, "B", ButtonSource::Flag, GameInputFlightStickB},
    {4, "X", ButtonSource::Flag, GameInputFlightStickX},
    {5, "Y", ButtonSource::Flag, GameInputFlightStickY},
    {6, "LB", ButtonSource::Flag, GameInputFlightStickLeftShoulder},
    {7, "RB", ButtonSource::Flag, GameInputFlightStickRightShoulder},
    {8, "view", ButtonSource::Flag, GameInputFlightStickView},
    {9, "menu", ButtonSource::Flag, GameInputFlightStickMenu},
};
inline constexpr TypedLayout<FlightStickState> kFlightStickLayout = {
    ControllerKind::FlightStick, &IGameInputReading::GetFlightStickState, "GetFlightStickState", kFlightStickAxes,
    kFlightStickButtons};

using ArcadeStickState = GameInputArcadeStickState;
inline constexpr ButtonRow<ArcadeStickState> kArcadeStickButtons[] = {
    {0, "action1", ButtonSource::Flag, GameInputArcadeStickAction1},
    {1, "action2", ButtonSource::Flag, GameInputArcadeStickAction2},
    {2, "action3", ButtonSource::Flag, GameInputArcadeStickAction3},
    {3, "action4", ButtonSource::Flag, GameInputArcadeStickAction4},
    {4, "action5", ButtonSource::Flag, GameInputArcadeStickAction5},
    {5, "action6", ButtonSource::Flag, GameInputArcadeStickAction6},
    {6, "special1", ButtonSource::Flag, GameInputArcadeStickSpecial1},
    {7, "special2", ButtonSource::Flag, GameInputArcadeStickSpecial2},
    {8, "view", ButtonSource::Flag, GameInputArcadeStickView},
    {9, "menu", ButtonSource::Flag, GameInputArcadeStickMenu},
    {10, "stick-up", ButtonSource::Flag, GameInputArcadeStickUp},
    {11, "stick-down", ButtonSource::Flag, GameInputArcadeStickDown},
    {12, "stick-left", ButtonSource::Flag, GameInputArcadeStickLeft},
    {13, "stick-right", ButtonSource::Flag, GameInputArcadeStickRight},
};
inline constexpr TypedLayout<ArcadeStickState> kArcadeStickLayout = {
    ControllerKind::ArcadeStick, &IGameInputReading::GetArcadeStickState, "GetArcadeStickState", {},
    kArcadeStickButtons};

// ---- A generic controller: no layout, no typed state call.

// Its axes (GameInput's v from 0 to 1 as ControllerAxis), then its switches
// as hat axes, and its buttons (pressed when the byte is not 0), in
// GameInput's order, up to this many; the rest is left out. Its readable
// names are by number: "axis 0", "axis 1", ..., "hat" ("hat 0", "hat 1", ...
// when it has several), "button 0", "button 1", ...
struct NumberedLayout {
    std::size_t maxAxes;  // its switches' hat axes included
    std::size_t maxButtons;
    std::string_view axisName;
    std::string_view hatName;
    std::string_view buttonName;
};
inline constexpr NumberedLayout kGenericLayout = {16, 32, "axis", "hat", "button"};

constexpr double ControllerAxis(float value) { return 2.0 * static_cast<double>(value) - 1.0; }

// ---- Hats.

// The readable name of each switch position: 0 centred (also what any
// other value shows as), then 1 up and clockwise to 8 up-left.
inline constexpr std::string_view kHatDirections[] = {"centre",    "up",   "up-right",  "right",  "down-right",
                                                      "down",      "down-left", "left", "up-left"};

// A hat as one axis, as a browser gives it: position 1 (up) -1.0, then
// clockwise in steps of 2/7 to 8 (up-left) 1.0; centred, and any other
// value, 9/7.
constexpr double HatAxis(GameInputSwitchPosition position) {
    if (position < GameInputSwitchUp || position > GameInputSwitchUpLeft) {
        return 9.0 / 7.0;
    }
    return -1.0 + (2.0 * (position - GameInputSwitchUp)) / 7.0;
}

// The four hat bits of a flight stick's buttons word.
inline constexpr std::uint32_t kFlightStickHatBits =
    GameInputFlightStickHatUp | GameInputFlightStickHatDown | GameInputFlightStickHatLeft | GameInputFlightStickHatRight;

// The hat bits (up 0x10, down 0x20, left 0x40, right 0x80, shifted down to
// 0x1 to 0x8) as a switch position; centred for none and for every
// combination no hat can make.
inline constexpr GameInputSwitchPosition kHatPositions[16] = {
    0,  // none
    1,  // up
    5,  // down
    0,  // up and down
    7,  // left
    8,  // up-left
    6,  // down-left
    0,  // up, down and left
    3,  // right
    2,  // up-right
    4,  // down-right
    0, 0, 0, 0, 0,  // up and down, or left and right, together
};
static_assert(GameInputFlightStickHatUp == 0x10 && GameInputFlightStickHatDown == 0x20 &&
              GameInputFlightStickHatLeft == 0x40 && GameInputFlightStickHatRight == 0x80);

constexpr GameInputSwitchPosition HatPosition(std::uint32_t buttons) { return kHatPositions[(buttons >> 4) & 0xF]; }

// ---- A row's value in a state.

// Negated on the float's sign bit, so that a Y at rest (+0.0) reads -0.0.
constexpr float FlipSign(float value) {
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) ^ 0x80000000u);
}

template <typename State>
constexpr double AxisValue(const AxisRow<State>& row, const State& state) {
    switch (row.source) {
    case AxisSource::Field:
        return static_cast<double>(state.*row.field);
    case AxisSource::NegatedField:
        return static_cast<double>(FlipSign(state.*row.field));
    case AxisSource::HatBits:
        break;
    }
    return HatAxis(HatPosition(state.buttons));
}

// `systemButtons` are those the report shows down, for a SystemButton row;
// only a gamepad has such a row.
template <typename State>
constexpr bool ButtonPressed(const ButtonRow<State>& row, const State& state,
                             GameInputSystemButtons systemButtons = GameInputSystemButtonNone) {
    switch (row.source) {
    case ButtonSource::Flag:
        break;
    case ButtonSource::Trigger:
        return state.*row.trigger >= kTriggerPressedAt;
    case ButtonSource::SystemButton:
        return (systemButtons & row.flag) != 0;
    }
    return (state.buttons & row.flag) != 0;
}

template <typename State>
constexpr double ButtonValue(const ButtonRow<State>& row, const State& state,
                             GameInputSystemButtons systemButtons = GameInputSystemButtonNone) {
    if (row.source == ButtonSource::Trigger) return static_cast<double>(state.*row.trigger);
    return ButtonPressed(row, state, systemButtons) ? 1.0 : 0.0;
}

// ---- Every kind's layout.

// Calls `visit` with the layout of `kind`: a TypedLayout of its state, or,
// for a generic controller, kGenericLayout.
template <typename Visit>
constexpr decltype(auto) VisitLayout(ControllerKind kind, Visit&& visit) {
    switch (kind) {
    case ControllerKind::Gamepad:
        return visit(kGamepadLayout);
    case ControllerKind::RacingWheel:
        return visit(kRacingWheelLayout);
    case ControllerKind::FlightStick:
        return visit(kFlightStickLayout);
    case ControllerKind::ArcadeStick:
        return visit(kArcadeStickLayout);
    case ControllerKind::Controller:
        break;
    }
    return visit(kGenericLayout);
}

static_assert(IndexedByEnum(kGamepadAxes, &AxisRow<GamepadState>::position), "rows in report order");
static_assert(IndexedByEnum(kGamepadButtons, &ButtonRow<GamepadState>::position), "indexed by GamepadButton");
static_assert(IndexedByEnum(kRacingWheelAxes, &AxisRow<RacingWheelState>::position), "rows in report order");
static_assert(IndexedByEnum(kRacingWheelButtons, &ButtonRow<RacingWheelState>::position), "rows in report order");
static_assert(IndexedByEnum(kFlightStickAxes, &AxisRow<FlightStickState>::position), "rows in report order");
static_assert(IndexedByEnum(kFlightStickButtons, &ButtonRow<FlightStickState>::position), "rows in report order");
static_assert(IndexedByEnum(kArcadeStickButtons, &ButtonRow<ArcadeStickState>::position), "rows in report order");
static_assert(std::size(kGamepadButtons) == kGamepadButtonsWithPaddles);
static_assert(kGamepadStateButtons == 16 && kGamepadButtonsWithHome == 17 && kGamepadButtonsWithPaddles == 21);
static_assert(std::size(kHatDirections) == GameInputSwitchUpLeft + 1);
static_assert(HatPosition(GameInputFlightStickHatUp | GameInputFlightStickHatRight) == 2 && HatAxis(2) == -1.0 + 2.0 / 7.0);
