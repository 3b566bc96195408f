#include "model.h"

#include "expected_texts.h"
#include "recording_host.h"
#include "standin/fake_gamepad_info.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

constexpr int kInfo = 0;
constexpr int kError = 2;

// The length of the well-formed UTF-8 sequence at text[at], or 0 when
// malformed; *consumed is how many bytes one U+FFFD then stands for.
std::size_t WellFormedLength(const std::string& text, std::size_t at, std::size_t* consumed) {
    // The cast matters where char is signed: a byte such as 0xC2 would otherwise be negative and
    // pass the test for values below 0x80.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // The allowed range of the next continuation byte. Some leads narrow it for the second byte,
    // and the loop widens it again for the rest.
    unsigned char low = 0x80, high = 0xBF;
    // ASCII leaves *consumed untouched, as does every other well-formed sequence; the caller may
    // read it only when the result is 0.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Shuts out overlong forms: E0 80 80 would spell a character that fits in fewer bytes.
        if (lead == 0xE0) low = 0xA0;
        // Shuts out the surrogates U+D800 to U+DFFF, which begin at ED A0 80 and are not valid in
        // UTF-8.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // The four-byte counterpart of the E0 rule: F0 80 to F0 8F would be overlong.
        if (lead == 0xF0) low = 0x90;
        // Keeps the result at or below U+10FFFF, which is F4 8F BF BF.
        if (lead == 0xF4) high = 0x8F;
    } else {
        *consumed = 1;
        // The lead can start nothing: a stray continuation byte, C0, C1, or F5 and above. It is
        // replaced alone, and reading resumes at the byte after it.
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // The failing byte is not consumed, as it may start a character itself. In E2 82 41 the
        // first two bytes fit and 41 does not, so i is 2: one U+FFFD stands for E2 82, and "A" is
        // then read normally. Text that ends early takes the same path, with the size tested
        // before the byte is read.
        if (at + i >= text.size() || byte(at + i) < low || byte(at + i) > high) {
            *consumed = i;
            return 0;
        }
        // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// What is printed on a button, as a report names it. The model keeps its
// own copy of the module's labels table (gameinput/gamepad_labels.h) on
// purpose, as of the layouts: it checks that table.
std::string LabelText(GameInputLabel label) {
    // Label 25 gives "A", 28 gives "D" and 50 gives "Z".
    if (label >= 25 && label <= 50) return std::string(1, static_cast<char>('A' + (label - 25)));  // the letters
    switch (label) {
    case 7: return "A";
    case 8: return "B";
    case 9: return "X";
    case 10: return "Y";
    case 78: return "Cross";
    case 79: return "Circle";
    case 80: return "Square";
    case 81: return "Triangle";
    case 4: return "Menu";
    case 5: return "View";
    case 2: return "Back";
    case 3: return "Start";
    case 98: return "Select";
    case 102: return "Start";
    case 103: return "Options";
    case 104: return "Share";
    case 95: return "Home";
    case 15: return "LB";
    case 18: return "RB";
    case 17: return "LS";
    case 20: return "RS";
    case 112: return "L1";
    case 118: return "R1";
    case 114: return "L3";
    case 120: return "R3";
    case 11: case 61: return "Up";
    case 12: case 65: return "Down";
    case 13: case 67: return "Left";
    case 14: case 63: return "Right";
    // A label without text still yields an entry, so the positions after it in the report do not
    // shift.
    default: return "";
    }
}

// A gamepad's 21 labels in report order: the faces, shoulders, the
// triggers (none), view, menu, the sticks' buttons, the d-pad, home (none)
// and the paddles; all "" without a gamepad info.
std::vector<std::string> LabelsOf(const GameInputGamepadInfo* info) {
    // Still 21 entries rather than an empty list, because Description indexes the labels by
    // position without checking the size.
    if (info == nullptr) return std::vector<std::string>(21);
    const GameInputLabel fields[] = {info->aButtonLabel,   info->bButtonLabel,    info->xButtonLabel,
                                     info->yButtonLabel,   info->leftShoulderButtonLabel,
                                     info->rightShoulderButtonLabel};
    std::vector<std::string> labels;
    for (const GameInputLabel label : fields) labels.push_back(LabelText(label));
    // Positions 6 and 7, the triggers. Leaving them out would move every later label onto the
    // wrong button.
    labels.insert(labels.end(), {"", ""});
    for (const GameInputLabel label : {info->viewButtonLabel, info->menuButtonLabel, info->leftThumbstickButtonLabel,
                                       info->rightThumbstickButtonLabel, info->dpadUpLabel, info->dpadDownLabel,
                                       info->dpadLeftLabel, info->dpadRightLabel}) {
        labels.push_back(LabelText(label));
    }
    // Position 16 is the home button and 17 to 20 are the paddles. The paddle names are added for
    // every pad; Description writes them only for an entry with paddles.
    labels.insert(labels.end(), {"", "P1", "P2", "P3", "P4"});
    return labels;
}

}  // namespace

// Returns the text with its quotes. Well-formed multibyte characters are copied as they are,
// malformed bytes become U+FFFD, and only quotes, backslashes and control characters are escaped.
std::string JsonStringText(const std::string& bytes) {
    std::string text = "\"";
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t consumed = 0;
        const std::size_t length = WellFormedLength(bytes, at, &consumed);
        if (length == 0) {
            text += "\xef\xbf\xbd";
            // At least 1 whenever the length is 0, so the loop moves forward on any input.
            at += consumed;
            continue;
        }
        if (length > 1) {
            text.append(bytes, at, length);
            at += length;
            continue;
        }
        const char c = bytes[at++];
        switch (c) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\b': text += "\\b"; break;
        case '\f': text += "\\f"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\t': text += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                text += escaped;
            } else {
                text += c;
            }
        }
    }
    return text + "\"";
}

Model::Model(const std::vector<PoolDevice>& devices) {
    for (const PoolDevice& pool : devices) {
        Device device;
        device.label = pool.label;
        device.idText = IdText(DeviceId(pool.idClass));
        device.name = kNames[static_cast<std::size_t>(pool.name)];
        device.state = pool.state;
        device.usbIds = pool.usbIds;
        devices_.push_back(device);
        devices_.back().motors = pool.motors;
        devices_.back().kinds = pool.kinds;
        devices_.back().answers.fill(true);
        devices_.back().gamepadInfo = pool.gamepadInfo;
        devices_.back().supportedSystemButtons = pool.supportedSystemButtons;
        devices_.back().sensorsInfo = pool.sensorsInfo;
        devices_.back().sensorsApart = pool.sensorsApart;
        accounts_.push_back({pool.label, 0});
    }
}

// The swap hands over what was gathered and leaves the transcript empty, so each call returns just
// the lines added since the one before.
std::vector<std::string> Model::TakeTranscript() {
    std::vector<std::string> taken;
    taken.swap(transcript_);
    return taken;
}

// Gives text such as "pad=1 reading3=2", in the order the accounts were opened, and "" when all is
// balanced. A count below zero is listed too, so one release too many shows up.
std::string Model::HeldReferences() const {
    std::string text;
    for (const Account& account : accounts_) {
        if (account.held != 0) text += (text.empty() ? "" : " ") + account.label + "=" + std::to_string(account.held);
    }
    return text;
}

// Finds the count for a label, opening an account at zero when there is none. Callers use the
// reference at once and do not keep it, since a later call may add to the accounts.
int& Model::Held(const std::string& label) {
    for (Account& account : accounts_) {
        if (account.label == label) return account.held;
    }
    accounts_.push_back({label, 0});
    return accounts_.back().held;
}

void Model::GameInputCall(const std::string& call) { transcript_.push_back("GameInput: " + call); }

// Goes through Describe like the messages do, so that log entries take the same text form as other
// calls of the host.
void Model::Log(int level, const std::string& text) {
    HostCall call;
    call.kind = HostCall::HostLog;
    call.value = level;
    call.text = "[GameInput] " + text;
    transcript_.push_back(Describe(call));
}

namespace {

// The common part of replies and events. A reply has an empty id and carries the request's async
// id; an event has a name and the async id -1.0. The id travels as raw bits, so it is passed on
// exactly, even if it were a NaN.
HostCall Message(const char* id, std::uint64_t asyncIdBits) {
    HostCall call;
    call.kind = HostCall::SendPageMessage;
    call.text = id;
    call.paramCount = 1;
    call.asyncIdBits = asyncIdBits;
    return call;
}

}  // namespace

// A Boolean parameter is a record of type 0 whose number is 1.0 or 0.0, the same encoding that
// Init expects of incoming ones.
void Model::SendReply(bool isOk, std::uint64_t asyncIdBits) {
    HostCall call = Message("", asyncIdBits);
    RecordedParam param;
    param.name = "isOk";
    param.type = 0;
    param.numberBits = Bits(isOk ? 1.0 : 0.0);
    call.params.push_back(param);
    transcript_.push_back(Describe(call));
}

void Model::SendNumberEvent(const char* id, const char* name, double value) {
    HostCall call = Message(id, Bits(-1.0));
    RecordedParam param;
    param.name = name;
    param.type = 1;
    param.numberBits = Bits(value);
    call.params.push_back(param);
    transcript_.push_back(Describe(call));
}

void Model::SendStringEvent(const char* id, const char* name, const std::string& text) {
    HostCall call = Message(id, Bits(-1.0));
    RecordedParam param;
    param.name = name;
    param.type = 2;
    // Marks the text as present, so an empty string stays distinct from a null one.
    param.textIsNull = false;
    param.text = text;
    call.params.push_back(param);
    transcript_.push_back(Describe(call));
}

// The startup option, the name and the log entry are expected in this order, before any call of
// GameInput.
void Model::Load() {
    HostCall option;
    option.kind = HostCall::SetStartupOption;
    option.value = 2;
    transcript_.push_back(Describe(option));
    HostCall name;
    name.kind = HostCall::SetComponentName;
    name.text = "zarvel-gameinput";
    transcript_.push_back(Describe(name));
    Log(kInfo, "Loaded extension");
}

std::string Model::RumblingPads() const {
    std::string text;
    for (const Device& device : devices_) text += RumbleText(device.label, device.rumble);
    return text;
}

void Model::Apply(const Step& step) {
    Device& device = devices_[static_cast<std::size_t>(step.device)];
    // Every call of the host first ends and starts what has fallen due.
    switch (step.kind) {
    case Step::Init:
    case Step::Poll:
    case Step::Shutdown:
    case Step::OtherMessage:
    case Step::HostHandle:
    case Step::HostNotification:
    case Step::PlayEffect:
    case Step::ResetEffects: RunDue(); break;
    default: break;
    }
    switch (step.kind) {
    case Step::Init: Init(step); break;
    case Step::Poll: Poll(); break;
    case Step::Shutdown:
        EndAll();
        form_ = Form::Plain;
        StopInput();
        break;
    case Step::OtherMessage: break;  // not the module's to answer
    case Step::PlayEffect: PlayEffect(step); break;
    case Step::ResetEffects: ResetEffects(step); break;
    case Step::Advance: now_ += step.microseconds; break;
    case Step::Connect:
        if (device.readings.empty()) MakeReadings(device, Input::All);
        std::erase(connected_, static_cast<std::size_t>(step.device));
        connected_.push_back(static_cast<std::size_t>(step.device));
        Notify(static_cast<std::size_t>(step.device), GameInputDeviceConnected);
        TellSystemButtons(static_cast<std::size_t>(step.device));
        break;
    case Step::Disconnect:
        // With the connected bit it is still connected: a change of its status.
        if ((step.status & GameInputDeviceConnected) == 0) std::erase(connected_, static_cast<std::size_t>(step.device));
        Notify(static_cast<std::size_t>(step.device), step.status);
        break;
    case Step::Rename: device.name = kNames[static_cast<std::size_t>(step.name)]; break;
    case Step::SetState:
    case Step::SetSensors: {
        // A state step sets the controls, a sensors step the sensors; setting
        // what it has is no change.
        PadState state = step.kind == Step::SetState ? step.state : device.state;
        state.sensors = step.kind == Step::SetState ? device.state.sensors : step.state.sensors;
        if (device.state == state) break;
        device.state = state;
        if (!device.readings.empty()) MakeReadings(device, step.kind == Step::SetState ? Input::Others : Input::Sensors);
        break;
    }
    case Step::SetUsbIds: device.usbIds = step.usbIds; break;
    case Step::Report:
        if (!device.readings.empty()) MakeReadings(device, Input::All);
        break;
    case Step::SetKinds:
        if (device.kinds == step.kinds) break;
        device.kinds = step.kinds;
        if (!device.readings.empty()) MakeReadings(device, Input::All);
        break;
    case Step::SystemButtons: SetSystemButtons(static_cast<std::size_t>(step.device), step.systemButtons); break;
    case Step::SetGamepadInfo: device.gamepadInfo = step.gamepadInfo; break;
    case Step::DeviceResult:
        switch (step.operation) {
        case FakeOperation::GetDeviceInfo: device.infoResult = step.result; break;
        case FakeOperation::GetCurrentReading: device.readingResult = step.result; break;
        case FakeOperation::GetNextReading: device.nextReadingResult = step.result; break;
        case FakeOperation::GetCurrentSensorsReading: device.sensorsReadingResult = step.result; break;
        default: device.answers[static_cast<std::size_t>(step.operation)] = step.result >= 0; break;
        }
        break;
    case Step::HostHandle:
    case Step::HostNotification: break;  // the module only keeps the handle
    }
}

void Model::MakeReadings(Device& device, Input input) {
    constexpr GameInputKind kSensors = 0x40;
    if (!device.sensorsApart || (device.kinds & kSensors) == 0) return MakeReading(device, ~GameInputKind{0});
    if (input != Input::Sensors && (device.kinds & ~kSensors) != 0) MakeReading(device, ~kSensors);
    if (input != Input::Others) MakeReading(device, kSensors);
}

void Model::MakeReading(Device& device, GameInputKind holds) {
    device.readings.push_back({"reading" + std::to_string(++readings_), device.state, device.kinds & holds,
                               device.kinds, device.answers, now_});
    Held(device.readings.back().label);  // its account, in the order the stand-in makes them
}

std::optional<std::size_t> Model::CurrentReading(const Device& device, GameInputKind kind) const {
    if (device.readings.empty() || (device.readings.back().deviceKinds & kind) == 0) return std::nullopt;
    for (std::size_t at = device.readings.size(); at-- > 0;) {
        if ((device.readings[at].kinds & kind) != 0) return at;
    }
    return std::nullopt;
}

bool Model::HoldsSensorState(const Device& device, const Reading& reading) const {
    const auto at = static_cast<std::size_t>(FakeOperation::GetSensorsState);
    return (reading.kinds & 0x40) != 0 && reading.answers[at] && device.answers[at];
}

void Model::DropLastReading(Entry& entry) {
    // The pad's last reading, then its last sensors' reading, before its device.
    for (std::optional<std::size_t>* held : {&entry.lastReading, &entry.lastMotionReading}) {
        if (!*held) continue;
        const std::string& label = devices_[entry.device].readings[**held].label;
        held->reset();
        GameInputCall(label + ".Release");
        --Held(label);
    }
}

// Written from the contract: the sensors' current reading after the pad's
// own; each sensor's values, null for a sensor the pad lacks, its time; in
// frame reports, for a pad with a gyrometer, the radians turned since the
// reading the last report showed: from it up to the current one, each
// reading's angular velocity times the time until the next, and when the
// history fails first, the time from the last reached at the current
// angular velocity, lost.
std::string Model::MotionMember(const Entry& entry, std::optional<std::size_t>* sensors) {
    const Device& device = devices_[entry.device];
    const std::string null = ",\"motion\":null";
    GameInputCall(*gameInput_ + ".GetCurrentReading(0x00000040, " + device.label + ")");
    if (device.sensorsReadingResult < 0) return null;
    const std::optional<std::size_t> current = CurrentReading(device, 0x40);
    if (!current) return null;
    const Reading& reading = device.readings[*current];
    GameInputCall(reading.label + ".GetSensorsState");
    if (!HoldsSensorState(device, reading)) {
        GameInputCall(reading.label + ".Release");
        return null;
    }
    GameInputCall(reading.label + ".GetTimestamp");
    *sensors = current;
    const auto values = [&](const Reading& from, std::size_t first, std::size_t count) {
        std::string text = "[";
        for (std::size_t at = first; at < first + count; ++at) {
            text.append(at > first ? "," : "").append(kFloats[static_cast<std::size_t>(from.state.sensors[at])].text);
        }
        return text + "]";
    };
    const auto member = [&](const char* key, std::uint32_t sensor, std::size_t first, std::size_t count) {
        return std::string("\"") + key + "\":" + ((entry.motion & sensor) != 0 ? values(reading, first, count) : "null");
    };
    std::string text = ",\"motion\":{" + member("acceleration", 0x1, 0, 3) + "," + member("angularVelocity", 0x2, 3, 3) +
                       "," + member("orientation", 0x8, 6, 4);
    if (form_ == Form::Frames) {
        if ((entry.motion & 0x2) == 0) {
            text += ",\"rotation\":null,\"rotationLost\":false";
        } else {
            double rotation[3] = {0.0, 0.0, 0.0};
            bool lost = false;
            // At the angular velocity of `velocity` from `from` to `to`.
            const auto turn = [&](const Reading& velocity, std::int64_t from, std::int64_t to) {
                const double seconds = to > from ? static_cast<double>(to - from) / 1e6 : 0.0;
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    rotation[axis] +=
                        static_cast<double>(kFloats[static_cast<std::size_t>(velocity.state.sensors[3 + axis])].value) * seconds;
                }
            };
            if (entry.lastMotionReading && *entry.lastMotionReading != *current) {
                const Reading& last = device.readings[*entry.lastMotionReading];
                GameInputCall(last.label + ".GetTimestamp");
                std::int64_t reachedAt = last.timestamp;
                const Reading* held = &last;  // whose velocity holds until the next reading
                std::size_t reference = *entry.lastMotionReading;
                std::optional<std::size_t> walked;
                const auto release = [&] {
                    if (walked) GameInputCall(device.readings[*walked].label + ".Release");
                };
                const auto walk = [&]() -> bool {  // true once it met the current reading
                    for (int read = 0; read < 4096; ++read) {
                        GameInputCall(*gameInput_ + ".GetNextReading(" + device.readings[reference].label +
                                      ", 0x00000040, " + device.label + ")");
                        if (device.nextReadingResult < 0) return false;
                        const std::size_t after = reference + 1;
                        if (after == device.readings.size() || now_ - device.readings[after].timestamp > 500000) return false;
                        std::size_t next = after;
                        while (next < device.readings.size() && (device.readings[next].kinds & 0x40) == 0) ++next;
                        if (next == device.readings.size()) return false;
                        release();
                        walked = reference = next;
                        if (next == *current) return true;
                        const Reading& between = device.readings[next];
                        GameInputCall(between.label + ".GetSensorsState");
                        if (!HoldsSensorState(device, between)) return false;
                        GameInputCall(between.label + ".GetTimestamp");
                        turn(*held, reachedAt, between.timestamp);
                        held = &between;
                        reachedAt = between.timestamp;
                    }
                    return false;
                };
                GameInputCall(last.label + ".GetSensorsState");
                lost = !HoldsSensorState(device, last) || !walk();
                release();
                turn(lost ? reading : *held, reachedAt, reading.timestamp);
            }
            text += ",\"rotation\":[";
            for (std::size_t axis = 0; axis < 3; ++axis) text.append(axis ? "," : "").append(nlohmann::json(rotation[axis]).dump());
            text += std::string("],\"rotationLost\":") + (lost ? "true" : "false");
        }
    }
    return text + ",\"timestamp\":" + std::to_string(reading.timestamp) + "}";
}

// Written from the contract: each reading after the last one shown, up to
// the current one, is a frame when a report would write it otherwise than
// the one before it; at most the newest 64, and a walk of no more than 4096
// readings. Each walked reading is released once the next has been got from
// it. The stand-in's history: a reading leaves it once the reading after it
// is more than half a second old.
std::string Model::Frames(const Entry& entry, std::size_t current, bool* lost) {
    *lost = false;
    // The first report of a pad has nothing to compare with, and an unchanged current reading has
    // nothing after it. Neither case makes any call.
    if (!entry.lastReading || *entry.lastReading == current) return "[]";
    const Device& device = devices_[entry.device];
    // Indexed by the entry's kind. The last value covers the axes, buttons and switches of a plain
    // controller together.
    static constexpr GameInputKind kReadingKinds[] = {0x00040000, 0x00080000, 0x00020000, 0x00010000, 0x0000000E};
    const GameInputKind kind = kReadingKinds[static_cast<std::size_t>(entry.kind)];
    std::string failedCall;
    // The last shown reading is read again, so its calls appear in the transcript once more. If it
    // no longer answers, there is no text to compare with, and the frames count as lost without a
    // walk.
    std::optional<std::string> before = Controls(entry, device.readings[*entry.lastReading], &failedCall);
    if (!before) {
        *lost = true;
        return "[]";
    }
    std::deque<std::string> frames;
    std::size_t reference = *entry.lastReading;
    std::optional<std::size_t> walked;
    // The references taken by the walk are not entered in the accounts, because each is got and
    // released within this method.
    const auto release = [&] {
        if (walked) GameInputCall(device.readings[*walked].label + ".Release");
    };
    const auto walk = [&]() -> bool {  // true once it met the current reading
        for (int read = 0; read < 4096; ++read) {
            GameInputCall(*gameInput_ + ".GetNextReading(" + device.readings[reference].label + ", " + Hex32(kind) +
                          ", " + device.label + ")");
            if (device.nextReadingResult < 0) return false;
            // The reading directly after the reference decides whether the reference is still in
            // the history. With the clock at 1000000, one stamped 500000 is just young enough,
            // while 499999 ends the walk.
            const std::size_t after = reference + 1;
            if (after == device.readings.size() || now_ - device.readings[after].timestamp > 500000) return false;
            std::size_t next = after;
            while (next < device.readings.size() && (device.readings[next].kinds & kind) == 0) ++next;
            // Readings without the wanted kind were skipped, and none is left after them.
            if (next == device.readings.size()) return false;
            // Comes after the next reading has been found, since that one is got from the reading
            // released here. On the first round there is nothing to release: the starting reading
            // belongs to the entry.
            release();
            walked = reference = next;
            // The current reading ends the walk without becoming a frame, because Poll has already
            // written its controls in the pad's main part.
            if (next == current) return true;
            const std::optional<std::string> controls = Controls(entry, device.readings[next], &failedCall);
            if (!controls) return false;
            // Compares the written text, so a change that the report would not show makes no
            // frame. States A, B, B, A after a shown A give two frames, B and A.
            if (*controls == *before) continue;
            GameInputCall(device.readings[next].label + ".GetTimestamp");
            frames.push_back("{" + *controls + ",\"timestamp\":" + std::to_string(device.readings[next].timestamp) + "}");
            // The 65th frame pushes out the oldest, so the newest 64 remain and the page is told
            // that some are missing.
            if (frames.size() > 64) {
                frames.pop_front();
                *lost = true;
            }
            before = controls;
        }
        return false;
    };
    // A failed call, a gap in the history and the limit of 4096 all end here. The frames gathered
    // so far are still returned, with the loss marked.
    if (!walk()) *lost = true;
    // The last walked reading has no successor to trigger its release. If it is the current one,
    // this gives back the walk's reference, not the one Poll got from GetCurrentReading.
    release();
    std::string text;
    for (const std::string& frame : frames) text.append(text.empty() ? "" : ",").append(frame);
    return "[" + text + "]";
}

// A registration hears of the devices that support any of its kinds, as
// they are when the change happens.
void Model::Notify(std::size_t device, GameInputDeviceStatus status) {
    // Just queues: the registry learns of the change when Poll dispatches. The kinds are tested
    // now, so a later SetKinds does not alter who is told.
    for (const std::uint64_t token : activeTokens_) {
        if ((tokenKinds_[token] & devices_[device].kinds) != 0) pending_.push_back({token, device, status});
    }
}

// Which a device's record gives: what it was set to, else the stand-in's
// own, which follow its kinds as they are now.
const GameInputGamepadInfo* Model::GamepadInfoOf(const Device& device) const {
    const GamepadInfoChoice& choice = kGamepadInfos[static_cast<std::size_t>(device.gamepadInfo)];
    // A choice may be set and still hold null, which means a device without gamepad info, whatever
    // its kinds are.
    if (choice.set) return choice.info;
    return (device.kinds & GameInputKindGamepad) != 0 ? &kFakeXboxGamepadInfo : nullptr;
}

GameInputSystemButtons Model::SupportedSystemButtons(const Device& device) const {
    if (device.supportedSystemButtons) return *device.supportedSystemButtons;
    return (device.kinds & GameInputKindGamepad) != 0 ? 0x1u : 0x0u;
}

// A device presses only the system buttons it has, and tells of them only
// while connected (what changed while it was away, when it connects again),
// to the registrations for the guide when it changed.
void Model::SetSystemButtons(std::size_t device, GameInputSystemButtons buttons) {
    Device& pressed = devices_[device];
    pressed.systemButtons = buttons & SupportedSystemButtons(pressed);
    if (std::find(connected_.begin(), connected_.end(), device) != connected_.end()) TellSystemButtons(device);
}

void Model::TellSystemButtons(std::size_t device) {
    Device& telling = devices_[device];
    const GameInputSystemButtons previous = telling.systemButtonsTold;
    telling.systemButtonsTold = telling.systemButtons;
    if (((telling.systemButtons ^ previous) & 0x1) == 0) return;
    for (const std::uint64_t token : activeSystemTokens_) pending_.push_back({token, device, telling.systemButtons, true});
}

void Model::SystemButtonsChange(std::size_t device, GameInputSystemButtons buttons) {
    for (Entry& entry : registry_) {
        if (entry.device != device) continue;
        if (entry.kind != Kind::Gamepad) return;
        entry.guideDown = (buttons & 0x1) != 0;
        // The latch keeps a short press. If press and release are both dispatched in one Poll,
        // guideDown ends false but the report still shows the button pressed; Poll clears the
        // latch afterwards.
        if (entry.guideDown) entry.guideLatched = true;
        return;
    }
}

// Gives back in a fixed order: kept readings, callbacks, dispatcher, and GameInput last, since the
// calls before it are made on that object or on things got from it. Entries and their device
// references stay.
void Model::StopInput() {
    for (Entry& entry : registry_) DropLastReading(entry);
    // Nothing to stop before the first Init or after an earlier stop, so a second call adds no
    // lines.
    if (!gameInput_) return;
    GameInputCall(*gameInput_ + ".UnregisterCallback(" + std::to_string(deviceCallbackToken_) + ")");
    // The call above is recorded in either case. Only a token that was active can have
    // notifications waiting, and these are dropped so that no later Poll delivers them.
    if (std::erase(activeTokens_, deviceCallbackToken_) != 0) {
        std::erase_if(pending_, [&](const Pending& p) { return p.token == deviceCallbackToken_; });
    }
    // The system-button callback right after, when there is one; no
    // callback then says when a guide comes up, so none stays down.
    if (systemButtonToken_ != 0) {
        GameInputCall(*gameInput_ + ".UnregisterCallback(" + std::to_string(systemButtonToken_) + ")");
        std::erase(activeSystemTokens_, systemButtonToken_);
        std::erase_if(pending_, [&](const Pending& p) { return p.token == systemButtonToken_; });
        systemButtonToken_ = 0;
        for (Entry& entry : registry_) entry.guideDown = entry.guideLatched = false;
    }
    // There is none when Init failed at CreateDispatcher or earlier.
    if (dispatcher_) {
        GameInputCall(*dispatcher_ + ".Release");
        --Held(*dispatcher_);
        dispatcher_.reset();
    }
    GameInputCall(*gameInput_ + ".Release");
    --Held(*gameInput_);
    gameInput_.reset();
}

void Model::Init(const Step& step) {
    // Decided by every "init", whether it then fails or not. Booleans are
    // records of type 0 holding exactly 1.0 (true) or 0.0 (false): [true]
    // and [true, false] extended reports, [true, true] frame reports, either
    // with a third Boolean, true for background input; anything else plain
    // ones with the default focus policy.
    const auto boolean = [&](std::size_t at, double value) {
        return step.params[at].type == 0 && step.params[at].number == value;
    };
    const std::size_t count = step.params.size();
    bool booleans = count >= 1 && count <= 3 && boolean(0, 1.0);
    for (std::size_t at = 1; booleans && at < count; ++at) booleans = boolean(at, 0.0) || boolean(at, 1.0);
    form_ = !booleans ? Form::Plain : count >= 2 && boolean(1, 1.0) ? Form::Frames : Form::Extended;
    const bool backgroundInput = booleans && count == 3 && boolean(2, 1.0);
    EndAll();
    StopInput();
    const auto fail = [&](const char* what) {
        Log(kError, std::string(what) + " (" + std::to_string(step.result) + ")");
        SendReply(false, step.asyncIdBits);
    };
    GameInputCall("GameInputInitialize({20efc1c7-5d9a-43ba-b26f-b807fa48609c})");
    if (step.failing == InitFailure::Initialize) return fail("Failed to initialize GameInput");
    gameInput_ = "gameInput" + std::to_string(++gameInputs_);
    Held(*gameInput_) = 1;
    if (backgroundInput) {
        GameInputCall(*gameInput_ + ".SetFocusPolicy(0x00000040)");
        Log(kInfo, "Background input enabled");
    }

    GameInputCall(*gameInput_ + ".CreateDispatcher");
    if (step.failing == InitFailure::CreateDispatcher) return fail("Failed to create dispatcher");
    dispatcher_ = "dispatcher" + std::to_string(++dispatchers_);
    Held(*dispatcher_) = 1;

    // Extended reports ask for every controller (0x4000e), plain ones for gamepads (0x40000).
    const GameInputKind kinds = Extended() ? 0x0004000Eu : 0x00040000u;
    GameInputCall(*gameInput_ + ".RegisterDeviceCallback(null, " + Hex32(kinds) + ", 0x00000001, 2, context, callback)");
    if (step.failing == InitFailure::RegisterDeviceCallback) return fail("Failed to register device callback");
    deviceCallbackToken_ = nextToken_++;
    activeTokens_.push_back(deviceCallbackToken_);
    tokenKinds_[deviceCallbackToken_] = kinds;
    enumerationAnnounced_.emplace();
    for (const std::size_t device : std::vector<std::size_t>(connected_)) {
        if ((kinds & devices_[device].kinds) == 0) continue;
        GameInputCall("callback(" + devices_[device].label + ", 0x00000001)");
        enumerationAnnounced_->insert(device);
        DeviceChange(device, GameInputDeviceConnected);
    }
    const std::set<std::size_t> announced = std::move(*enumerationAnnounced_);
    enumerationAnnounced_.reset();
    // What the enumeration did not announce left while nobody listened: an
    // entry of a kind it announces (a gamepad always, every kind when
    // extended) whose device object it did not name leaves, in order.
    for (auto entry = registry_.begin(); entry != registry_.end();) {
        const bool covered = Extended() || entry->kind == Kind::Gamepad;
        entry = covered && announced.count(entry->device) == 0 ? Remove(entry) : entry + 1;
    }
    // Another object announced under the id of an entry whose own object had
    // not been announced by then connects now, in the order announced; the
    // reference held for it meanwhile goes after.
    const std::vector<std::size_t> again = std::move(announcedAgain_);
    announcedAgain_.clear();
    for (const std::size_t device : again) {
        DeviceChange(device, GameInputDeviceConnected);
        GameInputCall(devices_[device].label + ".Release");
        --Held(devices_[device].label);
    }
    // Extended reports' home button: its callback next, for every device,
    // the guide alone; its failure is only logged.
    if (Extended()) {
        GameInputCall(*gameInput_ + ".RegisterSystemButtonCallback(null, 0x00000001, context, callback)");
        if (step.failing == InitFailure::RegisterSystemButtonCallback) {
            Log(kError, "Failed to register system button callback (" + std::to_string(step.result) + ")");
        } else {
            systemButtonToken_ = nextToken_++;
            activeSystemTokens_.push_back(systemButtonToken_);
        }
    }
    Log(kInfo, "Successfully initialized GameInput");
    SendReply(true, step.asyncIdBits);
}

// An index is free again once its pad has gone: with 0, 1 and 3 in use the next pad gets 2, and
// the others keep theirs.
std::int32_t Model::LowestFreeIndex() const {
    std::int32_t index = 0;
    while (std::any_of(registry_.begin(), registry_.end(), [&](const Entry& e) { return e.index == index; })) ++index;
    return index;
}

void Model::DeviceChange(std::size_t device, GameInputDeviceStatus status) {
    const Device& info = devices_[device];
    GameInputCall(info.label + ".GetDeviceInfo");
    if (info.infoResult < 0) {
        Log(kError, "Device callback: failed to obtain device info, ignoring device (" +
                        std::to_string(info.infoResult) + ")");
        return;
    }
    const auto registered = std::find_if(registry_.begin(), registry_.end(),
                                         [&](const Entry& entry) { return entry.idText == info.idText; });
    if ((status & GameInputDeviceConnected) != 0) {
        if (registered != registry_.end()) {
            if (enumerationAnnounced_ && enumerationAnnounced_->count(registered->device) == 0) {
                GameInputCall(info.label + ".AddRef");
                ++Held(info.label);
                announcedAgain_.push_back(device);
            }
            return;
        }
        // The first kind the device supports now: gamepad, racing wheel,
        // flight stick, arcade stick, then any controller bit; else it is no controller.
        Kind kind;
        if ((info.kinds & 0x00040000) != 0) {
            kind = Kind::Gamepad;
        } else if ((info.kinds & 0x00080000) != 0) {
            kind = Kind::RacingWheel;
        } else if ((info.kinds & 0x00020000) != 0) {
            kind = Kind::FlightStick;
        } else if ((info.kinds & 0x00010000) != 0) {
            kind = Kind::ArcadeStick;
        } else if ((info.kinds & 0xE) != 0) {
            kind = Kind::Controller;
        } else {
            return;
        }
        Entry entry{device, info.idText, info.name != nullptr ? info.name : "", info.usbIds, LowestFreeIndex(), false,
                    info.motors, {}, kind};
        // Motion: the sensors kind, and an accelerometer, gyrometer or
        // orientation in its sensors info (a compass alone is none).
        entry.motion = (info.kinds & 0x40) != 0 && info.sensorsInfo ? *info.sensorsInfo & 0xB : 0;
        if (kind == Kind::Gamepad) {
            const GameInputGamepadInfo* gamepad = GamepadInfoOf(info);
            entry.paddles = gamepad != nullptr && (gamepad->supportedLayout & 0x3C000000) != 0;
            entry.labels = LabelsOf(gamepad);
        }
        GameInputCall(info.label + ".AddRef");
        ++Held(info.label);
        registry_.push_back(entry);
        Log(kInfo, "Device index " + std::to_string(entry.index) + " connected: '" + entry.displayName + "' (" +
                       entry.idText + ")");
        return;
    }
    if (registered == registry_.end()) return;
    Remove(registered);
}

std::vector<Model::Entry>::iterator Model::Remove(std::vector<Entry>::iterator entry) {
    EndEffect(*entry, "preempted");
    Log(kInfo, "Device index " + std::to_string(entry->index) + " disconnected: '" + entry->displayName + "' (" +
                   entry->idText + ")");
    if (entry->reported) SendNumberEvent("gamepad-disconnected", "index", entry->index);
    DropLastReading(*entry);
    const std::string& holder = devices_[entry->device].label;
    GameInputCall(holder + ".Release");
    --Held(holder);
    return registry_.erase(entry);
}

void Model::Poll() {
    std::string gamepads;
    std::vector<Entry*> shown;  // the gamepads in the report
    // Without GameInput and its dispatcher nothing is asked of it, and the
    // page still gets its one report.
    if (InputReadable()) {
        GameInputCall(*dispatcher_ + ".Dispatch(1000)");
        std::deque<Pending> due;
        due.swap(pending_);
        for (const Pending& event : due) {
            if (event.systemButtons) {
                if (std::find(activeSystemTokens_.begin(), activeSystemTokens_.end(), event.token) ==
                    activeSystemTokens_.end()) {
                    continue;
                }
                GameInputCall("systemButtonCallback(" + devices_[event.device].label + ", " + Hex32(event.status) + ")");
                SystemButtonsChange(event.device, event.status);
                continue;
            }
            if (std::find(activeTokens_.begin(), activeTokens_.end(), event.token) == activeTokens_.end()) continue;
            GameInputCall("callback(" + devices_[event.device].label + ", " + Hex32(event.status) + ")");
            DeviceChange(event.device, event.status);
        }
        // What each kind's reading asks GetCurrentReading for.
        static constexpr GameInputKind kReadingKinds[] = {0x00040000, 0x00080000, 0x00020000, 0x00010000, 0x0000000E};
        for (Entry& entry : registry_) {
            // Plain reports read and show gamepads alone.
            if (!Extended() && entry.kind != Kind::Gamepad) continue;
            const Device& device = devices_[entry.device];
            const GameInputKind readingKind = kReadingKinds[static_cast<std::size_t>(entry.kind)];
            GameInputCall(*gameInput_ + ".GetCurrentReading(" + Hex32(readingKind) + ", " + device.label + ")");
            // The stand-in has no reading of a device that is not connected
            // (0x838A0001), nor of a kind its newest reading's device does not
            // support or no reading holds (0x838A0003).
            const bool connected = std::find(connected_.begin(), connected_.end(), entry.device) != connected_.end();
            const std::optional<std::size_t> newest = CurrentReading(device, readingKind);
            const GameInputResult readingResult =
                device.readingResult < 0 ? device.readingResult
                : !connected             ? static_cast<GameInputResult>(0x838A0001)
                : !newest                ? static_cast<GameInputResult>(0x838A0003)
                                         : 0;
            if (readingResult < 0) {
                Log(kError, "GetCurrentReading() failed for device '" + entry.displayName + "' (" +
                                std::to_string(readingResult) + ")");
                continue;
            }
            const std::size_t current = *newest;
            const std::string label = device.readings[current].label;
            std::string failedCall;
            const std::optional<std::string> controls = Controls(entry, device.readings[current], &failedCall);
            if (!controls) {
                // What was kept stays as it was.
                Log(kError, failedCall + "() not available for device '" + entry.displayName + "'");
                GameInputCall(label + ".Release");
                continue;
            }
            entry.reported = true;
            if (entry.kind == Kind::Gamepad) shown.push_back(&entry);
            gamepads.append(gamepads.empty() ? "{" : ",{").append(*controls).append(",");
            // After the pad's own reading, its sensors' of a pad that has
            // them, in extended reports alone: released when the pad's turn
            // ends, before its own, unless kept.
            std::optional<std::size_t> sensors;
            if (form_ != Form::Frames) {
                const std::string motion = Extended() && entry.motion != 0 ? MotionMember(entry, &sensors) : "";
                gamepads.append(Description(entry, std::nullopt, motion));
                if (sensors) GameInputCall(device.readings[*sensors].label + ".Release");
                GameInputCall(label + ".Release");
                continue;
            }
            bool lost = false;
            gamepads.append("\"frames\":").append(Frames(entry, current, &lost)).append(",\"framesLost\":");
            gamepads.append(lost ? "true," : "false,");
            GameInputCall(label + ".GetTimestamp");
            const std::string motion = entry.motion != 0 ? MotionMember(entry, &sensors) : "";
            gamepads.append(Description(entry, device.readings[current].timestamp, motion));
            // The current reading is kept in place of the one before, and so
            // is a gyrometer pad's sensors' reading.
            const auto keep = [&](std::optional<std::size_t>& held, std::size_t reading) {
                ++Held(device.readings[reading].label);
                const std::optional<std::size_t> replaced = held;
                held = reading;
                if (replaced) {
                    GameInputCall(device.readings[*replaced].label + ".Release");
                    --Held(device.readings[*replaced].label);
                }
            };
            keep(entry.lastReading, current);
            if (sensors && (entry.motion & 0x2) != 0) {
                keep(entry.lastMotionReading, *sensors);
            } else if (sensors) {
                GameInputCall(device.readings[*sensors].label + ".Release");
            }
        }
        if (form_ == Form::Frames) GameInputCall(*gameInput_ + ".GetCurrentTimestamp");
    }
    if (form_ == Form::Frames) {
        // 0 when there was no GameInput to ask.
        SendStringEvent("input-update", "data",
                        "{\"gamepads\":[" + gamepads + "],\"now\":" + std::to_string(InputReadable() ? now_ : 0) + "}");
    } else {
        SendStringEvent("input-update", "data", "{\"gamepads\":[" + gamepads + "]}");
    }
    // The page has seen each latched press of the gamepads it got.
    for (Entry* entry : shown) entry->guideLatched = false;
}

namespace {

// What a pad's motors can play: a low or high one for "dual-rumble", and a
// trigger one as well for "trigger-rumble".
std::string EffectsText(std::uint32_t motors) {
    // Trigger motors alone offer no effect, in line with PlayEffect, which refuses any effect on a
    // pad without a low or high motor.
    if ((motors & 0x3) == 0) return "";
    return (motors & 0xC) != 0 ? "\"dual-rumble\",\"trigger-rumble\"" : "\"dual-rumble\"";
}

}  // namespace

std::string Model::GamepadControls(const Entry& entry, const PadState& state) const {
    // The standard gamepad layout; positions 6 and 7 are the triggers. The
    // model keeps its own copies of the layouts on purpose: they check the
    // module's tables (gameinput/report_layouts.h), so must not come from them.
    static constexpr std::uint32_t kButtons[16] = {0x4, 0x8, 0x10, 0x20, 0x400, 0x800, 0, 0,
                                                   0x2, 0x1, 0x1000, 0x2000, 0x40, 0x80, 0x100, 0x200};
    const auto number = [&](int which) { return std::string(kFloats[static_cast<std::size_t>(state.floats[static_cast<std::size_t>(which)])].text); };
    // Changes the sign in the text, so the digits stay exactly as they were: "-0.5" becomes "0.5"
    // and "0.0" becomes "-0.0". Going through a number and formatting it again could alter them.
    const auto negated = [&](int which) {
        const std::string text = number(which);
        if (text == "null") return text;
        return text[0] == '-' ? text.substr(1) : "-" + text;
    };
    // Extended reports: the home button, then an Elite pad's paddles P1
    // right 1, P2 right 2, P3 left 1, P4 left 2.
    static constexpr std::uint32_t kPaddles[4] = {0x10000000, 0x20000000, 0x04000000, 0x08000000};
    // Plain reports stop after the standard 16 buttons. The others add the home button, and then
    // four paddles when the pad has them.
    const int count = !Extended() ? 16 : entry.paddles ? 21 : 17;
    std::string buttons;
    for (int position = 0; position < count; ++position) {
        bool pressed;
        std::string value;
        if (position >= 16) {
            // Position 16 comes from the callback's state in the entry, not from the reading, so
            // the frames of one report all show the same home button.
            pressed = position == 16 ? entry.guideDown || entry.guideLatched
                                     : (state.buttons & kPaddles[position - 17]) != 0;
            value = pressed ? "1.0" : "0.0";
        } else if (position == 6 || position == 7) {
            const int trigger = position - 6;
            // A trigger counts as pressed from exactly 0.5 upwards, while its value is written in
            // full: 0.4 would be shown as not pressed with the value 0.4.
            pressed = kFloats[static_cast<std::size_t>(state.floats[static_cast<std::size_t>(trigger)])].value >= 0.5f;
            value = number(trigger);
        } else {
            pressed = (state.buttons & kButtons[position]) != 0;
            value = pressed ? "1.0" : "0.0";
        }
        buttons += std::string(position ? "," : "") + "{\"pressed\":" + (pressed ? "true" : "false") +
                   ",\"value\":" + value + "}";
    }
    // Floats 0 and 1 are the triggers, so the axes start at 2. The vertical ones, 3 and 5, change
    // sign.
    return "\"axes\":[" + number(2) + "," + negated(3) + "," + number(4) + "," + negated(5) + "],\"buttons\":[" +
           buttons + "]";
}

std::string Model::Description(const Entry& entry, std::optional<std::int64_t> timestamp,
                               const std::string& motion) const {
    static const char* const kKindMembers[] = {
        R"(,"kind":"gamepad","mapping":"standard")", R"(,"kind":"racing-wheel","mapping":"")",
        R"(,"kind":"flight-stick","mapping":"")",   R"(,"kind":"arcade-stick","mapping":"")",
        R"(,"kind":"controller","mapping":"")",
    };
    std::string kindMembers = kKindMembers[static_cast<std::size_t>(entry.kind)];
    if (entry.kind == Kind::Gamepad) {
        // A gamepad's labels, one per button, between its kind and its mapping.
        std::string labels = ",\"labels\":[";
        for (std::size_t at = 0; at < (entry.paddles ? 21u : 17u); ++at) {
            labels.append(at ? "," : "").append("\"" + entry.labels[at] + "\"");
        }
        kindMembers.insert(kindMembers.find(",\"mapping\""), labels + "]");
    }
    const UsbIds& ids = kUsbIds[static_cast<std::size_t>(entry.usbIds)];
    return "\"id\":" + JsonStringText(entry.displayName) + ",\"index\":" + std::to_string(entry.index) +
           (Extended() ? kindMembers + motion + std::string(",\"productId\":") + std::to_string(ids.productId) +
                             (timestamp ? ",\"timestamp\":" + std::to_string(*timestamp) : std::string()) +
                             ",\"vendorId\":" + std::to_string(ids.vendorId)
                       : "") +
           ",\"vibrationEffects\":[" + (Extended() ? EffectsText(entry.motors) : "") + "]}";
}

namespace {

std::string ButtonText(bool pressed) {
    return pressed ? R"({"pressed":true,"value":1.0})" : R"({"pressed":false,"value":0.0})";
}

// A hat as one axis: positions 1 to 8, anything else the centre.
std::string SwitchAxis(std::int32_t position) {
    // Position 1 is the first entry of the table and 8 the last; 0 and out-of-range values never
    // reach it.
    return position >= 1 && position <= 8 ? kHatAxisTexts[position - 1] : kHatCentreText;
}

// A flight stick's hat from its four bits: up 0x10, down 0x20, left 0x40, right 0x80.
std::string HatBitsAxis(std::uint32_t buttons) {
    const bool up = (buttons & 0x10) != 0, down = (buttons & 0x20) != 0;
    const bool left = (buttons & 0x40) != 0, right = (buttons & 0x80) != 0;
    // Opposite directions make the whole hat read as centred: up, down and right together do not
    // give right.
    if ((up && down) || (left && right)) return kHatCentreText;
    // Positions run clockwise from up, so up with right is 2, up with left is 8 and up alone is 1.
    if (up) return right ? SwitchAxis(2) : left ? SwitchAxis(8) : SwitchAxis(1);
    if (down) return right ? SwitchAxis(4) : left ? SwitchAxis(6) : SwitchAxis(5);
    if (right) return SwitchAxis(3);
    if (left) return SwitchAxis(7);
    return kHatCentreText;
}

}  // namespace

// Gives the axes and buttons of one reading as text, which serves both the report and the
// comparison of frames. Without a value, *failedCall names the call to log. A plain controller has
// no such typed call and always gives a value.
std::optional<std::string> Model::Controls(const Entry& entry, const Reading& reading, std::string* failedCall) {
    const Device& device = devices_[entry.device];
    const PadState& state = reading.state;
    const auto floatText = [&](std::size_t at) {
        return std::string(kFloats[static_cast<std::size_t>(state.otherFloats[at])].text);
    };
    std::vector<std::string> axes;
    std::string buttons;
    // The order of the list is the order of the buttons in the report, so swapping two flags swaps
    // two buttons for the page.
    const auto flags = [&](std::initializer_list<std::uint32_t> order) {
        for (const std::uint32_t flag : order) {
            buttons.append(buttons.empty() ? "" : ",").append(ButtonText((state.otherButtons & flag) != 0));
        }
    };
    // The typed call, which answers when the reading holds its kind and it
    // was scripted to answer both when the reading was made and now.
    const auto typed = [&](const char* call, FakeOperation operation, GameInputKind kind) {
        // Recorded before the outcome is known, because a call that fails has been made all the
        // same.
        GameInputCall(reading.label + "." + call);
        const auto at = static_cast<std::size_t>(operation);
        if ((reading.kinds & kind) != 0 && reading.answers[at] && device.answers[at]) return true;
        *failedCall = call;
        return false;
    };
    switch (entry.kind) {
    case Kind::Gamepad:
        if (!typed("GetGamepadState", FakeOperation::GetGamepadState, 0x00040000)) return std::nullopt;
        return GamepadControls(entry, state);
    case Kind::RacingWheel:
        if (!typed("GetRacingWheelState", FakeOperation::GetRacingWheelState, 0x00080000)) return std::nullopt;
        for (std::size_t at = 0; at < 5; ++at) axes.push_back(floatText(at));
        flags({0x100, 0x200, 0x400, 0x800, 0x4, 0x8, 0x2, 0x1, 0x1000, 0x2000, 0x10, 0x20, 0x40, 0x80});
        break;
    case Kind::FlightStick:
        if (!typed("GetFlightStickState", FakeOperation::GetFlightStickState, 0x00020000)) return std::nullopt;
        for (std::size_t at = 0; at < 4; ++at) axes.push_back(floatText(at));
        // The hat follows the four analogue axes as a fifth one, and its four bits are therefore
        // missing from the button list.
        axes.push_back(HatBitsAxis(state.otherButtons));
        flags({0x4, 0x8, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x2, 0x1});
        break;
    case Kind::ArcadeStick:
        if (!typed("GetArcadeStickState", FakeOperation::GetArcadeStickState, 0x00010000)) return std::nullopt;
        // An arcade stick adds no axes, so its list is empty; its directions are the last four
        // buttons.
        flags({0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x2, 0x1, 0x4, 0x8, 0x10, 0x20});
        break;
    case Kind::Controller: {
        // Each count as the stand-in has it (none without the kind's bit),
        // each state asked for no more than there is room for: 16 axes with
        // the switches after them, 32 buttons.
        const auto has = [&](GameInputKind bit, std::uint32_t count) {
            return (reading.kinds & bit) != 0 ? std::min<std::uint32_t>(count, kFakeControllerCapacity) : 0u;
        };
        GameInputCall(reading.label + ".GetControllerAxisCount");
        const std::uint32_t axisCount = std::min<std::uint32_t>(has(0x2, state.axisCount), 16);
        // With a count of zero the state is not asked for, though the count itself always is.
        if (axisCount > 0) GameInputCall(reading.label + ".GetControllerAxisState(" + std::to_string(axisCount) + ")");
        for (std::uint32_t at = 0; at < axisCount; ++at) {
            axes.push_back(kControllerAxes[static_cast<std::size_t>(state.axes[at])].text);
        }
        // Axes take precedence over switches. With 14 axes at most 2 switches fit; with 16 not
        // even the number of switches is asked.
        if (axisCount < 16) {
            GameInputCall(reading.label + ".GetControllerSwitchCount");
            const std::uint32_t switchCount = std::min<std::uint32_t>(has(0x8, state.switchCount), 16 - axisCount);
            if (switchCount > 0) {
                GameInputCall(reading.label + ".GetControllerSwitchState(" + std::to_string(switchCount) + ")");
            }
            for (std::uint32_t at = 0; at < switchCount; ++at) axes.push_back(SwitchAxis(state.switches[at]));
        }
        GameInputCall(reading.label + ".GetControllerButtonCount");
        const std::uint32_t buttonCount = std::min<std::uint32_t>(has(0x4, state.buttonCount), 32);
        if (buttonCount > 0) GameInputCall(reading.label + ".GetControllerButtonState(" + std::to_string(buttonCount) + ")");
        for (std::uint32_t at = 0; at < buttonCount; ++at) {
            // Any byte other than 0 counts as pressed.
            buttons.append(buttons.empty() ? "" : ",").append(ButtonText(state.buttonBytes[at] != 0));
        }
        break;
    }
    }
    std::string axesText;
    for (const std::string& axis : axes) axesText.append(axesText.empty() ? "" : ",").append(axis);
    return "\"axes\":[" + axesText + "],\"buttons\":[" + buttons + "]";
}

// Effects, written from the messages' contract: a pad has at most one; it
// rumbles from its start (the request, or the first call after its delay)
// until the first call at or after start plus duration.

void Model::SetRumble(std::size_t device, const Motors& motors) {
    // Keeps the motors in the device for RumblingPads and records the call, so the two cannot
    // differ.
    devices_[device].rumble = motors;
    GameInputCall(devices_[device].label + ".SetRumbleState(" + MotorsText(motors) + ")");
}

void Model::SendEffectReply(const char* result, std::uint64_t asyncIdBits) {
    HostCall call = Message("", asyncIdBits);
    call.paramCount = 2;
    RecordedParam isOk;
    isOk.name = "isOk";
    isOk.type = 0;
    // Only a refused request is not ok. An effect cut short by another is still answered with true
    // and "preempted".
    isOk.numberBits = Bits(std::strcmp(result, "invalid-parameter") != 0 ? 1.0 : 0.0);
    RecordedParam text;
    text.name = "result";
    text.type = 2;
    text.textIsNull = false;
    text.text = result;
    call.params = {isOk, text};
    transcript_.push_back(Describe(call));
}

Model::Entry* Model::EntryWithIndex(double index) {
    for (Entry& entry : registry_) {
        // Plain reports show gamepads alone: the page has no other pad to ask for.
        if (!Extended() && entry.kind != Kind::Gamepad) continue;
        // Compared as a double without rounding, so 1.5 or a NaN finds no pad.
        if (entry.index == index) return &entry;
    }
    return nullptr;
}

// dueAt changes its meaning here, from the time to start to the time to end. It counts from now,
// so an effect that starts late still plays its full duration.
void Model::StartEffect(Entry& entry) {
    entry.effect.phase = Effect::Playing;
    entry.effect.dueAt = now_ + entry.effect.duration;
    SetRumble(entry.device, entry.effect.motors);
}

void Model::EndEffect(Entry& entry, const char* result) {
    if (entry.effect.phase == Effect::None) return;
    // A waiting effect has not touched the motors yet, so there is nothing to stop.
    if (entry.effect.phase == Effect::Playing) SetRumble(entry.device, Motors{});
    // Saved first, because the reset clears it and the reply must go to the request that began
    // this effect.
    const std::uint64_t asyncIdBits = entry.effect.asyncIdBits;
    entry.effect = Effect{};
    SendEffectReply(result, asyncIdBits);
}

void Model::EndAll() {
    for (Entry& entry : registry_) EndEffect(entry, "preempted");
}

void Model::RunDue() {
    for (Entry& entry : registry_) {
        // At most one change per call: an effect that starts here ends in a later call at the
        // earliest, however far the clock has moved. Its end is set from now, and its duration is
        // above zero.
        if (entry.effect.phase == Effect::Waiting && now_ >= entry.effect.dueAt) {
            StartEffect(entry);
        } else if (entry.effect.phase == Effect::Playing && now_ >= entry.effect.dueAt) {
            EndEffect(entry, "complete");
        }
    }
}

void Model::PlayEffect(const Step& step) {
    const std::vector<IncomingParam>& params = step.params;
    const auto invalid = [&] { SendEffectReply("invalid-parameter", step.asyncIdBits); };
    // A pad's index as a number and the effect's type as a string are required; the numbers after
    // them may be left off.
    if (params.size() < 2 || params[0].type != 1 || params[1].type != 2 || ParamText(params[1]) == nullptr) {
        return invalid();
    }
    const std::string type = ParamText(params[1]);
    if (type != "dual-rumble" && type != "trigger-rumble") return invalid();
    double numbers[6] = {};  // duration, startDelay, strong, weak, left, right; 0 when left off
    // Parameter 2 goes to numbers[0], the duration, and parameter 7 to numbers[5], the right
    // trigger. Anything after the eighth parameter is ignored.
    for (std::size_t at = 2; at < params.size() && at < 8; ++at) {
        if (params[at].type != 1 || !std::isfinite(params[at].number)) return invalid();
        numbers[at - 2] = params[at].number;
        // Only the four strengths have to lie between 0 and 1. An odd duration or delay is
        // accepted here and brought into range below.
        if (at >= 4 && (numbers[at - 2] < 0.0 || numbers[at - 2] > 1.0)) return invalid();
    }
    Entry* const entry = InputReadable() ? EntryWithIndex(params[0].number) : nullptr;
    if (entry == nullptr) return invalid();
    const bool body = (entry->motors & 0x3) != 0;
    const bool triggers = (entry->motors & 0xC) != 0;
    if (!body || (type == "trigger-rumble" && !triggers)) {
        Log(kError, "No rumble motors for " + type + " on device '" + entry->displayName + "'");
        return invalid();
    }
    // Comes after all the checks, so a refused request leaves the running effect alone. The old
    // request gets its answer before the new one starts.
    EndEffect(*entry, "preempted");
    const auto microseconds = [](double ms) {
        // Brings the time into 0 to 5000 ms and rounds up to whole microseconds: -3 gives 0, 9000
        // gives 5000000, and 0.0001 gives 1, so a tiny positive duration is not taken for none.
        return static_cast<std::int64_t>(std::ceil(std::min(std::max(ms, 0.0), 5000.0) * 1000.0));
    };
    const std::int64_t duration = microseconds(numbers[0]);
    const std::int64_t delay = microseconds(numbers[1]);
    // A duration of zero plays nothing and is answered at once, whatever its delay. It has still
    // ended the effect before it.
    if (duration == 0) return SendEffectReply("complete", step.asyncIdBits);
    const bool dual = type == "dual-rumble";
    // Trigger strengths sent with "dual-rumble" are checked above but not played. The effect is
    // waiting at first even without a delay.
    entry->effect = {Effect::Waiting, step.asyncIdBits, now_ + delay, duration,
                     Motors{static_cast<float>(numbers[2]), static_cast<float>(numbers[3]),
                            dual ? 0.0f : static_cast<float>(numbers[4]), dual ? 0.0f : static_cast<float>(numbers[5])}};
    // Without a delay the motors start within the request; otherwise RunDue starts them at the
    // first call of the host once the delay is over.
    if (delay == 0) StartEffect(*entry);
}

void Model::ResetEffects(const Step& step) {
    Entry* const entry =
        !step.params.empty() && step.params[0].type == 1 ? EntryWithIndex(step.params[0].number) : nullptr;
    if (entry == nullptr) return SendEffectReply("invalid-parameter", step.asyncIdBits);
    // Up to two replies follow: "preempted" to the request whose effect ends here, then "complete"
    // to the reset. With no effect on the pad, just the second is sent.
    EndEffect(*entry, "preempted");
    SendEffectReply("complete", step.asyncIdBits);
}
