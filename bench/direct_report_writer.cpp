#include "direct_report_writer.h"

#include "gameinput/report_keys.h"
#include "gameinput/report_layouts.h"
#include "gameinput/vibration_effects.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

template <std::size_t N>
char* Put(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + (N - 1);
}

template <std::size_t N>
char* Put(char* out, const std::array<char, N>& text) {
    std::memcpy(out, text.data(), N - 1);
    return out + (N - 1);
}

char* Put(char* out, const std::string& text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The texts joined at compile time, NUL-terminated: the writer copies each
// piece of a report whose length it knows.
template <std::size_t... N>
constexpr std::array<char, (N + ... + 0) - sizeof...(N) + 1> Joined(const char (&... parts)[N]) {
    std::array<char, (N + ... + 0) - sizeof...(N) + 1> text{};
    std::size_t at = 0;
    ((std::copy_n(parts, N - 1, text.begin() + at), at += N - 1), ...);
    return text;
}

// The pieces of a pad object around its values, from the module's keys.
constexpr auto kReportStart = Joined("{\"", kGamepadsKey, "\":[");
constexpr auto kAxesStart = Joined("{\"", kAxesKey, "\":[");
constexpr auto kButtonsStart = Joined("],\"", kButtonsKey, "\":[");
constexpr auto kPressedButton = Joined("{\"", kPressedKey, "\":true,\"", kValueKey, "\":1.0}");
constexpr auto kReleasedButton = Joined("{\"", kPressedKey, "\":false,\"", kValueKey, "\":0.0}");
constexpr auto kPressedTrigger = Joined("{\"", kPressedKey, "\":true,\"", kValueKey, "\":");
constexpr auto kReleasedTrigger = Joined("{\"", kPressedKey, "\":false,\"", kValueKey, "\":");
constexpr auto kIdMember = Joined("],\"", kIdKey, "\":");
constexpr auto kFramesStart = Joined("],\"", kFramesKey, "\":[");
constexpr auto kFrameTime = Joined("],\"", kTimestampKey, "\":");
constexpr auto kFramesEnd = Joined("],\"", kFramesLostKey, "\":false,\"", kIdKey, "\":");
constexpr auto kTimestampMember = Joined(",\"", kTimestampKey, "\":");
constexpr auto kNowMember = Joined("],\"", kNowKey, "\":");
constexpr auto kIndexMember = Joined(",\"", kIndexKey, "\":");
constexpr auto kVendorIdMember = Joined(",\"", kVendorIdKey, "\":");
constexpr auto kNoEffects = Joined(",\"", kVibrationEffectsKey, "\":[]}");
constexpr auto kProductIdMember = Joined(",\"", kProductIdKey, "\":");
// A frame report's motion of a pad with an accelerometer and a gyrometer.
constexpr auto kMotionStart = Joined(",\"", kMotionKey, "\":{\"", kAccelerationKey, "\":[");
constexpr auto kAngularVelocityMember = Joined("],\"", kAngularVelocityKey, "\":[");
constexpr auto kRotationMember = Joined("],\"", kOrientationKey, "\":null,\"", kRotationKey, "\":[");
constexpr auto kMotionTime = Joined("],\"", kRotationLostKey, "\":false,\"", kTimestampKey, "\":");

std::string Quoted(std::string_view text) { return std::string("\"").append(text).append("\""); }

// What an extended object has between "index" and its motion, for each
// kind, from the kinds' table: its kind, then (after a gamepad's labels)
// its mapping.
struct KindMembers {
    std::string kind;
    std::string mapping;
};
const std::vector<KindMembers> kKindMembers = [] {
    std::vector<KindMembers> members;
    for (const ControllerKindInfo& kind : kControllerKinds) {
        members.push_back({std::string(",").append(Quoted(kKindKey)).append(":").append(Quoted(kind.name)),
                           std::string(",").append(Quoted(kMappingKey)).append(":").append(Quoted(kind.mapping))});
    }
    return members;
}();
const std::string kLabelsStart = std::string(",").append(Quoted(kLabelsKey)).append(":[");

// Every effect of the effects' table: what a pad with all four motors plays.
const std::string kAllEffects = [] {
    std::string text = std::string(",").append(Quoted(kVibrationEffectsKey)).append(":[");
    for (const EffectTypeName& effect : kEffectTypes) {
        text.append(text.back() == '[' ? "" : ",").append(Quoted(effect.name));
    }
    return text.append("]}");
}();

// Numbers by the library's own number writer (shortest digits that read
// back, by its Grisu2): std::to_chars, just as short, picks the other of two
// equally short digit strings now and then, in computed values such as a
// controller's 2v - 1.
char* PutDouble(char* out, double value) {
    if (!std::isfinite(value)) {
        return Put(out, "null");
    }
    return nlohmann::detail::to_chars(out, out + 32, value);
}

// Quotes and backslashes escaped, control bytes as the library writes them;
// other bytes (valid UTF-8 is assumed) as they are.
char* PutString(char* out, const char* text) {
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '"';
    for (; *text != '\0'; ++text) {
        const auto byte = static_cast<unsigned char>(*text);
        switch (byte) {
        case '"': out = Put(out, "\\\""); break;
        case '\\': out = Put(out, "\\\\"); break;
        case '\b': out = Put(out, "\\b"); break;
        case '\f': out = Put(out, "\\f"); break;
        case '\n': out = Put(out, "\\n"); break;
        case '\r': out = Put(out, "\\r"); break;
        case '\t': out = Put(out, "\\t"); break;
        default:
            if (byte < 0x20) {
                out = Put(out, "\\u00");
                *out++ = kHex[byte >> 4];
                *out++ = kHex[byte & 15];
            } else {
                *out++ = static_cast<char>(byte);
            }
        }
    }
    *out++ = '"';
    return out;
}

char* PutDigital(char* out, bool pressed) { return pressed ? Put(out, kPressedButton) : Put(out, kReleasedButton); }

template <typename State>
char* PutButton(char* out, const ButtonRow<State>& row, const State& state, GameInputSystemButtons systemButtons) {
    if (row.source != ButtonSource::Trigger) {
        return PutDigital(out, ButtonPressed(row, state, systemButtons));
    }
    out = ButtonPressed(row, state) ? Put(out, kPressedTrigger) : Put(out, kReleasedTrigger);
    out = PutDouble(out, ButtonValue(row, state));
    *out++ = '}';
    return out;
}

// How many of a kind's buttons the object shows: a gamepad's sixteen in
// plain reports, with its home button and paddles in extended ones.
std::size_t ButtonsShown(const PadInput& pad, std::size_t rows) {
    if (pad.kind != ControllerKind::Gamepad) return rows;
    if (!pad.extended) return kGamepadStateButtons;
    return pad.paddles ? kGamepadButtonsWithPaddles : kGamepadButtonsWithHome;
}

char* PutUnsigned(char* out, std::uint64_t value) { return std::to_chars(out, out + 21, value).ptr; }

char* PutThree(char* out, double x, double y, double z) {
    out = PutDouble(out, x);
    *out++ = ',';
    out = PutDouble(out, y);
    *out++ = ',';
    return PutDouble(out, z);
}

char* PutMotion(char* out, const PadInput& pad) {
    const GameInputSensorsState& s = pad.sensors;
    out = Put(out, kMotionStart);
    out = PutThree(out, s.accelerationInGX, s.accelerationInGY, s.accelerationInGZ);
    out = Put(out, kAngularVelocityMember);
    out = PutThree(out, s.angularVelocityInRadPerSecX, s.angularVelocityInRadPerSecY, s.angularVelocityInRadPerSecZ);
    out = Put(out, kRotationMember);
    out = PutThree(out, pad.rotation[0], pad.rotation[1], pad.rotation[2]);
    out = PutUnsigned(Put(out, kMotionTime), pad.sensorsTimestamp);
    *out++ = '}';
    return out;
}

// "id" and "index", in extended reports kind, a gamepad's labels, mapping,
// a motion pad's motion and the USB ids (and in frame reports the reading's
// time between them), then the effects. Its key comes after the controls'
// ']', and a frame report's frames.
char* PutDescription(char* out, const PadInput& pad) {
    out = PutString(out, pad.name);
    out = Put(out, kIndexMember);
    out = std::to_chars(out, out + 11, pad.index).ptr;
    if (!pad.extended) {
        return Put(out, kNoEffects);
    }
    const KindMembers& kind = kKindMembers[static_cast<std::size_t>(pad.kind)];
    out = Put(out, kind.kind);
    if (pad.kind == ControllerKind::Gamepad) {
        out = Put(out, kLabelsStart);
        const std::size_t shown = ButtonsShown(pad, pad.labels.size());
        for (std::size_t at = 0; at < shown; ++at) {
            if (at != 0) {
                *out++ = ',';
            }
            *out++ = '"';
            std::memcpy(out, pad.labels[at].data(), pad.labels[at].size());
            out += pad.labels[at].size();
            *out++ = '"';
        }
        *out++ = ']';
    }
    out = Put(out, kind.mapping);
    if (pad.motion) {
        out = PutMotion(out, pad);
    }
    out = PutUnsigned(Put(out, kProductIdMember), pad.productId);
    if (pad.framed) {
        out = Put(out, kTimestampMember);
        out = PutUnsigned(out, pad.timestamp);
    }
    out = Put(out, kVendorIdMember);
    out = PutUnsigned(out, pad.vendorId);
    return pad.rumbles ? Put(out, kAllEffects) : Put(out, kNoEffects);
}

// A kind with a state of its own, by the rows of its layout: "axes" and
// "buttons" up to the buttons' closing bracket. The loops are unrolled, so
// that each row's source is a constant, as in a writer spelt out by hand:
// this is the floor.
template <typename State, std::size_t Axes, std::size_t Buttons>
char* PutControls(char* out, const PadInput& pad, const State& state, const AxisRow<State> (&axes)[Axes],
                  const ButtonRow<State> (&buttons)[Buttons]) {
    out = Put(out, kAxesStart);
#pragma GCC unroll 16
    for (std::size_t at = 0; at < Axes; ++at) {
        if (at != 0) {
            *out++ = ',';
        }
        out = PutDouble(out, AxisValue(axes[at], state));
    }
    out = Put(out, kButtonsStart);
    const std::size_t shown = ButtonsShown(pad, Buttons);
#pragma GCC unroll 21
    for (std::size_t at = 0; at < Buttons; ++at) {
        if (at == shown) {
            break;
        }
        if (at != 0) {
            *out++ = ',';
        }
        out = PutButton(out, buttons[at], state, pad.systemButtons);
    }
    return out;
}

template <typename State, std::size_t Axes, std::size_t Buttons>
char* PutTyped(char* out, const PadInput& pad, const State& state, const AxisRow<State> (&axes)[Axes],
               const ButtonRow<State> (&buttons)[Buttons]) {
    out = PutControls(out, pad, state, axes, buttons);
    return PutDescription(Put(out, kIdMember), pad);
}

// A gamepad of a frame report: its frames, each as its state is written
// (its home button as the poll shows it), between its buttons and its name.
char* PutFramedGamepad(char* out, const PadInput& pad) {
    out = PutControls(out, pad, pad.state, kGamepadAxes, kGamepadButtons);
    out = Put(out, kFramesStart);
    for (std::size_t at = 0; at < kFramesPerPoll; ++at) {
        if (at != 0) {
            *out++ = ',';
        }
        out = PutControls(out, pad, pad.frames[at], kGamepadAxes, kGamepadButtons);
        out = Put(out, kFrameTime);
        out = PutUnsigned(out, pad.frameTimes[at]);
        *out++ = '}';
    }
    return PutDescription(Put(out, kFramesEnd), pad);
}

// A generic controller: its axes as 2v - 1, then its switches as hats, and its buttons.
char* PutController(char* out, const PadInput& pad) {
    const ControllerControls& c = pad.controls;
    double axes[ControllerControls::kAxes + ControllerControls::kSwitches];
    for (std::size_t at = 0; at < ControllerControls::kAxes; ++at) axes[at] = ControllerAxis(c.axes[at]);
    for (std::size_t at = 0; at < ControllerControls::kSwitches; ++at) axes[ControllerControls::kAxes + at] = HatAxis(c.switches[at]);
    out = Put(out, kAxesStart);
    for (std::size_t at = 0; at < std::size(axes); ++at) {
        if (at != 0) {
            *out++ = ',';
        }
        out = PutDouble(out, axes[at]);
    }
    out = Put(out, kButtonsStart);
    for (std::size_t at = 0; at < ControllerControls::kButtons; ++at) {
        if (at != 0) {
            *out++ = ',';
        }
        out = PutDigital(out, c.buttons[at] != 0);
    }
    return PutDescription(Put(out, kIdMember), pad);
}

char* PutPad(char* out, const PadInput& pad) {
    switch (pad.kind) {
    case ControllerKind::Gamepad:
        return pad.framed ? PutFramedGamepad(out, pad) : PutTyped(out, pad, pad.state, kGamepadAxes, kGamepadButtons);
    case ControllerKind::RacingWheel: return PutTyped(out, pad, pad.wheel, kRacingWheelAxes, kRacingWheelButtons);
    case ControllerKind::FlightStick: return PutTyped(out, pad, pad.stick, kFlightStickAxes, kFlightStickButtons);
    case ControllerKind::Controller: return PutController(out, pad);
    case ControllerKind::ArcadeStick: break;  // not in the scene
    }
    return out;
}

}  // namespace

std::size_t ReportCapacity(std::size_t pads) {
    // Per pad: its state and each of its frames, 20 numbers of at most 24
    // bytes and 21 buttons of at most 30 bytes besides them, with their keys
    // and times, a name of at most 6 * 32 bytes, the keys of an extended
    // object with its ids, time and effects, 21 labels of at most 11, and
    // its motion's 9 numbers with their keys.
    return 64 + pads * ((kFramesPerPoll + 1) * (20 * 24 + 21 * 30 + 64) + 6 * 32 + 256 + 21 * 11 + 9 * 24 + 160);
}

char* WriteReport(char* out, const PadInput* pads, std::size_t count, std::optional<std::uint64_t> now) {
    out = Put(out, kReportStart);
    for (std::size_t at = 0; at < count; ++at) {
        if (at != 0) {
            *out++ = ',';
        }
        out = PutPad(out, pads[at]);
    }
    if (!now) {
        return Put(out, "]}");
    }
    out = PutUnsigned(Put(out, kNowMember), *now);
    *out++ = '}';
    return out;
}
