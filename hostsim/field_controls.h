// The controls a field test asks a tester to use, one at a time, from a
// pad's own layout (the module's table of its kind, its paddles, a generic
// controller's counts), each with what the module believes of it: which
// position of the pad object moves and which way. And how a step tells what
// did move, from the reports.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A position of a pad object: an axis, or a button's value.
struct PadPosition {
    bool axis = false;
    std::size_t at = 0;

    bool operator==(const PadPosition&) const = default;
};
std::string PositionText(const PadPosition& position);  // "axes[1]", "buttons[0]"

struct ControlCheck {
    std::string name;    // the layout's name ("A", "left stick", "wheel"); a gamepad's paddles "P1" to "P4"
    std::string prompt;  // what the tester is asked: "press Cross (A)", "move the left stick all the way right"
    PadPosition believed;
    int direction = 1;               // the way the value goes: +1, -1, or 0 where nothing is believed
    std::optional<double> endValue;  // the value believed at the end of the move (a hat's direction)
};

// Every control of a pad object (its first report) to check, in the
// layout's order: its buttons, its triggers, its sticks and axes; none of a
// generic controller (it has no layout to believe: GenericChecks) and
// neither the home button nor the paddles (their own steps).
std::vector<ControlCheck> ControlChecks(const nlohmann::json& pad);
// A gamepad object's paddles by where they sit, believed P1 to P4 (upper
// right, lower right, upper left, lower left); none without paddles.
std::vector<ControlCheck> PaddleChecks(const nlohmann::json& pad);
// A button as a prompt names it: what is printed on it with the standard
// name ("Cross (A)"), or the layout's name alone.
std::string ButtonCalled(const nlohmann::json& pad, std::size_t at, std::string_view name);

// The button whose taps a pad's tap step counts, its home button; none when it has no such button.
std::optional<ControlCheck> TapCheck(const nlohmann::json& pad);
std::optional<ControlCheck> HomeCheck(const nlohmann::json& pad);

// A pad object's values, as comparable numbers: its axes, then its buttons'
// values (a null as 0, as the page shows it).
struct PadState {
    std::vector<double> axes;
    std::vector<double> buttons;
    std::vector<bool> pressed;
};
PadState StateOf(const nlohmann::json& pad);
double ValueAt(const PadState& state, const PadPosition& position);

// What moved from a resting state, followed state by state (frames and the
// current ones alike): the position that went farthest past the threshold
// first, which way and how far, and every other one that went past it.
class MoveTracker {
public:
    explicit MoveTracker(PadState rest) : rest_(std::move(rest)) {}

    // A state after the rest; true when it moved the main position farther.
    bool Take(const PadState& state);
    bool Moved() const { return main_.has_value(); }
    // Every position back within the noise of its rest.
    bool AtRest(const PadState& state) const;

    const std::optional<PadPosition>& Main() const { return main_; }
    int Direction() const { return direction_; }
    double Extreme() const { return extreme_; }  // the main position's farthest value
    double Rest(const PadPosition& position) const { return ValueAt(rest_, position); }
    const std::vector<PadPosition>& Others() const { return others_; }

private:
    PadState rest_;
    std::optional<PadPosition> main_;
    int direction_ = 0;
    double extreme_ = 0.0;
    std::vector<PadPosition> others_;
};

// A control is used once its value moves this far from its rest, and back
// once within this of it.
inline constexpr double kMovedBy = 0.5;
inline constexpr double kBackWithin = 0.25;
