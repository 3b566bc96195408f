/*
 * Turns one pad object of a report into the questions a tester is asked, and later tells from pad
 * states what moved. The report's kind picks a layout, and AddTyped joins its rows with the
 * prompts of kAsks to give each control a believed position and direction; the tap check reuses
 * the first of these. StateOf flattens a pad object into plain numbers that ValueAt reads by
 * position. A MoveTracker starts from one such state as the rest and must be fed later states
 * oldest first, because the first position to cross the threshold becomes the main one.
 */
#include "field_controls.h"

#include "gameinput/controller_kind.h"
#include "gameinput/report_keys.h"
#include "gameinput/report_layouts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <type_traits>

namespace {

// What a tester is asked to do with each named control of a layout, and the
// way its value is believed to go. The positions come from the layouts.
struct Ask {
    // Kind and name together are the key AskFor searches by, because a name such as "LB" or "view"
    // occurs under several kinds with different prompts.
    std::string_view kind;  // the report's "kind"
    std::string_view name;  // the layout's name of the control
    std::string_view prompt;
    // Not read for a prompt split by "|": AddTyped gives such a stick +1 for X and -1 for Y
    // itself. A 0 means that either way is accepted.
    int direction;  // of the second axis of a stick too, after "|" in the prompt
};

// A stick names two axes, X then Y: two prompts. Y points down in a report.
constexpr Ask kAsks[] = {
    {"gamepad", "LB", "press the left shoulder button (LB)", 1},
    {"gamepad", "RB", "press the right shoulder button (RB)", 1},
    {"gamepad", "LT", "pull the left trigger all the way (LT)", 1},
    {"gamepad", "RT", "pull the right trigger all the way (RT)", 1},
    {"gamepad", "view", "press the left one of the two middle buttons (view)", 1},
    {"gamepad", "menu", "press the right one of the two middle buttons (menu)", 1},
    {"gamepad", "LS", "click the left stick in (LS)", 1},
    {"gamepad", "RS", "click the right stick in (RS)", 1},
    {"gamepad", "dpad-up", "press up on the d-pad", 1},
    {"gamepad", "dpad-down", "press down on the d-pad", 1},
    {"gamepad", "dpad-left", "press left on the d-pad", 1},
    {"gamepad", "dpad-right", "press right on the d-pad", 1},
    {"gamepad", "left stick", "move the left stick all the way right|push the left stick all the way up", 1},
    {"gamepad", "right stick", "move the right stick all the way right|push the right stick all the way up", 1},
    {"racing-wheel", "view", "press the view button", 1},
    {"racing-wheel", "menu", "press the menu button", 1},
    {"racing-wheel", "dpad-up", "press up on the d-pad", 1},
    {"racing-wheel", "dpad-down", "press down on the d-pad", 1},
    {"racing-wheel", "dpad-left", "press left on the d-pad", 1},
    {"racing-wheel", "dpad-right", "press right on the d-pad", 1},
    {"racing-wheel", "previous-gear", "shift down a gear (previous gear)", 1},
    {"racing-wheel", "next-gear", "shift up a gear (next gear)", 1},
    {"racing-wheel", "LS", "press the left stick button (LS)", 1},
    {"racing-wheel", "RS", "press the right stick button (RS)", 1},
    {"racing-wheel", "wheel", "turn the wheel all the way left", -1},
    {"racing-wheel", "throttle", "press the throttle pedal all the way down", 1},
    {"racing-wheel", "brake", "press the brake pedal all the way down", 1},
    {"racing-wheel", "clutch", "press the clutch pedal all the way down", 1},
    {"racing-wheel", "handbrake", "pull the handbrake all the way", 1},
    {"flight-stick", "fire-primary", "pull the trigger (primary fire)", 1},
    {"flight-stick", "fire-secondary", "press the secondary fire button", 1},
    {"flight-stick", "LB", "press the left shoulder button (LB)", 1},
    {"flight-stick", "RB", "press the right shoulder button (RB)", 1},
    {"flight-stick", "view", "press the view button", 1},
    {"flight-stick", "menu", "press the menu button", 1},
    {"flight-stick", "roll", "tilt the stick all the way right", 1},
    // Which way pitch, yaw and the throttle go, nothing says: they are measured alone.
    {"flight-stick", "pitch", "push the stick all the way forward", 0},
    {"flight-stick", "yaw", "twist the stick all the way right", 0},
    {"flight-stick", "throttle", "push the throttle all the way forward", 0},
    {"flight-stick", "hat", "push the hat up", -1},
    {"arcade-stick", "action1", "press the first action button (action1)", 1},
    {"arcade-stick", "special1", "press the first special button (special1)", 1},
    {"arcade-stick", "special2", "press the second special button (special2)", 1},
    {"arcade-stick", "view", "press the view button", 1},
    {"arcade-stick", "menu", "press the menu button", 1},
    {"arcade-stick", "stick-up", "push the stick up", 1},
    {"arcade-stick", "stick-down", "push the stick down", 1},
    {"arcade-stick", "stick-left", "push the stick left", 1},
    {"arcade-stick", "stick-right", "push the stick right", 1},
};

// Null means the table has no words for this row; AddTyped then makes up a prompt from the row's
// name. The pointer leads into a static table, so it may be kept.
const Ask* AskFor(std::string_view kind, std::string_view name) {
    for (const Ask& ask : kAsks) {
        if (ask.kind == kind && ask.name == name) return &ask;
    }
    return nullptr;
}

// The text printed on a gamepad's button, from its report's labels; "" for none.
std::string LabelOf(const nlohmann::json& pad, std::size_t at) {
    // value() returns a temporary, and binding it to a const reference keeps it alive to the end
    // of the function. The label array may be shorter than the button array, or hold something
    // other than strings, and both cases give "".
    const nlohmann::json& labels = pad.value(kLabelsKey, nlohmann::json());
    return labels.is_array() && at < labels.size() && labels[at].is_string() ? labels[at].get<std::string>() : "";
}

// With the label "Cross" on the button named "A" this gives "press Cross (A)"; with no label it
// gives "press A".
std::string PressPrompt(const nlohmann::json& pad, std::size_t at, std::string_view name) {
    return "press " + ButtonCalled(pad, at, name);
}

// Lengths are compared too, since both ends are passed to std::equal. The cast is needed because
// std::tolower is undefined for a negative char, which a byte of UTF-8 text can be.
bool SameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

// A report without a kind counts as a gamepad's.
std::string KindOf(const nlohmann::json& pad) { return pad.value(kKindKey, std::string("gamepad")); }

// Paddles are told by the length of the button array alone. The pad object must have the buttons
// member, because [] on a const json object does not handle a missing key.
bool HasPaddles(const nlohmann::json& pad) {
    return KindOf(pad) == "gamepad" && pad[kButtonsKey].is_array() && pad[kButtonsKey].size() >= kGamepadButtonsWithPaddles;
}

// Appends the buttons first and the axes after them. TapCheck looks at the front of the result,
// and the stick prompts below depend on a stick's two axis rows being next to each other, so the
// order of the rows matters.
template <typename State>
void AddTyped(const TypedLayout<State>& layout, const std::string& kind, const nlohmann::json& pad,
              std::vector<ControlCheck>& checks) {
    for (const ButtonRow<State>& row : layout.buttons) {
        // The home button and the paddles have steps of their own.
        const bool paddle = layout.kind == ControllerKind::Gamepad && row.source == ButtonSource::Flag &&
                            (row.flag & kGamepadPaddleBits) != 0;
        if (row.source == ButtonSource::SystemButton || paddle) continue;
        // What is printed on a button names it best, unless it is the
        // layout's own name or a d-pad's arrow.
        const Ask* ask = AskFor(kind, row.name);
        const std::string label = LabelOf(pad, row.position);
        // With "Cross" printed on "A" the label wins and the prompt is "press Cross (A)". With
        // "View" printed on "view" the letters are the same, so the table's longer description
        // stays.
        const bool byLabel = !label.empty() && !SameLetters(label, row.name) && !row.name.starts_with("dpad");
        // A button without a row in kAsks is believed to go up, since its value rises when
        // pressed.
        checks.push_back({std::string(row.name),
                          ask && !byLabel ? std::string(ask->prompt) : PressPrompt(pad, row.position, row.name),
                          {false, row.position}, ask ? ask->direction : 1, std::nullopt});
    }
    for (const AxisRow<State>& row : layout.axes) {
        const Ask* ask = AskFor(kind, row.name);
        const std::string name(row.name);
        // An axis that kAsks does not know still gets a step, with direction 0 below, so that its
        // position is checked and its direction is not.
        std::string prompt = ask ? std::string(ask->prompt) : "move the " + name + " all the way";
        // A stick's two axes share a name and a prompt of two parts, X then Y.
        const std::size_t bar = prompt.find('|');
        if (bar != std::string::npos) {
            // The second axis is recognised by the check just added having the same name. For
            // "left stick" the first row asks for all the way right with +1, and the second for
            // all the way up with -1.
            const bool second = !checks.empty() && checks.back().name == name;
            // Y points down in a report: up is negative.
            checks.push_back({name, second ? prompt.substr(bar + 1) : prompt.substr(0, bar), {true, row.position},
                              second ? -1 : 1, std::nullopt});
            continue;
        }
        // A hat's value stands for a direction, so the position and the sign alone would not show
        // that it was pushed up. The other axes have no believed end value.
        const std::optional<double> end =
            row.range == AxisRange::Hat ? std::optional<double>(HatAxis(GameInputSwitchUp)) : std::nullopt;
        checks.push_back({name, prompt, {true, row.position}, ask ? ask->direction : 0, end});
    }
}

}  // namespace

// The comparison is exact here, unlike the one in AddTyped: "View" printed on "view" gives "View
// (view)".
std::string ButtonCalled(const nlohmann::json& pad, std::size_t at, std::string_view name) {
    const std::string label = LabelOf(pad, at);
    if (label.empty() || label == name) return std::string(name);
    return label + " (" + std::string(name) + ")";
}

std::string PositionText(const PadPosition& position) {
    return std::string(position.axis ? "axes[" : "buttons[") + std::to_string(position.at) + "]";
}

// A kind that is not in the table gives an empty list, as does the numbered layout. The test for
// that layout is made at compile time, because AddTyped takes typed layouts only and would not
// compile for it.
std::vector<ControlCheck> ControlChecks(const nlohmann::json& pad) {
    std::vector<ControlCheck> checks;
    const std::string kind = KindOf(pad);
    for (const ControllerKindInfo& info : kControllerKinds) {
        if (info.name != kind) continue;
        VisitLayout(info.kind, [&](const auto& layout) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(layout)>, NumberedLayout>) {
                AddTyped(layout, kind, pad, checks);
            }
        });
    }
    return checks;
}

std::vector<ControlCheck> PaddleChecks(const nlohmann::json& pad) {
    if (!HasPaddles(pad)) return {};
    // Where each paddle sits, in the order the module believes P1 to P4 are.
    static constexpr std::string_view kPlaces[] = {"upper right", "lower right", "upper left", "lower left"};
    // The places pair with consecutive entries from Paddle1 on: at 2 the row is Paddle1 + 2 and
    // the prompt says "upper left". The button table must therefore be indexed by GamepadButton,
    // with the four paddles in a row.
    std::vector<ControlCheck> checks;
    for (std::size_t at = 0; at < std::size(kPlaces); ++at) {
        const ButtonRow<GamepadState>& row = kGamepadButtons[GamepadButton::Paddle1 + at];
        checks.push_back({std::string(row.name), "press the " + std::string(kPlaces[at]) + " paddle on the back",
                          {false, row.position}, 1, std::nullopt});
    }
    return checks;
}

std::optional<ControlCheck> TapCheck(const nlohmann::json& pad) {
    // A generic controller's first button is nowhere in particular: none.
    const std::vector<ControlCheck> controls = ControlChecks(pad);
    // Only a control at buttons[0] will do. FocusWindow relies on this, since it counts presses of
    // button 0 without asking for a position.
    if (controls.empty() || controls.front().believed != PadPosition{false, 0}) return std::nullopt;
    const ControlCheck& first = controls.front();
    // "press Cross (A)" is "tap Cross (A)", "pull the trigger (...)" "tap the trigger (...)".
    const std::string what = first.prompt.substr(first.prompt.find(' ') + 1);
    return ControlCheck{first.name, "tap " + what + " five times, as fast as you can", first.believed, 1, std::nullopt};
}

// Index GamepadButton::Home exists only in a button array that is long enough, so the length
// decides whether there is a step at all.
std::optional<ControlCheck> HomeCheck(const nlohmann::json& pad) {
    if (KindOf(pad) != "gamepad" || !pad[kButtonsKey].is_array() || pad[kButtonsKey].size() < kGamepadButtonsWithHome) {
        return std::nullopt;
    }
    return ControlCheck{"home", "press the guide button (the logo in the middle) once", {false, GamepadButton::Home}, 1,
                        std::nullopt};
}

// Values are appended in report order, so an index here is the same index as in the report and in
// PadPosition. A value and its pressed flag go in together, which keeps both button vectors the
// same length.
PadState StateOf(const nlohmann::json& pad) {
    PadState state;
    const auto number = [](const nlohmann::json& value) { return value.is_number() ? value.get<double>() : 0.0; };
    if (pad[kAxesKey].is_array()) {
        for (const nlohmann::json& axis : pad[kAxesKey]) state.axes.push_back(number(axis));
    }
    if (pad[kButtonsKey].is_array()) {
        for (const nlohmann::json& button : pad[kButtonsKey]) {
            state.buttons.push_back(number(button.value(kValueKey, nlohmann::json())));
            state.pressed.push_back(button.value(kPressedKey, false));
        }
    }
    return state;
}

double ValueAt(const PadState& state, const PadPosition& position) {
    const std::vector<double>& values = position.axis ? state.axes : state.buttons;
    // A position past the end reads as 0. A tracker whose rest state is empty thus measures every
    // move from 0.
    return position.at < values.size() ? values[position.at] : 0.0;
}

// The main position is the first one found at least kMovedBy from its rest, and it stays the main
// one even if another goes farther. Axes are looked at before buttons, so an axis wins when both
// cross in the same state. With a rest of 0, the values 0.6, 0.9 and 0.4 return true, true and
// false, and leave the extreme at 0.9.
bool MoveTracker::Take(const PadState& state) {
    bool farther = false;
    const auto look = [&](bool axis, std::size_t count) {
        for (std::size_t at = 0; at < count; ++at) {
            const PadPosition position{axis, at};
            const double by = ValueAt(state, position) - ValueAt(rest_, position);
            if (std::fabs(by) < kMovedBy) continue;
            if (!main_) {
                main_ = position;
                direction_ = by > 0 ? 1 : -1;
                // Starting the extreme at the rest makes the crossing value itself count as
                // farther, so the very first move already returns true.
                extreme_ = Rest(position);
            }
            if (position == *main_) {
                const double value = ValueAt(state, position);
                if (!farther && std::fabs(value - Rest(position)) > std::fabs(extreme_ - Rest(position))) {
                    extreme_ = value;
                    farther = true;
                }
            } else if (std::find(others_.begin(), others_.end(), position) == others_.end()) {
                // Recorded once however many states it stays away from its rest.
                others_.push_back(position);
            }
        }
    };
    look(true, state.axes.size());
    look(false, state.buttons.size());
    return farther;
}

// Looks at every position of the state and not just the main one, so a step waits until other
// controls are let go too. The limit is tighter than the one for a move: a value 0.3 from its rest
// is neither a new move nor back.
bool MoveTracker::AtRest(const PadState& state) const {
    for (std::size_t at = 0; at < state.axes.size(); ++at) {
        if (std::fabs(state.axes[at] - ValueAt(rest_, {true, at})) >= kBackWithin) return false;
    }
    for (std::size_t at = 0; at < state.buttons.size(); ++at) {
        if (std::fabs(state.buttons[at] - ValueAt(rest_, {false, at})) >= kBackWithin) return false;
    }
    return true;
}
