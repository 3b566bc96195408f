// libFuzzer target: the input is decoded into a sequence of host calls,
// page messages and device events for one extension on a recording host,
// with the GameInput stand-in underneath. Besides the sanitizers' reports,
// a finding is any step that breaks what the host, the page or GameInput
// may rely on: a reference released twice or used after its release, a
// reference held that no registry entry accounts for, a message other than
// those a step may send, a report that is not whole JSON, or a failure
// caught at the module's boundary, or pad objects of the other form than the
// last "init" asked for.
//
// Frame reports add: their whole shape (every pad's frames of its kind's
// shape, at most 64, and the times), frames in time order, none after its
// pad's current reading or after "now", no frame that a report writes as the
// frame before it, a gamepad's frames with its buttons and its home button
// as its current state shows them, and a reading held only as a registry
// entry's last one, once, and only in frame reports.
//
// Motion adds: "motion" in extended reports exactly for a pad whose entry
// has motion sensors, each sensor's member null exactly when the pad lacks
// it, in frame reports a turn exactly for a pad with a gyrometer, its
// sensors' reading not after "now";
// and a sensors' reading held only as such a pad's last one, in frame
// reports (with its last reading, the same reading when the runtime keeps
// sensor state in the pad's readings).
//
// Effects add: exactly one reply per "play-effect" or "reset-effects" (at
// once when invalid, and for "reset-effects" always), none to anything else,
// no pad rumbling unless its registry entry plays an effect, and no effect
// in play (or waiting) while the module holds no GameInput object and
// dispatcher: a pad can rumble exactly when a poll would read it.
//
// Input: a list of steps, each a byte s and what s % 15 says follows
// (missing bytes read as zero):
//    0 page message: id selector (0 "init", 1 "poll-gamepad-state",
//      2 "play-effect", 3 "reset-effects", else a
//      length byte and the id's bytes), parameter count (% 5) and for each a
//      32-bit type, a double and a text (flag byte: odd for a length byte and
//      bytes, even for null), then the 8 bytes of the async id
//    1 new device: 32 id bytes and a name (as a parameter's text)
//    2 connect: device byte       3 disconnect: device byte, 32-bit status
//    4 poll                       5 Shutdown
//    6 stand-in result: operation byte (% 13), 32-bit result
//    7 device result: device byte, operation byte (% 9), 32-bit result
//    8 rename: device byte, name  9 gamepad state: device byte, 28 bytes
//   10 SetHostHandle: 8 bytes    11 OnHostNotification
//   12 USB ids: device byte, 16-bit vendor id, 16-bit product id
//   13 "play-effect" of likely values: index byte (% 4), type byte (% 3:
//      dual, trigger, neither), count byte (% 7) of numbers, each a byte
//      choosing from kLikelyNumbers; then reset-effects when s & 0x80
//   14 the clock moves on: a byte, in units of 4 ms
// except that a step byte of 0xF0 or above is one of the controller steps,
// (s & 0x0F) % 12 of them:
//    0 supportedInput: device byte, 32-bit kind bits
//    1 racing wheel state: device byte, 28 bytes
//    2 flight stick state: device byte, 24 bytes
//    3 arcade stick state: device byte, 4 bytes
//    4 generic controller: device byte, three count bytes (axes, buttons,
//      switches, each % 65), then a 32-bit float per axis, a byte per
//      button and a 32-bit position per switch
//    5 system buttons held: device byte, 32-bit GameInputSystemButtons
//    6 gamepad info: device byte, flag byte (even: none), then when odd
//      the 76 bytes of the record
//    7 supportedSystemButtons: device byte, 32 bits
//    8 the device reports its state unchanged: device byte
//    9 sensors info: device byte, flag byte (even: none), then when odd a
//      32-bit supportedSensors
//   10 sensor state: device byte, the 48 bytes of a GameInputSensorsState
//   11 sensor readings kept apart: device byte, flag byte (odd: apart)
// Pad objects must be of the kinds their entries are, plain reports of
// gamepads alone; an extended gamepad has 17 buttons, 21 with paddles, its
// labels one per button of the texts a label can have, and its home button
// pressed only while its guide is down or for a press not shown yet.
#include "standin/driven_clock.h"
#include "gameinput/extension.h"
#include "standin/fake_gameinput_control.h"
#include "expected_texts.h"
#include "recording_host.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    template <typename T>
    T Raw() {
        std::uint8_t bytes[sizeof(T)] = {};
        for (std::uint8_t& byte : bytes) byte = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    std::string Bytes(std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t byte = Byte();
            if (byte != 0) text.push_back(static_cast<char>(byte));  // texts end at their NUL
        }
        return text;
    }
    std::optional<std::string> Text() {
        if ((Byte() & 1) == 0) return std::nullopt;
        return Bytes(Byte());
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::abort();
}

void Check(bool holds, const std::string& what) {
    if (!holds) Finding(what);
}

// Written from the contract, not taken from the module: Booleans are
// records holding exactly 1.0 (true) or 0.0 (false); [true] and
// [true, false] ask for extended reports, [true, true] for frame reports,
// either with a third Boolean (background input) too.
PadsExpected RequestedForm(const std::vector<MessageParam>& params) {
    const auto boolean = [&](std::size_t at, double value) {
        return params[at].type == MessageParamType::Boolean && params[at].number == value;
    };
    if (params.empty() || params.size() > 3 || !boolean(0, 1.0)) return PadsExpected::Plain;
    for (std::size_t at = 1; at < params.size(); ++at) {
        if (!boolean(at, 0.0) && !boolean(at, 1.0)) return PadsExpected::Plain;
    }
    return params.size() >= 2 && boolean(1, 1.0) ? PadsExpected::Frames : PadsExpected::Extended;
}

// A frame report's times in order, and no frame that the report writes as
// the one before it.
void CheckFrames(const nlohmann::json& report) {
    const std::uint64_t now = report["now"].get<std::uint64_t>();
    for (const auto& pad : report["gamepads"]) {
        const std::uint64_t current = pad["timestamp"].get<std::uint64_t>();
        Check(current <= now, "a reading after \"now\": " + report.dump());
        std::uint64_t before = 0;
        std::string previous;
        for (const auto& frame : pad["frames"]) {
            const std::uint64_t at = frame["timestamp"].get<std::uint64_t>();
            Check(before <= at && at <= current, "frames out of time order: " + pad.dump());
            const std::string controls = frame["axes"].dump() + frame["buttons"].dump();
            Check(controls != previous, "a frame that changes nothing: " + pad.dump());
            before = at;
            previous = controls;
        }
    }
}

// What is printed on a button, as a label can name it; written from the
// contract, not taken from the module's table.
bool IsLabelText(const std::string& text) {
    static const char* const kTexts[] = {"",       "A",     "B",      "X",      "Y",       "Cross", "Circle",
                                         "Square", "Triangle", "Menu", "View",   "Back",    "Start", "Select",
                                         "Options", "Share", "Home",   "LB",     "RB",      "LS",    "RS",
                                         "L1",     "R1",    "L3",     "R3",     "Up",      "Down",  "Left",
                                         "Right"};
    if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') return true;
    return std::find(std::begin(kTexts), std::end(kTexts), text) != std::end(kTexts);
}

// A device's label: the stand-in's handles count from 0 in the order devices are added.
std::string LabelOf(FakeDevice device) { return "d" + std::to_string(device); }

// The guide buttons twice, by device id text: as the input set them (the
// target's model of the stand-in), and as the stand-in's call record says
// its callbacks told the module (what the module can know). Each says
// whether a guide is down now and which went down since a report last
// showed its pad's home button pressed. A home button the module was never
// told of is the module's fault; one it was told of but the input never
// set is the model's. Devices may share an id, so both are lenient.
struct Guides {
    struct Presses {
        std::map<std::string, bool> down;  // by the device's label
        std::map<std::string, bool> unshown;  // by id text
    };
    std::map<std::string, std::string> idOf;  // by label
    Presses set;
    Presses told;
    std::size_t callsRead = 0;

    static void Change(Presses& presses, const std::string& label, const std::string& id, bool now) {
        if (now && !presses.down[label]) presses.unshown[id] = true;
        presses.down[label] = now;
    }
    void Set(const std::string& label, GameInputSystemButtons buttons) {
        Change(set, label, idOf[label], (buttons & GameInputSystemButtonGuide) != 0);
    }
    // The callbacks delivered since the last look: "systemButtonCallback(LABEL, 0xBUTTONS)".
    void ReadTold(const FakeGameInputControl& fake) {
        static constexpr std::string_view kCall = "systemButtonCallback(";
        for (; callsRead < fake.CallCount(); ++callsRead) {
            const std::string_view call = fake.Call(callsRead);
            if (!call.starts_with(kCall)) continue;
            const std::size_t comma = call.find(", ", kCall.size());
            const std::string label(call.substr(kCall.size(), comma - kCall.size()));
            const unsigned long buttons = std::strtoul(std::string(call.substr(comma + 2)).c_str(), nullptr, 16);
            Change(told, label, idOf[label], (buttons & GameInputSystemButtonGuide) != 0);
        }
    }
    // The module lets its system-button callback go at every "init" and
    // Shutdown and forgets every guide: no callback would release one.
    void ForgetTold() { told = Presses{}; }
    static bool Pressed(const Presses& presses, const std::map<std::string, std::string>& idOf,
                        const std::string& id) {
        for (const auto& [label, isDown] : presses.down) {
            if (isDown && idOf.at(label) == id) return true;
        }
        const auto unshown = presses.unshown.find(id);
        return unshown != presses.unshown.end() && unshown->second;
    }
    void Shown(const std::string& id) { set.unshown[id] = told.unshown[id] = false; }
};

// An extended gamepad's home button, paddles and labels.
void CheckWholePad(const nlohmann::json& pad, const DeviceEntry& entry, Guides& guides) {
    const nlohmann::json& buttons = pad["buttons"];
    const nlohmann::json& labels = pad["labels"];
    Check(buttons.size() == (entry.paddles ? 21u : 17u), "buttons not as the pad's paddles say: " + pad.dump());
    for (std::size_t at = 0; at < labels.size(); ++at) {
        const std::string text = labels[at].get<std::string>();
        // The triggers and the home button have no label; the paddles are P1 to P4.
        if (at >= 17) {
            Check(text == "P" + std::to_string(at - 16), "a paddle's label: " + pad.dump());
            continue;
        }
        Check(IsLabelText(text), "a label no label value names: " + pad.dump());
        if (at == 6 || at == 7 || at == 16) Check(text.empty(), "a label where none is printed: " + pad.dump());
    }
    const nlohmann::json& home = buttons[16];
    const bool pressed = home["pressed"].get<bool>();
    Check(home["value"] == (pressed ? 1.0 : 0.0), "a home button's value: " + pad.dump());
    // No reading holds the home button: every frame of a report shows it as its pad does.
    for (const auto& frame : pad.value("frames", nlohmann::json::array())) {
        Check(frame["buttons"][16] == home, "a frame's home button unlike its pad's: " + pad.dump());
    }
    if (!pressed) return;
    Check(Guides::Pressed(guides.told, guides.idOf, entry.idText),
          "a home button pressed with its guide up and its press shown: " + pad.dump());
    Check(Guides::Pressed(guides.set, guides.idOf, entry.idText),
          "the target's model, not the module: the stand-in told of a guide press the input did not make or "
          "kept a release from the module: " + pad.dump());
    guides.Shown(entry.idText);
}

// A pad's "motion" as its entry's sensors say, written from the contract:
// the sensors kind and an accelerometer, gyrometer or orientation in its
// record at connection; a member per sensor, null where it has none.
void CheckMotion(const nlohmann::json& pad, const DeviceEntry& entry, bool frames, std::uint64_t now) {
    constexpr std::uint32_t kAccelerometer = 0x1, kGyrometer = 0x2, kOrientation = 0x8;
    Check(pad.contains("motion") == (entry.motionSensors != 0), "motion that is not the pad's: " + pad.dump());
    Check((entry.motionSensors & ~(kAccelerometer | kGyrometer | kOrientation)) == 0, "an entry's sensors out of shape");
    if (!pad.contains("motion") || pad["motion"].is_null()) return;
    const nlohmann::json& motion = pad["motion"];
    Check(motion["acceleration"].is_null() == ((entry.motionSensors & kAccelerometer) == 0) &&
              motion["angularVelocity"].is_null() == ((entry.motionSensors & kGyrometer) == 0) &&
              motion["orientation"].is_null() == ((entry.motionSensors & kOrientation) == 0),
          "a sensor's member not as the pad's sensors say: " + pad.dump());
    if (!frames) return;
    Check(motion["timestamp"].get<std::uint64_t>() <= now, "a sensors' reading after \"now\": " + pad.dump());
    const nlohmann::json& rotation = motion["rotation"];
    Check(rotation.is_null() == ((entry.motionSensors & kGyrometer) == 0), "a turn without a gyrometer: " + pad.dump());
}

void CheckReport(const std::string& data, PadsExpected form, const WrapperExtension& extension, Guides& guides) {
    const std::string fault = ReportShapeFault(data, form);
    Check(fault.empty(), fault);
    const nlohmann::json report = nlohmann::json::parse(data);
    if (form == PadsExpected::Frames) CheckFrames(report);
    const bool extended = form != PadsExpected::Plain;
    for (const auto& pad : report["gamepads"]) {
        const auto entry = std::find_if(extension.Devices().begin(), extension.Devices().end(),
                                        [&](const DeviceEntry& e) { return pad["index"] == e.index; });
        Check(entry != extension.Devices().end(), "a pad of no registry entry: " + pad.dump());
        if (!extended) {
            Check(entry->kind == ControllerKind::Gamepad, "a plain report shows what is no gamepad: " + pad.dump());
            continue;
        }
        Check(pad["kind"] == kKindShapes[static_cast<std::size_t>(entry->kind)].kind,
              "a pad of another kind than its entry's: " + pad.dump());
        // The ids of the registry entry the object reports, as they were at its connection.
        Check(pad.contains("productId") && pad.contains("vendorId") &&
                  pad["productId"].is_number_unsigned() &&
                  pad["vendorId"].is_number_unsigned() && pad["productId"] == entry->productId &&
                  pad["vendorId"] == entry->vendorId,
              "USB ids that are not the gamepad's: " + pad.dump());
        // Written from the contract: dual when a low or high motor is there, trigger when also a trigger one.
        const bool body = (entry->rumbleMotors & 0x3) != 0;
        const bool triggers = (entry->rumbleMotors & 0xC) != 0;
        nlohmann::json effects = nlohmann::json::array();
        if (body) effects.push_back("dual-rumble");
        if (body && triggers) effects.push_back("trigger-rumble");
        Check(pad["vibrationEffects"] == effects, "effects that are not the gamepad's: " + pad.dump());
        if (entry->kind == ControllerKind::Gamepad) CheckWholePad(pad, *entry, guides);
        CheckMotion(pad, *entry, form == PadsExpected::Frames, report.value("now", std::uint64_t{0}));
    }
}

enum class Expect { Nothing, Reply, Report };

// Requests that await their one reply, by their async id's bits: the step
// that sent each and whether it is a "reset-effects".
struct Outstanding {
    std::size_t step;
    bool reset;
};
using Requests = std::multimap<std::uint64_t, Outstanding>;

bool IsEffectReply(const HostCall& call) {
    return call.text.empty() && call.paramCount == 2 && call.params.size() == 2 && call.params[0].name == "isOk" &&
           call.params[1].name == "result";
}

// An effect's reply answers one request, whose kind allows its result.
void CheckEffectReply(const HostCall& reply, Requests& requests, std::size_t step) {
    const RecordedParam& isOk = reply.params[0];
    const RecordedParam& result = reply.params[1];
    Check(isOk.type == 0 && isOk.textIsNull && result.type == 2 && !result.textIsNull && isOk.padding == 0 &&
              result.padding == 0 && result.numberBits == 0,
          "effect reply records: " + Describe(reply));
    const bool ok = isOk.number() == 1.0;
    Check((ok && (result.text == "complete" || result.text == "preempted")) ||
              (isOk.number() == 0.0 && result.text == "invalid-parameter"),
          "effect reply: " + Describe(reply));
    const auto found = requests.find(reply.asyncIdBits);
    Check(found != requests.end(), "an effect reply to no request: " + Describe(reply));
    const Outstanding request = found->second;
    requests.erase(found);
    Check(!request.reset || result.text != "preempted", "reset-effects preempted: " + Describe(reply));
    Check(ok || request.step == step, "invalid-parameter not at once: " + Describe(reply));
}

// The messages of one step: disconnection events then one reply for "init"
// (the devices that left while input was stopped) and one report for a
// poll, nothing for anything else.
void CheckMessages(const RecordingHost& host, std::size_t from, Expect expect, std::uint64_t asyncIdBits,
                   PadsExpected form, const WrapperExtension& extension, Requests& requests, std::size_t step,
                   Guides& guides) {
    std::vector<const HostCall*> messages;
    for (std::size_t i = from; i < host.calls.size(); ++i) {
        const HostCall& call = host.calls[i];
        if (call.kind == HostCall::HostLog) {
            Check(call.text.rfind("[GameInput] ", 0) == 0, "log line without its prefix: " + call.text);
            // The boundary's own line, by its whole form: a device's name may hold the same words.
            Check(call.text.rfind("[GameInput] Unexpected failure: ", 0) != 0, "caught at the boundary: " + call.text);
        } else {
            Check(call.kind == HostCall::SendPageMessage, "host call out of place: " + Describe(call));
            if (IsEffectReply(call)) {
                CheckEffectReply(call, requests, step);
            } else {
                messages.push_back(&call);
            }
        }
    }
    if (expect == Expect::Nothing) {
        Check(messages.empty(), "a message where none belongs: " + (messages.empty() ? "" : Describe(*messages[0])));
        return;
    }
    Check(!messages.empty(), "no answer");
    const HostCall& last = *messages.back();
    Check(last.paramCount == 1 && last.params.size() == 1 && last.params[0].padding == 0, "records: " + Describe(last));
    if (expect == Expect::Reply) {
        Check(last.text.empty() && last.params[0].name == "isOk" && last.params[0].type == 0 &&
                  (last.params[0].number() == 1.0 || last.params[0].number() == 0.0) && last.params[0].textIsNull &&
                  last.asyncIdBits == asyncIdBits,
              "not the reply: " + Describe(last));
        Check(messages.size() == 1 || last.params[0].number() == 1.0, "a disconnection from a failed init");
    } else {
        Check(last.text == "input-update" && last.params[0].name == "data" && last.params[0].type == 2 &&
                  last.asyncId() == -1.0,
              "not the report: " + Describe(last));
        CheckReport(last.params[0].text, form, extension, guides);
    }
    for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
        const HostCall& event = *messages[i];
        Check(event.text == "gamepad-disconnected" && event.paramCount == 1 && event.params.size() == 1 &&
                  event.params[0].name == "index" && event.params[0].type == 1 && event.asyncId() == -1.0,
              "not a disconnection: " + Describe(event));
    }
}

// A pad rumbles only while its entry plays an effect; reset-effects and
// invalid requests are answered within their own step.
void CheckEffects(const FakeGameInputControl& fake, const WrapperExtension& extension,
                  const std::vector<FakeDevice>& devices, const Requests& requests, std::size_t step) {
    std::size_t rumbling = 0;
    for (const FakeDevice device : devices) {
        const GameInputRumbleParams state = fake.RumbleState(device);
        if (state.lowFrequency != 0 || state.highFrequency != 0 || state.leftTrigger != 0 || state.rightTrigger != 0) {
            ++rumbling;
        }
    }
    std::size_t playing = 0;
    for (const DeviceEntry& entry : extension.Devices()) {
        if (entry.effect.phase == Effect::Phase::Playing) ++playing;
    }
    // A playing effect may be all zeros, so only fewer pads rumble than play.
    Check(rumbling <= playing, "a pad rumbles after its effect ended");
    const std::string held = fake.HeldReferences();
    const bool readable = held.find("gameInput") != std::string::npos && held.find("dispatcher") != std::string::npos;
    for (const DeviceEntry& entry : extension.Devices()) {
        Check(readable || entry.effect.phase == Effect::Phase::None,
              "an effect in play on a pad no poll would read: " + held);
    }
    for (const auto& [bits, request] : requests) {
        Check(!request.reset || request.step != step, "reset-effects not answered at once");
    }
}

// Every device reference held belongs to one registry entry, every reading
// held is one entry's last reading or last sensors' reading (a reading may
// be both, so held twice); nothing else is held twice, no other reading
// outlives its poll, and no reference went wrong.
void CheckAccount(const FakeGameInputControl& fake, const WrapperExtension& extension, PadsExpected form) {
    if (fake.FaultCount() != 0) Finding(std::string("GameInput fault: ") + fake.Fault(0));
    std::size_t devicesHeld = 0;
    std::size_t readingsHeld = 0;
    const std::string held = fake.HeldReferences();
    for (std::size_t at = 0; at < held.size();) {
        std::size_t end = held.find(' ', at);
        if (end == std::string::npos) end = held.size();
        const std::string account = held.substr(at, end - at);
        at = end + 1;
        const bool reading = account.rfind("reading", 0) == 0;
        const bool once = account.size() > 2 && account.compare(account.size() - 2, 2, "=1") == 0;
        const bool twice = account.size() > 2 && account.compare(account.size() - 2, 2, "=2") == 0;
        Check(once || (reading && twice), "held more than once: " + held);
        if (reading) readingsHeld += once ? 1 : 2;
        if (account[0] == 'd' && account.rfind("dispatcher", 0) != 0) ++devicesHeld;
    }
    Check(devicesHeld == extension.Devices().size(), "device references and registry entries differ: " + held);
    const auto& devices = extension.Devices();
    const std::size_t lastReadings = static_cast<std::size_t>(std::count_if(
        devices.begin(), devices.end(), [](const DeviceEntry& entry) { return static_cast<bool>(entry.lastReading); }));
    std::size_t lastMotionReadings = 0;
    for (const DeviceEntry& entry : devices) {
        if (!entry.lastMotionReading) continue;
        ++lastMotionReadings;
        Check((entry.motionSensors & 0x2) != 0, "a sensors' reading kept for a pad without a gyrometer: " + held);
    }
    Check(readingsHeld == lastReadings + lastMotionReadings, "a reading outlived its poll: " + held);
    Check(form == PadsExpected::Frames || lastReadings + lastMotionReadings == 0,
          "a last reading kept without frame reports: " + held);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        Check(devices[i].index >= 0 && devices[i].idText.size() == 64, "entry out of shape");
        for (std::size_t j = 0; j < i; ++j) {
            Check(devices[i].index != devices[j].index && devices[i].idText != devices[j].idText,
                  "two entries share an index or an id");
        }
    }
}

// The steps that make devices other kinds, give them their states, and
// their system buttons and gamepad info.
template <typename Pick>
void ControllerStep(Input& input, FakeGameInputControl& fake, Pick pick, int which, Guides& guides) {
    const auto device = pick();
    switch (which) {
    case 0: {
        const auto kinds = input.Raw<GameInputKind>();
        if (device) fake.SetSupportedInput(*device, kinds);
        break;
    }
    case 1: {
        const auto state = input.Raw<GameInputRacingWheelState>();
        if (device) fake.SetRacingWheelState(*device, state);
        break;
    }
    case 2: {
        const auto state = input.Raw<GameInputFlightStickState>();
        if (device) fake.SetFlightStickState(*device, state);
        break;
    }
    case 3: {
        const auto state = input.Raw<GameInputArcadeStickState>();
        if (device) fake.SetArcadeStickState(*device, state);
        break;
    }
    case 4: {
        FakeControllerState state;
        state.axisCount = input.Byte() % (kFakeControllerCapacity + 1);
        state.buttonCount = input.Byte() % (kFakeControllerCapacity + 1);
        state.switchCount = input.Byte() % (kFakeControllerCapacity + 1);
        for (std::uint32_t at = 0; at < state.axisCount; ++at) state.axes[at] = input.Raw<float>();
        for (std::uint32_t at = 0; at < state.buttonCount; ++at) state.buttons[at] = input.Byte();
        for (std::uint32_t at = 0; at < state.switchCount; ++at) state.switches[at] = input.Raw<GameInputSwitchPosition>();
        if (device) fake.SetControllerState(*device, state);
        break;
    }
    case 5: {
        const auto buttons = input.Raw<GameInputSystemButtons>();
        if (device) {
            fake.SetSystemButtons(*device, buttons);
            guides.Set(LabelOf(*device), buttons);
        }
        break;
    }
    case 6: {
        const bool none = (input.Byte() & 1) == 0;
        const GameInputGamepadInfo info = none ? GameInputGamepadInfo{} : input.Raw<GameInputGamepadInfo>();
        if (device) fake.SetGamepadInfo(*device, none ? nullptr : &info);
        break;
    }
    case 7: {
        const auto buttons = input.Raw<GameInputSystemButtons>();
        if (device) fake.SetSupportedSystemButtons(*device, buttons);
        break;
    }
    case 8:
        if (device) fake.Report(*device);
        break;
    case 9: {
        const bool none = (input.Byte() & 1) == 0;
        const GameInputSensorsInfo info{none ? 0u : input.Raw<std::uint32_t>()};
        if (device) fake.SetSensorsInfo(*device, none ? nullptr : &info);
        break;
    }
    case 10: {
        const auto state = input.Raw<GameInputSensorsState>();
        if (device) fake.SetSensorsState(*device, state);
        break;
    }
    case 11: {
        const bool apart = (input.Byte() & 1) != 0;
        if (device) fake.SetSensorsApart(*device, apart);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    FakeGameInputControl* fake = GetFakeGameInputControl();
    fake->Discard();  // the last input's extension is gone
    fake->SetClock(DrivenClockMicroseconds);
    RecordingHost host;
    // One extension per input, destroyed after it: a host would keep it, but
    // the fuzzer runs many inputs in one process.
    std::unique_ptr<WrapperExtension> extension(static_cast<WrapperExtension*>(WrapperExtInit(&host)));
    Check(extension != nullptr, "no extension");
    std::vector<FakeDevice> devices;
    Requests requests;
    std::size_t step = 0;
    double nextAsyncId = 1.0e6;  // the effect steps' own, apart from the input's
    SetDrivenClock(0);
    PadsExpected form = PadsExpected::Plain;  // what the last "init" asked for
    Guides guides;
    const auto pick = [&]() -> std::optional<FakeDevice> {
        const std::uint8_t byte = input.Byte();
        if (devices.empty()) return std::nullopt;
        return devices[byte % devices.size()];
    };

    const auto request = [&](const std::string& id, const std::vector<MessageParam>& params, double asyncId) {
        std::uint64_t bits;
        std::memcpy(&bits, &asyncId, sizeof bits);
        if (id == "play-effect" || id == "reset-effects") requests.insert({bits, {step, id == "reset-effects"}});
        extension->HandlePageMessage(id.c_str(), params.size(), params.empty() ? nullptr : params.data(), asyncId);
    };

    while (!input.Empty()) {
        ++step;
        const std::size_t from = host.calls.size();
        Expect expect = Expect::Nothing;
        std::uint64_t asyncIdBits = 0;
        const std::uint8_t kind = input.Byte();
        switch (kind >= 0xF0 ? -1 : kind % 15) {
        case -1: ControllerStep(input, *fake, pick, (kind & 0x0F) % 12, guides); break;
        case 0: {
            static const char* const kIds[] = {"init", "poll-gamepad-state", "play-effect", "reset-effects"};
            const std::uint8_t selector = input.Byte();
            const std::string id = selector < 4 ? kIds[selector] : input.Bytes(input.Byte());
            std::vector<std::optional<std::string>> texts;
            std::vector<MessageParam> params(input.Byte() % 5);
            for (MessageParam& param : params) {
                param.type = static_cast<MessageParamType>(input.Raw<std::int32_t>());
                param.number = input.Raw<double>();
                texts.push_back(input.Text());
            }
            for (std::size_t i = 0; i < params.size(); ++i) params[i].text = texts[i] ? texts[i]->c_str() : nullptr;
            asyncIdBits = input.Raw<std::uint64_t>();
            double asyncId;
            std::memcpy(&asyncId, &asyncIdBits, sizeof asyncId);
            expect = id == "init" ? Expect::Reply : id == "poll-gamepad-state" ? Expect::Report : Expect::Nothing;
            if (id == "init") form = RequestedForm(params);
            if (id == "init") guides.ForgetTold();
            request(id, params, asyncId);
            break;
        }
        case 1: {
            std::uint8_t id[32];
            for (std::uint8_t& byte : id) byte = input.Byte();
            const std::optional<std::string> name = input.Text();
            if (devices.size() < 8) {
                const std::string label = LabelOf(static_cast<FakeDevice>(devices.size()));
                devices.push_back(fake->AddDevice(label.c_str(), id, name ? name->c_str() : nullptr));
                AppLocalDeviceId record;
                std::memcpy(record.value, id, sizeof id);
                guides.idOf[label] = DeviceIdToHex(record);
            }
            break;
        }
        case 2:
            if (const auto device = pick()) fake->Connect(*device);
            break;
        case 3: {
            const auto device = pick();
            const auto status = input.Raw<GameInputDeviceStatus>();
            if (device) fake->Disconnect(*device, status);
            break;
        }
        case 4:
            expect = Expect::Report;
            extension->HandlePageMessage("poll-gamepad-state", 0, nullptr, -1.0);
            break;
        case 5:
            form = PadsExpected::Plain;
            guides.ForgetTold();
            extension->Shutdown();
            break;
        case 6: {
            const auto operation = static_cast<FakeOperation>(input.Byte() % kFakeOperationCount);
            fake->SetResult(operation, input.Raw<GameInputResult>());
            break;
        }
        case 7: {
            static const FakeOperation operations[] = {
                FakeOperation::GetDeviceInfo,       FakeOperation::GetCurrentReading,
                FakeOperation::GetGamepadState,     FakeOperation::GetRacingWheelState,
                FakeOperation::GetFlightStickState, FakeOperation::GetArcadeStickState,
                FakeOperation::GetNextReading,      FakeOperation::GetCurrentSensorsReading,
                FakeOperation::GetSensorsState};
            const auto device = pick();
            const FakeOperation operation = operations[input.Byte() % std::size(operations)];
            const auto result = input.Raw<GameInputResult>();
            if (device) fake->SetDeviceResult(*device, operation, result);
            break;
        }
        case 8: {
            const auto device = pick();
            const std::optional<std::string> name = input.Text();
            if (device) fake->SetDisplayName(*device, name ? name->c_str() : nullptr);
            break;
        }
        case 9: {
            const auto device = pick();
            const auto state = input.Raw<GameInputGamepadState>();
            if (device) fake->SetState(*device, state);
            break;
        }
        case 10: extension->SetHostHandle(reinterpret_cast<void*>(input.Raw<std::uintptr_t>())); break;
        case 11: extension->OnHostNotification(); break;
        case 12: {
            const auto device = pick();
            const auto vendorId = input.Raw<std::uint16_t>();
            const auto productId = input.Raw<std::uint16_t>();
            if (device) fake->SetUsbIds(*device, vendorId, productId);
            break;
        }
        case 13: {
            static const double kLikelyNumbers[] = {0.0, 0.5, 1.0, 16.7, 100.0, 5000.0, 6000.0, -1.0, 1.5,
                                                    std::numeric_limits<double>::quiet_NaN(),
                                                    std::numeric_limits<double>::infinity()};
            static const char* const kTypes[] = {"dual-rumble", "trigger-rumble", "sine"};
            const double index = input.Byte() % 4;
            std::vector<MessageParam> params = {{MessageParamType::Number, 0, index, nullptr},
                                                {MessageParamType::String, 0, 0.0, kTypes[input.Byte() % 3]}};
            for (int count = input.Byte() % 7; count > 0; --count) {
                params.push_back({MessageParamType::Number, 0,
                                  kLikelyNumbers[input.Byte() % std::size(kLikelyNumbers)], nullptr});
            }
            request("play-effect", params, nextAsyncId++);
            if ((kind & 0x80) != 0) request("reset-effects", {params[0]}, nextAsyncId++);
            break;
        }
        default: AdvanceDrivenClock(static_cast<std::int64_t>(input.Byte()) * 4000); break;
        }
        guides.ReadTold(*fake);
        CheckMessages(host, from, expect, asyncIdBits, form, *extension, requests, step, guides);
        CheckAccount(*fake, *extension, form);
        CheckEffects(*fake, *extension, devices, requests, step);
        if (kind < 0xF0 && kind % 15 == 5) Check(requests.empty(), "a request unanswered after Shutdown");
    }
    ++step;
    const std::size_t from = host.calls.size();
    extension->Shutdown();
    CheckMessages(host, from, Expect::Nothing, 0, PadsExpected::Plain, *extension, requests, step, guides);
    Check(requests.empty(), "a request unanswered after Shutdown");
    CheckEffects(*fake, *extension, devices, requests, step);
    CheckAccount(*fake, *extension, PadsExpected::Plain);
    const std::string held = fake->HeldReferences();
    Check(held.find("gameInput") == std::string::npos && held.find("dispatcher") == std::string::npos,
          "GameInput still held after Shutdown: " + held);
    return 0;
}
