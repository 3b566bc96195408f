#include "report_changes.h"

#include "gameinput/report_keys.h"
#include "gameinput/report_layouts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <span>
#include <string_view>
#include <type_traits>

namespace {

using Json = nlohmann::json;
using Source = ReportChanges::Source;

// A control of a layout: its name, where its values are, from which axis or button.
struct Analog {
    std::string_view name;
    Source source;
    std::size_t first;
};

// A generic controller: its axes, hats and buttons numbered, as many as it has.
constexpr std::string_view kGenericKind = InfoOf(ControllerKind::Controller).name;

constexpr double kHatCentre = HatAxis(GameInputSwitchCenter);

// Moves up to this are noise.
constexpr double kMove = 0.01;
// A control that stays within the noise for this many reports in a row
// (the one it arrived in included) has come to rest.
constexpr int kRestReports = 3;
// Between two moves longer than the noise, a change of direction by more
// than this is a turn (the cosine of 45 degrees).
constexpr double kTurnCosine = 0.7071;

// The noise of a pad's motion sensors: a pad held still turns by less than
// this (about 3 degrees a second) and its tilt and orientation move less.
constexpr double kTurnNoise = 0.05;
constexpr double kTiltNoise = 0.05;
constexpr double kOrientationNoise = 0.02;

}  // namespace

// The names of a kind's buttons and controls, from the module's layout of it.
struct ReportChanges::Layout {
    std::string_view kind;  // the report's "kind"
    std::size_t axes;
    std::vector<std::string_view> buttons;
    // Whether readings hold each button: the home button comes from the
    // system-button callback, so a frame shows it as its report does.
    std::vector<bool> inReadings;
    std::vector<Analog> analogs;
    // How many of `buttons` a report may show, from the first: all, or for a
    // gamepad the sixteen of a plain report, with the home button, and with
    // the paddles too.
    std::vector<std::size_t> buttonCounts;
};

namespace {

// Axes that share a name are a stick; a hat shows as its direction; a
// trigger is a button and also a control of its own, followed by its value.
template <typename State>
ReportChanges::Layout ReadableLayout(const TypedLayout<State>& typed) {
    ReportChanges::Layout layout{InfoOf(typed.kind).name, typed.axes.size(), {}, {}, {}, {typed.buttons.size()}};
    if (typed.kind == ControllerKind::Gamepad) {
        layout.buttonCounts = {kGamepadStateButtons, kGamepadButtonsWithHome, kGamepadButtonsWithPaddles};
    }
    for (std::size_t at = 0; at < typed.axes.size();) {
        const AxisRow<State>& row = typed.axes[at];
        const bool stick = at + 1 < typed.axes.size() && typed.axes[at + 1].name == row.name;
        layout.analogs.push_back(
            {row.name, row.source == AxisSource::HatBits ? Source::Hat : stick ? Source::Stick : Source::Axis, at});
        at += stick ? 2 : 1;
    }
    for (const ButtonRow<State>& row : typed.buttons) {
        layout.buttons.push_back(row.name);
        layout.inReadings.push_back(row.source != ButtonSource::SystemButton);
    }
    for (const ButtonRow<State>& row : typed.buttons) {
        if (row.source == ButtonSource::Trigger) layout.analogs.push_back({row.name, Source::Trigger, row.position});
    }
    return layout;
}

// Every kind's but a generic controller's. A report with "kind" is read by
// that kind's layout, one without (a plain report) by the gamepad's, the first.
const std::vector<ReportChanges::Layout>& Layouts() {
    static const std::vector<ReportChanges::Layout> layouts = [] {
        std::vector<ReportChanges::Layout> all;
        for (const ControllerKindInfo& kind : kControllerKinds) {
            VisitLayout(kind.kind, [&](const auto& layout) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(layout)>, NumberedLayout>) {
                    all.push_back(ReadableLayout(layout));
                }
            });
        }
        return all;
    }();
    return layouts;
}

// How the writer reads a pad: by a layout, or, a generic controller, by its counts.
struct Shape {
    const ReportChanges::Layout* layout;  // null for a generic controller
    std::string key;
};

// Axes all numbers, buttons all {"pressed": Boolean, "value": number}.
bool ControlsInShape(const Json& axes, const Json& buttons) {
    if (!axes.is_array() || !buttons.is_array()) return false;
    for (const Json& axis : axes) {
        if (!axis.is_number()) return false;
    }
    for (const Json& button : buttons) {
        if (!button.is_object() || !button.value(kPressedKey, Json()).is_boolean() ||
            !button.value(kValueKey, Json()).is_number()) {
            return false;
        }
    }
    return true;
}

// A frame report's members of a pad, when it has them: its frames, each of
// the pad's counts with a timestamp, whether frames were lost and its time.
bool FramesInShape(const Json& pad) {
    const auto frames = pad.find(kFramesKey);
    if (frames == pad.end()) return true;
    if (!frames->is_array() || !pad.value(kFramesLostKey, Json()).is_boolean() ||
        !pad.value(kTimestampKey, Json()).is_number()) {
        return false;
    }
    for (const Json& frame : *frames) {
        if (!frame.is_object() || !frame.value(kTimestampKey, Json()).is_number()) return false;
        const Json& axes = frame.value(kAxesKey, Json());
        const Json& buttons = frame.value(kButtonsKey, Json());
        if (!ControlsInShape(axes, buttons) || axes.size() != pad[kAxesKey].size() ||
            buttons.size() != pad[kButtonsKey].size()) {
            return false;
        }
    }
    return true;
}

std::optional<Shape> ShapeOf(const Json& pad) {
    if (!pad.is_object() || !pad.contains(kIndexKey) || !pad[kIndexKey].is_number()) return std::nullopt;
    const Json& axes = pad.value(kAxesKey, Json());
    const Json& buttons = pad.value(kButtonsKey, Json());
    if (!ControlsInShape(axes, buttons) || !FramesInShape(pad)) return std::nullopt;
    const std::string counts =
        std::string(" ").append(std::to_string(axes.size())).append(" ").append(std::to_string(buttons.size()));
    const auto kind = pad.find(kKindKey);
    if (kind != pad.end() && !kind->is_string()) return std::nullopt;
    const std::string name = kind == pad.end() ? std::string(Layouts().front().kind) : kind->get<std::string>();
    if (name == kGenericKind) return Shape{nullptr, name + counts};
    for (const ReportChanges::Layout& layout : Layouts()) {
        const std::vector<std::size_t>& shown = layout.buttonCounts;
        if (layout.kind == name && axes.size() == layout.axes &&
            std::find(shown.begin(), shown.end(), buttons.size()) != shown.end()) {
            return Shape{&layout, name + counts};
        }
    }
    return std::nullopt;
}

std::vector<double> Values(const Json& pad, Source source, std::size_t first) {
    switch (source) {
    case Source::Trigger:
        return {pad[kButtonsKey][first][kValueKey].get<double>()};
    case Source::Stick:
        return {pad[kAxesKey][first].get<double>(), pad[kAxesKey][first + 1].get<double>()};
    case Source::Axis:
    case Source::Hat:
        break;
    }
    return {pad[kAxesKey][first].get<double>()};
}

bool FartherThan(const std::vector<double>& a, const std::vector<double>& b, double distance) {
    for (std::size_t at = 0; at < a.size(); ++at) {
        if (std::fabs(a[at] - b[at]) > distance) return true;
    }
    return false;
}

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t at = 0; at < a.size(); ++at) sum += a[at] * b[at];
    return sum;
}

// Two decimals, and no "-0.00".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::fabs(value) < 0.005 ? 0.0 : value);
    return text;
}

std::string Shown(const std::vector<double>& values) {
    std::string text;
    for (double value : values) text.append(" ").append(Number(value));
    return text;
}

// The hat's direction, exactly as the module encodes it; anything else as a number.
std::string Direction(double value) {
    for (GameInputSwitchPosition position = GameInputSwitchCenter; position <= GameInputSwitchUpLeft; ++position) {
        if (value == HatAxis(position)) return std::string(kHatDirections[position]);
    }
    return Number(value);
}

// " 0.75": the float GameInput gave for a reported 2v - 1 (ControllerAxis
// taken back), as short as it reads back.
std::string GameInputValue(double reported) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<float>((reported + 1.0) / 2.0));
    return std::string(" ").append(text, result.ptr);
}

std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// "button 3", a generic controller's control by its number.
std::string Numbered(std::string_view name, std::size_t at) {
    return std::string(name).append(" ").append(std::to_string(at));
}

std::string PadName(double index) {
    if (index == std::floor(index) && std::fabs(index) < 1e15) {
        return "pad " + std::to_string(static_cast<long long>(index));
    }
    return std::string("pad ").append(Dump(index));
}

}  // namespace

ReportChanges::Control ReportChanges::NewControl(std::string name, Source source, std::size_t first,
                                                 bool gameInputAxis, const Json& report) {
    return NewControl(std::move(name), source, first, gameInputAxis, Values(report, source, first));
}

ReportChanges::Control ReportChanges::NewControl(std::string name, Source source, std::size_t first,
                                                 bool gameInputAxis, const std::vector<double>& values) {
    return {std::move(name), source, first, gameInputAxis, values, values, std::vector<double>(values.size(), 0.0),
            values, 1, std::vector<int>(values.size(), 0), values,
            std::vector<std::vector<double>>(values.size(), values), kMove, ""};
}

ReportChanges::Pad ReportChanges::NewPad(const Layout* layout, const std::string& shape, const Json& report) {
    Pad pad{shape, report, {}, {}, {}, {}, {}};
    const Json& buttons = report[kButtonsKey];
    for (std::size_t at = 0; at < buttons.size(); ++at) {
        pad.buttons.push_back(layout ? std::string(layout->buttons[at]) : Numbered(kGenericLayout.buttonName, at));
        pad.inReadings.push_back(layout == nullptr || layout->inReadings[at]);
        pad.pressed.push_back(buttons[at][kPressedKey].get<bool>());
    }
    if (layout) {
        for (const Analog& analog : layout->analogs) {
            pad.controls.push_back(NewControl(std::string(analog.name), analog.source, analog.first, false, report));
        }
        return pad;
    }
    // A generic controller's switches come after its axes, each a hat. The
    // report does not say how many: those at the end that are centred when
    // it appears (9/7, which no other axis can read) are taken for them.
    const Json& axes = report[kAxesKey];
    std::size_t hats = 0;
    while (hats < axes.size() && axes[axes.size() - 1 - hats].get<double>() == kHatCentre) ++hats;
    const std::size_t firstHat = axes.size() - hats;
    for (std::size_t at = 0; at < axes.size(); ++at) {
        if (at < firstHat) {
            pad.controls.push_back(NewControl(Numbered(kGenericLayout.axisName, at), Source::Axis, at, true, report));
        } else {
            pad.controls.push_back(NewControl(hats == 1 ? std::string(kGenericLayout.hatName)
                                                        : Numbered(kGenericLayout.hatName, at - firstHat),
                                              Source::Hat, at, false, report));
        }
    }
    return pad;
}

// A stick, trigger or axis is shown where it turns and where it comes to
// rest, not at every step of its way; a hat at every change.
void ReportChanges::Follow(Control& control, const std::vector<double>& now, const std::string& pad,
                           std::vector<std::string>& lines) const {
    const std::string name = pad + " " + control.name;
    if (control.source == Source::Hat) {
        if (Direction(now[0]) != Direction(control.shown[0])) lines.push_back(name + " " + Direction(now[0]));
        control.shown = now;
        return;
    }
    const auto show = [&](const std::vector<double>& values) {
        lines.push_back(name + Shown(values) + control.unit +
                        (control.gameInputAxis && live_ ? std::string(" (GameInput").append(GameInputValue(values[0])).append(")")
                                                                   : std::string()));
        control.shown = values;
    };
    std::vector<double> move = now;
    for (std::size_t axis = 0; axis < now.size(); ++axis) move[axis] -= control.last[axis];

    // It turned: it went back along an axis by more than the noise from the
    // farthest point of its way (however slowly), or it changed direction
    // sharply between two moves (a corner). Shown where it turned.
    for (std::size_t axis = 0; axis < now.size(); ++axis) {
        const double value = now[axis];
        int& direction = control.direction[axis];
        double& farthest = control.farthest[axis];
        if (direction == 0 ? std::fabs(value - farthest) > control.noise : direction * (value - farthest) >= 0.0) {
            if (direction == 0) direction = value > farthest ? 1 : -1;
            farthest = value;
            control.farthestAt[axis] = now;
        } else if (direction * (farthest - value) > control.noise) {
            if (FartherThan(control.farthestAt[axis], control.shown, control.noise)) show(control.farthestAt[axis]);
            direction = -direction;
            farthest = value;
            control.farthestAt[axis] = now;
        }
    }
    // A move within the noise, such as the pause of a poll between two
    // motions, leaves the direction it had.
    const double length = std::sqrt(Dot(move, move));
    if (length > control.noise) {
        const double before = std::sqrt(Dot(control.move, control.move));
        if (before > control.noise && Dot(control.move, move) < kTurnCosine * before * length &&
            FartherThan(control.last, control.shown, control.noise)) {
            show(control.last);
        }
        control.move = std::move(move);
    }

    // It came to rest: shown once, when its place is not the one last shown.
    if (FartherThan(now, control.restingAt, control.noise)) {
        control.restingAt = now;
        control.stillReports = 1;
    } else if (++control.stillReports == kRestReports) {
        if (Shown(now) != Shown(control.shown)) show(now);
        control.move.assign(now.size(), 0.0);  // what comes next starts afresh
    }
    control.last = now;
}

void ReportChanges::Changes(Pad& state, const Json& pad, bool frame, const std::string& name,
                            std::vector<std::string>& lines) const {
    for (std::size_t button = 0; button < state.buttons.size(); ++button) {
        if (frame && !state.inReadings[button]) continue;  // shown at the report's time
        const bool pressed = pad[kButtonsKey][button][kPressedKey].get<bool>();
        if (pressed != state.pressed[button]) {
            lines.push_back(name + " " + state.buttons[button] + (pressed ? " down" : " up"));
            state.pressed[button] = pressed;
        }
    }
    for (Control& control : state.controls) {
        if (frame && control.source != Source::Hat) continue;
        Follow(control, Values(pad, control.source, control.first), name, lines);
    }
}

namespace {

// A member of "motion" that holds `count` numbers; none when it does not
// (null for a sensor the pad lacks).
std::optional<std::vector<double>> Numbers(const Json& motion, const char* key, std::size_t count) {
    const auto found = motion.find(key);
    if (found == motion.end() || !found->is_array() || found->size() != count) return std::nullopt;
    std::vector<double> values;
    for (const Json& value : *found) {
        if (!value.is_number()) return std::nullopt;
        values.push_back(value.get<double>());
    }
    return values;
}

bool Still(const std::vector<double>& angularVelocity) {
    return std::all_of(angularVelocity.begin(), angularVelocity.end(),
                       [](double value) { return std::fabs(value) <= kTurnNoise; });
}

// The sensors a pad's "motion" shows, as a tester names them.
struct ShownSensor {
    const char* key;
    const char* sensor;
};
constexpr ShownSensor kShownSensors[] = {
    {kAccelerationKey, "accelerometer"}, {kAngularVelocityKey, "gyroscope"}, {kOrientationKey, "orientation"}};

}  // namespace

// The angular velocity shows where it starts (from still to more than the
// noise), where it stops (back within the noise), and in between where it
// turns and comes to rest, as a stick does; how far the pad turned, from
// frame reports' rotations, shows when it stops. Tilt and orientation show
// as sticks do.
void ReportChanges::MotionChanges(Motion& motion, const Json& pad, bool first, const std::string& name,
                                  std::vector<std::string>& lines) const {
    const auto member = pad.find(kMotionKey);
    if (member == pad.end()) return;
    if (!member->is_object()) {
        if (!motion.null && !first) lines.push_back(name + " motion null");
        motion.null = true;
        return;
    }
    motion.null = false;
    const Json& values = *member;
    if (live_ && !motion.sensorsShown) {
        std::string sensors;
        for (const ShownSensor& shown : kShownSensors) {
            if (values.contains(shown.key) && !values[shown.key].is_null()) sensors.append(" ").append(shown.sensor);
        }
        lines.push_back(name + " sensors" + (sensors.empty() ? " none" : sensors));
        motion.sensorsShown = true;
    }
    const std::optional<std::vector<double>> angularVelocity = Numbers(values, kAngularVelocityKey, 3);
    const std::optional<std::vector<double>> rotation = Numbers(values, kRotationKey, 3);
    const auto newTurning = [&](const std::vector<double>& now) {
        motion.turning = NewControl("turning", Source::Axis, 0, false, now);
        motion.turning->noise = kTurnNoise;
        motion.turning->unit = " rad/s";
    };
    if (angularVelocity && !motion.turning) {
        newTurning(*angularVelocity);
        motion.turned.assign(3, 0.0);
    } else if (angularVelocity) {
        const bool wasTurning = !Still(motion.turning->shown);
        const bool turning = !Still(*angularVelocity);
        if (turning && !wasTurning) motion.turned.assign(3, 0.0);
        if (rotation && (turning || wasTurning)) {
            for (std::size_t axis = 0; axis < 3; ++axis) motion.turned[axis] += (*rotation)[axis];
        }
        if (turning != wasTurning) {
            lines.push_back(name + " turning" + Shown(*angularVelocity) + " rad/s");
            if (!turning && rotation) lines.push_back(name + " turned" + Shown(motion.turned) + " rad");
            newTurning(*angularVelocity);  // what comes next starts afresh from here
        } else {
            Follow(*motion.turning, *angularVelocity, name, lines);
        }
    }
    const auto follow = [&](std::optional<Control>& control, const char* key, std::size_t count, const char* shownAs,
                            double noise, const char* unit) {
        const std::optional<std::vector<double>> now = Numbers(values, key, count);
        if (!now) return;
        if (control) return Follow(*control, *now, name, lines);
        control = NewControl(shownAs, Source::Axis, 0, false, *now);
        control->noise = noise;
        control->unit = unit;
    };
    follow(motion.tilt, kAccelerationKey, 3, "tilt", kTiltNoise, " g");
    follow(motion.orientation, kOrientationKey, 4, "orientation", kOrientationNoise, "");
    if (values.value(kRotationLostKey, false) == true) lines.push_back(name + " rotation lost");
}

namespace {

// Members that change with every reading, shown by their frames' lines instead.
bool OfFrames(const std::string& member) {
    return member == kFramesKey || member == kFramesLostKey || member == kTimestampKey;
}

}  // namespace

std::optional<std::vector<TimedLine>> ReportChanges::Lines(const std::string& report, double timeMs) {
    const Json parsed = Json::parse(report, nullptr, false);
    if (!parsed.is_object() || !parsed.contains(kGamepadsKey) || !parsed[kGamepadsKey].is_array()) return std::nullopt;
    const auto now = parsed.find(kNowKey);
    if (now != parsed.end() && !now->is_number()) return std::nullopt;
    std::vector<Shape> shapes;
    for (const Json& pad : parsed[kGamepadsKey]) {
        std::optional<Shape> shape = ShapeOf(pad);
        if (!shape) return std::nullopt;
        shapes.push_back(std::move(*shape));
    }
    // A reading's time on the scenario's clock, from the report's "now".
    const auto readingMs = [&](const Json& timestamp) {
        return now == parsed.end() ? timeMs : timeMs - (now->get<double>() - timestamp.get<double>()) / 1000.0;
    };

    std::vector<TimedLine> lines;
    const auto add = [&](double atMs, std::vector<std::string>& texts) {
        for (std::string& text : texts) lines.push_back({atMs, std::move(text)});
        texts.clear();
    };
    std::map<double, Pad> seen;
    for (std::size_t at = 0; at < shapes.size(); ++at) {
        const Json& pad = parsed[kGamepadsKey][at];
        const Shape& shape = shapes[at];
        const double index = pad[kIndexKey].get<double>();
        const std::string name = PadName(index);
        std::vector<std::string> texts;
        auto known = pads_.find(index);
        if (known == pads_.end() || known->second.shape != shape.key ||
            known->second.last.value(kIdKey, Json()) != pad.value(kIdKey, Json())) {
            texts.push_back(name + " " + Dump(pad));
            seen[index] = NewPad(shape.layout, shape.key, pad);
            MotionChanges(seen[index].motion, pad, true, name, texts);
            if (live_ && pad.contains(kKindKey) && !pad.contains(kMotionKey)) texts.push_back(name + " sensors none");
            if (live_) {
                // Where a generic controller's axes rest, as GameInput gives them.
                std::string given;
                for (const Control& control : seen[index].controls) {
                    if (control.gameInputAxis) given += GameInputValue(control.shown[0]);
                }
                if (!given.empty()) texts.push_back(name + " GameInput axes" + given);
            }
            add(timeMs, texts);
            continue;
        }
        Pad& state = known->second;
        const Json frames = pad.value(kFramesKey, Json::array());
        for (const Json& frame : frames) {
            // The frame as the pad it was: its axes and buttons, the rest as now.
            Json then = pad;
            then[kAxesKey] = frame[kAxesKey];
            then[kButtonsKey] = frame[kButtonsKey];
            if (live_) texts.push_back(name + " frame");
            Changes(state, then, true, name, texts);
            add(readingMs(frame[kTimestampKey]), texts);
        }
        if (pad.value(kFramesLostKey, false)) texts.push_back(name + " frames lost");
        Changes(state, pad, false, name, texts);
        MotionChanges(state.motion, pad, false, name, texts);
        for (const auto& [member, value] : pad.items()) {
            if (member != kAxesKey && member != kButtonsKey && member != kIdKey && member != kIndexKey &&
                member != kMotionKey && !OfFrames(member) && state.last.value(member, Json()) != value) {
                texts.push_back(name + " " + member + " " + Dump(value));
            }
        }
        const auto timestamp = pad.find(kTimestampKey);
        if (live_ && texts.empty() && frames.empty() && timestamp != pad.end() &&
            state.last.value(kTimestampKey, Json()) != *timestamp) {
            lines.push_back({readingMs(*timestamp), name + " unchanged reading"});
        }
        add(timeMs, texts);
        state.last = pad;
        seen[index] = std::move(state);
    }
    // A pad missing from the report is gone; should it come back, it is new.
    pads_ = std::move(seen);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TimedLine& a, const TimedLine& b) { return a.timeMs < b.timeMs; });
    return lines;
}

void ReportChanges::Forget(double index) { pads_.erase(index); }
