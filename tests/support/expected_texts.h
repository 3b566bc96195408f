// What the tests expect the module and the stand-in to write, built in one
// place: the bits of a double, a hat's axis texts, a resting gamepad's report
// object and the members an extended one adds, a report, a connection's log
// line, and the shape every report must have for each kind. Device id texts
// and the stand-in's hexadecimal codes come from the stand-in's own
// call_text.h.
#pragma once

#include "standin/call_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

inline std::uint64_t Bits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A hat as one axis, as the report writes it: positions 1 (up) to 8
// (up-left) clockwise in steps of 2/7 from -1; centred, and every combination
// a hat cannot make, 9/7.
inline constexpr const char* kHatAxisTexts[] = {"-1.0",
                                                "-0.7142857142857143",
                                                "-0.4285714285714286",
                                                "-0.1428571428571429",
                                                "0.1428571428571428",
                                                "0.4285714285714286",
                                                "0.7142857142857142",
                                                "1.0"};
inline constexpr const char* kHatCentreText = "1.2857142857142858";

// The "labels" member (with its comma) of the stand-in's gamepads unless a
// test gives others: Xbox's, one per button of an extended object without
// paddles, "" for the triggers and the home button.
inline constexpr char kXboxLabelsMember[] =
    R"("labels":["A","B","X","Y","LB","RB","","","View","Menu","LS","RS","Up","Down","Left","Right",""],)";

// What an extended gamepad object has between "index" and "productId": its
// kind, its labels (a "labels" member with its comma) and its mapping.
inline std::string GamepadKindMembers(const std::string& labels = kXboxLabelsMember) {
    return R"("kind":"gamepad",)" + labels + R"("mapping":"standard",)";
}

// A gamepad at rest in a report; `ids` is what an extended object has between
// "index" and "vibrationEffects". An extended one has the home button after
// the sixteen (no paddles) and lists what the stand-in's four motors can play.
inline std::string RestingPad(const std::string& id, int index, const std::string& ids = "") {
    std::string text = R"({"axes":[0.0,-0.0,0.0,-0.0],"buttons":[)";
    const int buttons = ids.empty() ? 16 : 17;
    for (int i = 0; i < buttons; ++i) text.append(i ? "," : "").append(R"({"pressed":false,"value":0.0})");
    return text + "],\"id\":\"" + id + "\",\"index\":" + std::to_string(index) + "," + ids +
           "\"vibrationEffects\":[" + (ids.empty() ? "" : R"("dual-rumble","trigger-rumble")") + "]}";
}

// What an extended gamepad object has between "index" and "vibrationEffects":
// its kind, the stand-in's labels and its mapping, then its USB ids.
inline std::string ExtendedGamepadMembers(int vendorId, int productId) {
    std::string text = GamepadKindMembers();
    return text.append("\"productId\":")
        .append(std::to_string(productId))
        .append(",\"vendorId\":")
        .append(std::to_string(vendorId))
        .append(",");
}

// The report of the given gamepad objects, written one after the other with commas.
inline std::string Report(const std::string& pads) { return "{\"gamepads\":[" + pads + "]}"; }

// A frame report: the pads, then GameInput's clock at the poll.
inline std::string FrameReport(const std::string& pads, std::uint64_t now) {
    return "{\"gamepads\":[" + pads + "],\"now\":" + std::to_string(now) + "}";
}

// An extended pad object as a frame report writes it: its frames (a JSON
// array) and whether frames were lost after "buttons", and its current
// reading's time between "productId" and "vendorId".
inline std::string WithFrames(const std::string& extendedPad, const std::string& frames, bool lost,
                              std::uint64_t timestamp) {
    std::string text = extendedPad;
    text.insert(text.find(",\"vendorId\":"), ",\"timestamp\":" + std::to_string(timestamp));
    text.insert(text.find(",\"id\":"), ",\"frames\":" + frames + ",\"framesLost\":" + (lost ? "true" : "false"));
    return text;
}

// One frame: its "axes" and "buttons" as JSON arrays, and its time.
inline std::string Frame(const std::string& axes, const std::string& buttons, std::uint64_t timestamp) {
    return "{\"axes\":" + axes + ",\"buttons\":" + buttons + ",\"timestamp\":" + std::to_string(timestamp) + "}";
}

// The log lines of a connection and a disconnection, as the host gets them.
inline std::string ConnectedLine(int index, const std::string& name, std::uint8_t fill) {
    return "[GameInput] Device index " + std::to_string(index) + " connected: '" + name + "' (" + IdText(fill) + ")";
}
inline std::string DisconnectedLine(int index, const std::string& name, std::uint8_t fill) {
    return "[GameInput] Device index " + std::to_string(index) + " disconnected: '" + name + "' (" + IdText(fill) +
           ")";
}

enum class PadsExpected { Plain, Extended, Frames, AsEachPadSays };

// The axes and buttons a pad object of each kind has; a generic controller's
// as many as it has, up to 16 axes and 32 buttons. In the module's order of
// kinds (ControllerKind). A copy of gameinput/report_layouts.h kept by hand on
// purpose, as are the texts above: what a test expects must not come from
// the table it checks.
struct KindShape {
    const char* kind;
    const char* mapping;
    std::size_t axes;
    std::size_t buttons;
    bool atMost;  // the counts are caps, not exact
};
inline constexpr KindShape kKindShapes[] = {
    {"gamepad", "standard", 4, 16, false},    {"racing-wheel", "", 5, 14, false},
    {"flight-stick", "", 5, 10, false},       {"arcade-stick", "", 0, 14, false},
    {"controller", "", 16, 32, true},
};
// An extended gamepad object has the home button after its sixteen, and a
// pad with paddles four more; and "labels", one text per button.
inline constexpr std::size_t kExtendedGamepadButtons = 17;
inline constexpr std::size_t kExtendedGamepadButtonsWithPaddles = 21;

// At most this many frames a pad in a frame report.
inline constexpr std::size_t kMostFrames = 64;

// Why the text is not a whole report of the form given; empty when it is.
// AsEachPadSays takes a report with "now" for a frame report and otherwise
// a pad with "productId" for an extended one. Plain reports hold gamepads
// alone; extended ones any kind, by its shape; frame reports are extended
// ones with each pad's frames (of its shape, at most 64), whether frames
// were lost and its reading's time, and GameInput's clock in the document.
inline std::string ReportShapeFault(const std::string& data, PadsExpected form) {
    const nlohmann::json report = nlohmann::json::parse(data, nullptr, false);
    if (report.is_discarded() || report.dump() != data) return "not whole JSON in its text form: " + data;
    const bool frames = form == PadsExpected::Frames || (form == PadsExpected::AsEachPadSays && report.is_object() && report.contains("now"));
    if (report.size() != (frames ? 2u : 1u) || !report.contains("gamepads") || !report["gamepads"].is_array() ||
        (frames && !report["now"].is_number_unsigned())) {
        return "not a report: " + data;
    }
    for (const auto& pad : report["gamepads"]) {
        if (!pad.is_object()) return "not a pad object: " + pad.dump();
        const bool extended = frames || (form == PadsExpected::AsEachPadSays ? pad.contains("productId") : form == PadsExpected::Extended);
        if (extended && !(pad.contains("productId") && pad.contains("vendorId") && pad["productId"].is_number_unsigned() &&
                          pad["vendorId"].is_number_unsigned())) {
            return "USB ids missing or out of shape: " + pad.dump();
        }
        const KindShape* shape = &kKindShapes[0];
        if (extended) {
            shape = nullptr;
            for (const KindShape& known : kKindShapes) {
                if (pad.value("kind", nlohmann::json()) == known.kind && pad.value("mapping", nlohmann::json()) == known.mapping) {
                    shape = &known;
                }
            }
            if (shape == nullptr) return "no kind and mapping of a known kind: " + pad.dump();
        }
        // A plain object lists no effects; an extended one those its motors can play, in this order.
        const nlohmann::json& effects = pad["vibrationEffects"];
        const bool effectsInShape =
            effects == nlohmann::json::array() ||
            (extended && (effects == nlohmann::json{"dual-rumble"} ||
                          effects == nlohmann::json{"dual-rumble", "trigger-rumble"}));
        const auto counted = [&](const nlohmann::json& list, std::size_t count) {
            return list.is_array() && (shape->atMost ? list.size() <= count : list.size() == count);
        };
        // An extended gamepad has 17 buttons or, with paddles, 21, and its
        // frames as many as its current state.
        const bool labelled = extended && shape == &kKindShapes[0];
        const nlohmann::json& buttons = pad["buttons"];
        const auto controls = [&](const nlohmann::json& object) {
            const nlohmann::json& own = object["buttons"];
            const bool buttonsInShape =
                labelled ? own.is_array() && own.size() == buttons.size() &&
                               (own.size() == kExtendedGamepadButtons || own.size() == kExtendedGamepadButtonsWithPaddles)
                         : counted(own, shape->buttons);
            return counted(object["axes"], shape->axes) && buttonsInShape;
        };
        bool labelsInShape = !labelled;
        if (labelled && pad.contains("labels") && pad["labels"].is_array() && pad["labels"].size() == buttons.size()) {
            labelsInShape = std::all_of(pad["labels"].begin(), pad["labels"].end(),
                                        [](const nlohmann::json& label) { return label.is_string(); });
        }
        const std::size_t members = (!extended ? 5u : labelled ? 10u : 9u) + (frames ? 3u : 0u);
        if (pad.size() != members || !controls(pad) || !labelsInShape || !pad["id"].is_string() ||
            !pad["index"].is_number_integer() || !effectsInShape) {
            return std::string(frames ? "not a whole pad of a frame report: " : extended ? "not a whole extended pad: " : "not a whole plain gamepad: ") + pad.dump();
        }
        if (!frames) continue;
        if (!pad["frames"].is_array() || pad["frames"].size() > kMostFrames || !pad["framesLost"].is_boolean() ||
            !pad["timestamp"].is_number_unsigned()) {
            return "frames out of shape: " + pad.dump();
        }
        for (const auto& frame : pad["frames"]) {
            if (!frame.is_object() || frame.size() != 3 || !frame["timestamp"].is_number_unsigned() || !controls(frame)) {
                return "a frame out of shape: " + frame.dump();
            }
        }
    }
    return "";
}
