#include "direct_report_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

template <std::size_t N>
char* Put(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + (N - 1);
}

// The library's number form: shortest round-trip digits; plain decimals with
// at least one fractional digit while the point is at most 15 digits left and
// 4 digits right of the first digit; otherwise d.ddde+XX.
char* PutDouble(char* out, double value) {
    if (!std::isfinite(value)) {
        return Put(out, "null");
    }
    if (std::signbit(value)) {
        *out++ = '-';
        value = -value;
    }
    if (value == 0.0) {
        return Put(out, "0.0");
    }
    char scientific[32];
    const char* const end = std::to_chars(scientific, scientific + sizeof scientific, value,
                                          std::chars_format::scientific).ptr;
    char digits[20];
    int k = 0;
    const char* at = scientific;
    for (; *at != 'e'; ++at) {
        if (*at != '.') {
            digits[k++] = *at;
        }
    }
    int exponent = 0;
    std::from_chars(at + (at[1] == '+' ? 2 : 1), end, exponent);
    const int n = exponent + 1;  // value = 0.digits * 10^n
    constexpr int kMaxExp = std::numeric_limits<double>::digits10;
    constexpr int kMinExp = -4;
    if (k <= n && n <= kMaxExp) {
        std::memcpy(out, digits, static_cast<std::size_t>(k));
        std::memset(out + k, '0', static_cast<std::size_t>(n - k));
        out += n;
        return Put(out, ".0");
    }
    if (0 < n && n <= kMaxExp) {
        std::memcpy(out, digits, static_cast<std::size_t>(n));
        out[n] = '.';
        std::memcpy(out + n + 1, digits + n, static_cast<std::size_t>(k - n));
        return out + k + 1;
    }
    if (kMinExp < n && n <= 0) {
        out = Put(out, "0.");
        std::memset(out, '0', static_cast<std::size_t>(-n));
        out += -n;
        std::memcpy(out, digits, static_cast<std::size_t>(k));
        return out + k;
    }
    *out++ = digits[0];
    if (k > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, static_cast<std::size_t>(k - 1));
        out += k - 1;
    }
    *out++ = 'e';
    int e = n - 1;
    *out++ = e < 0 ? '-' : '+';
    e = e < 0 ? -e : e;
    if (e < 10) {
        *out++ = '0';
    }
    return std::to_chars(out, out + 3, e).ptr;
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

char* PutPad(char* out, const PadInput& pad) {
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
    out = Put(out, R"(],"id":)");
    out = PutString(out, pad.name);
    out = Put(out, R"(,"index":)");
    out = std::to_chars(out, out + 11, pad.index).ptr;
    return Put(out, R"(,"vibrationEffects":[]})");
}

}  // namespace

std::size_t ReportCapacity(std::size_t pads) {
    // Per gamepad: 20 numbers of at most 24 bytes, 16 buttons of at most 30
    // bytes besides them, a name of at most 6 * 32 bytes, and the keys.
    return 64 + pads * (20 * 24 + 16 * 30 + 6 * 32 + 128);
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
