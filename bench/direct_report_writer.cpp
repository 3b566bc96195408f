#include "direct_report_writer.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

template <std::size_t N>
char* Put(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + (N - 1);
}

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

char* PutFlag(char* out, std::uint32_t buttons, std::uint32_t flag) {
    return (buttons & flag) != 0 ? Put(out, R"({"pressed":true,"value":1.0})")
                                 : Put(out, R"({"pressed":false,"value":0.0})");
}

char* PutTrigger(char* out, float value) {
    out = value >= 0.5f ? Put(out, R"({"pressed":true,"value":)") : Put(out, R"({"pressed":false,"value":)");
    out = PutDouble(out, static_cast<double>(value));
    *out++ = '}';
    return out;
}

char* PutUnsigned(char* out, unsigned value) { return std::to_chars(out, out + 11, value).ptr; }

// "id" and "index", in extended reports kind, mapping and the USB ids, then the effects.
char* PutDescription(char* out, const PadInput& pad) {
    static constexpr const char* kKindMembers[] = {
        R"(,"kind":"gamepad","mapping":"standard","productId":)", R"(,"kind":"racing-wheel","mapping":"","productId":)",
        R"(,"kind":"flight-stick","mapping":"","productId":)", R"(,"kind":"controller","mapping":"","productId":)"};
    out = Put(out, R"(,"id":)");
    out = PutString(out, pad.name);
    out = Put(out, R"(,"index":)");
    out = std::to_chars(out, out + 11, pad.index).ptr;
    if (!pad.extended) {
        return Put(out, R"(,"vibrationEffects":[]})");
    }
    const char* const members = kKindMembers[static_cast<int>(pad.kind)];
    const std::size_t length = std::strlen(members);
    std::memcpy(out, members, length);
    out = PutUnsigned(out + length, pad.productId);
    out = Put(out, R"(,"vendorId":)");
    out = PutUnsigned(out, pad.vendorId);
    return pad.rumbles ? Put(out, R"(,"vibrationEffects":["dual-rumble","trigger-rumble"]})")
                       : Put(out, R"(,"vibrationEffects":[]})");
}

char* PutGamepad(char* out, const PadInput& pad) {
    const GameInputGamepadState& s = pad.state;
    out = Put(out, R"({"axes":[)");
    out = PutDouble(out, static_cast<double>(s.leftThumbstickX));
    *out++ = ',';
    out = PutDouble(out, -static_cast<double>(s.leftThumbstickY));
    *out++ = ',';
    out = PutDouble(out, static_cast<double>(s.rightThumbstickX));
    *out++ = ',';
    out = PutDouble(out, -static_cast<double>(s.rightThumbstickY));
    out = Put(out, R"(],"buttons":[)");
    // The standard layout's sixteen positions, written out.
    out = PutFlag(out, s.buttons, GameInputGamepadA);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadB);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadX);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadY);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadLeftShoulder);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadRightShoulder);
    *out++ = ',';
    out = PutTrigger(out, s.leftTrigger);
    *out++ = ',';
    out = PutTrigger(out, s.rightTrigger);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadView);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadMenu);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadLeftThumbstick);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadRightThumbstick);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadDPadUp);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadDPadDown);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadDPadLeft);
    *out++ = ',';
    out = PutFlag(out, s.buttons, GameInputGamepadDPadRight);
    *out++ = ']';
    return PutDescription(out, pad);
}

char* PutAxes(char* out, const double* axes, std::size_t count) {
    out = Put(out, R"({"axes":[)");
    for (std::size_t at = 0; at < count; ++at) {
        if (at != 0) {
            *out++ = ',';
        }
        out = PutDouble(out, axes[at]);
    }
    return Put(out, R"(],"buttons":[)");
}

char* PutFlags(char* out, std::uint32_t buttons, const std::uint32_t* flags, std::size_t count) {
    for (std::size_t at = 0; at < count; ++at) {
        if (at != 0) {
            *out++ = ',';
        }
        out = PutFlag(out, buttons, flags[at]);
    }
    *out++ = ']';
    return out;
}

double Hat(GameInputSwitchPosition position) {
    return position >= 1 && position <= 8 ? -1.0 + (2.0 * (position - 1)) / 7.0 : 9.0 / 7.0;
}

GameInputSwitchPosition HatFromBits(std::uint32_t buttons) {
    const bool up = (buttons & GameInputFlightStickHatUp) != 0, down = (buttons & GameInputFlightStickHatDown) != 0;
    const bool left = (buttons & GameInputFlightStickHatLeft) != 0, right = (buttons & GameInputFlightStickHatRight) != 0;
    if ((up && down) || (left && right)) return 0;
    if (up) return right ? 2 : left ? 8 : 1;
    if (down) return right ? 4 : left ? 6 : 5;
    return right ? 3 : left ? 7 : 0;
}

char* PutRacingWheel(char* out, const PadInput& pad) {
    static constexpr std::uint32_t kButtons[] = {
        GameInputRacingWheelA,     GameInputRacingWheelB,        GameInputRacingWheelX,
        GameInputRacingWheelY,     GameInputRacingWheelPreviousGear, GameInputRacingWheelNextGear,
        GameInputRacingWheelView,  GameInputRacingWheelMenu,     GameInputRacingWheelLeftThumbstick,
        GameInputRacingWheelRightThumbstick, GameInputRacingWheelDpadUp, GameInputRacingWheelDpadDown,
        GameInputRacingWheelDpadLeft, GameInputRacingWheelDpadRight};
    const GameInputRacingWheelState& s = pad.wheel;
    const double axes[] = {s.wheel, s.throttle, s.brake, s.clutch, s.handbrake};
    out = PutAxes(out, axes, std::size(axes));
    out = PutFlags(out, s.buttons, kButtons, std::size(kButtons));
    return PutDescription(out, pad);
}

char* PutFlightStick(char* out, const PadInput& pad) {
    static constexpr std::uint32_t kButtons[] = {
        GameInputFlightStickFirePrimary, GameInputFlightStickFireSecondary, GameInputFlightStickA,
        GameInputFlightStickB,           GameInputFlightStickX,             GameInputFlightStickY,
        GameInputFlightStickLeftShoulder, GameInputFlightStickRightShoulder, GameInputFlightStickView,
        GameInputFlightStickMenu};
    const GameInputFlightStickState& s = pad.stick;
    const double axes[] = {s.roll, s.pitch, s.yaw, s.throttle, Hat(HatFromBits(s.buttons))};
    out = PutAxes(out, axes, std::size(axes));
    out = PutFlags(out, s.buttons, kButtons, std::size(kButtons));
    return PutDescription(out, pad);
}

char* PutController(char* out, const PadInput& pad) {
    const ControllerControls& c = pad.controls;
    double axes[ControllerControls::kAxes + ControllerControls::kSwitches];
    for (std::size_t at = 0; at < ControllerControls::kAxes; ++at) axes[at] = 2.0 * static_cast<double>(c.axes[at]) - 1.0;
    for (std::size_t at = 0; at < ControllerControls::kSwitches; ++at) axes[ControllerControls::kAxes + at] = Hat(c.switches[at]);
    out = PutAxes(out, axes, std::size(axes));
    for (std::size_t at = 0; at < ControllerControls::kButtons; ++at) {
        if (at != 0) {
            *out++ = ',';
        }
        out = c.buttons[at] != 0 ? Put(out, R"({"pressed":true,"value":1.0})") : Put(out, R"({"pressed":false,"value":0.0})");
    }
    *out++ = ']';
    return PutDescription(out, pad);
}

char* PutPad(char* out, const PadInput& pad) {
    switch (pad.kind) {
    case PadKind::Gamepad: return PutGamepad(out, pad);
    case PadKind::RacingWheel: return PutRacingWheel(out, pad);
    case PadKind::FlightStick: return PutFlightStick(out, pad);
    case PadKind::Controller: return PutController(out, pad);
    }
    return out;
}

}  // namespace

std::size_t ReportCapacity(std::size_t pads) {
    // Per pad: 20 numbers of at most 24 bytes, 16 buttons of at most 30
    // bytes besides them, a name of at most 6 * 32 bytes, and the keys of an
    // extended object with its ids and effects.
    return 64 + pads * (20 * 24 + 16 * 30 + 6 * 32 + 256);
}

char* WriteReport(char* out, const PadInput* pads, std::size_t count) {
    out = Put(out, R"({"gamepads":[)");
    for (std::size_t at = 0; at < count; ++at) {
        if (at != 0) {
            *out++ = ',';
        }
        out = PutPad(out, pads[at]);
    }
    return Put(out, "]}");
}
