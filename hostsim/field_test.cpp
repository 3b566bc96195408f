/*
 * Leads a tester at the console through a fixed series of short steps and writes what was seen to
 * a JSON file. Run loads the module and drives it as a page would, through the simulated host.
 * Each poll sends one message, and the records that come back pass through Take into the shared
 * maps of pads, replies and log lines. A step is opened with NewStep or DeviceStep, waits in Await
 * or a loop of its own while polls go by, and is closed with End. Finish shuts the module down and
 * writes the file, also when the start failed.
 */
#include "field_test.h"

#include "exit_status.h"
#include "field_controls.h"
#include "gameinput/controller_kind.h"
#include "gameinput/page_messages.h"
#include "gameinput/report_keys.h"
#include "live.h"
#include "live_devices.h"
#include "platform/loaded_runtime.h"
#include "platform/machine.h"
#include "record_writer.h"
#include "runtime_view.h"
#include "simulated_host.h"
#include "standin/module_library.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace {

// Also the prefix of the messages about a failed start, and the program name in the file.
constexpr char kProgram[] = "zarvel-gameinput-check";
// The file's form; a new one when its members change meaning.
constexpr int kFileForm = 1;

// Long enough to count readings over; the step runs its full length, because nothing the devices
// do ends it.
constexpr double kHandsOffSeconds = 3.0;
// The prompt from TapCheck says "five times" in words, so the two must change together.
constexpr int kTaps = 5;
// The rumble prompt tells the tester "for a second"; this is the duration sent with the effect.
constexpr double kRumbleMs = 1000.0;
// A quarter turn is about 1.57 rad; a turn this far is one.
constexpr double kTurnedRad = 0.8;

// How a step came to its end. Done means that it was measured; Finish lists a step with any other
// status under "notMeasured".
enum class Ending { Done, TimedOut, Skipped, NoConsole, DeviceLeft, Interrupted };

// These words go into the file as the step's status. Finish and Focus compare against the literal
// "done", so that word cannot change here alone.
const char* EndingText(Ending ending) {
    switch (ending) {
    case Ending::Done: return "done";
    case Ending::TimedOut: return "timed out";
    case Ending::Skipped: return "skipped";
    case Ending::NoConsole: return "no console";
    case Ending::DeviceLeft: return "device left";
    case Ending::Interrupted: return "interrupted";
    }
    return "?";
}

// Zero is a control of which no direction is believed, and reads as "either" in the file and in a
// mismatch.
const char* DirectionText(int direction) { return direction > 0 ? "+" : direction < 0 ? "-" : "either"; }

// Rounds for reading, so 0.5 becomes "0.50". The numbers a step stores as json numbers do not pass
// through here and keep their full precision.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The init parameters of frame reports, with or without background input.
std::vector<MessageParam> FrameInit(bool backgroundInput) { return InitParams(false, true, backgroundInput); }

// A boolean parameter travels in the number member, so it is turned back into true or false here.
// A string parameter without text is written as "".
nlohmann::json ParamsJson(const std::vector<MessageParam>& params) {
    nlohmann::json array = nlohmann::json::array();
    for (const MessageParam& param : params) {
        if (param.type == MessageParamType::Boolean) array.push_back(param.number != 0.0);
        else if (param.type == MessageParamType::Number) array.push_back(param.number);
        else array.push_back(param.text != nullptr ? param.text : "");
    }
    return array;
}

// The motors a pad has, how the page makes each rumble alone, and its name.
struct Motor {
    // The flag tested against the motors the device's record lists, or against those worked out
    // from its report.
    std::uint32_t bit;
    const char* name;
    const char* effect;
    // Sent in this order at the end of the "play effect" request.
    double strong, weak, left, right;
};
// Each row sets exactly one strength to 1 and the others to 0. Two motors share an effect name, so
// the strengths are what makes one motor run alone.
constexpr Motor kMotors[] = {
    {GameInputRumbleLowFrequency, "low-frequency (strong, in the left grip)", "dual-rumble", 1, 0, 0, 0},
    {GameInputRumbleHighFrequency, "high-frequency (weak, in the right grip)", "dual-rumble", 0, 1, 0, 0},
    {GameInputRumbleLeftTrigger, "left trigger", "trigger-rumble", 0, 0, 1, 0},
    {GameInputRumbleRightTrigger, "right trigger", "trigger-rumble", 0, 0, 0, 1},
};

// A pad as the latest report showed it, with its frames of that report.
struct Shown {
    // Kept from poll to poll until the pad disconnects, while the frames are cleared before each
    // poll.
    nlohmann::json pad;
    std::vector<nlohmann::json> frames;
    bool framesLost = false;
};

// One run of the field test. It holds references to the options, the console and the clock, which
// must outlive it. The observer given to the host captures this object's address, so the object
// must stay where it was built.
class FieldTest {
public:
    // A stream built on a null buffer drops what is written to it, which gives the record writer
    // somewhere to write. Members are initialised in the order they are declared, so nowhere_,
    // writer_ and host_ must keep that order: each is built on the one before.
    FieldTest(const FieldTestOptions& options, TesterConsole& console, PollClock& clock)
        : options_(options), console_(console), clock_(clock), nowhere_(nullptr), writer_(nowhere_, OutputForm::Json),
          host_(writer_) {
        host_.Observe([this](const Record& record) { Take(record); });
    }

    int Run();

private:
    // ---- The module, as a page drives it.
    void Take(const Record& record);
    // False means the run has stopped; the step in progress must then end without reading anything
    // more.
    bool Poll();
    // Time is worked out from the number of polls and the rate, so the times in the file agree
    // with the poll count.
    double NowMs() const { return PrintedTimeMs(tick_, options_.rate); }
    // Rounds up, so that a step is not shorter than asked: at 60 polls a second, 3 s is 180 polls
    // and 3.01 s is 181. The small subtraction keeps a product such as 180.00000000000003 from
    // becoming 181.
    std::size_t Polls(double seconds) const {
        return static_cast<std::size_t>(std::ceil(seconds * options_.rate - 1e-9));
    }
    bool Init(const std::vector<MessageParam>& params, nlohmann::json& step);
    // Ids start at 1 and go up by one, so each request finds its own answer in replies_.
    double NextAsyncId() { return ++lastAsyncId_; }

    // ---- Devices.
    const LiveDevices::Device* Connected(const std::string& id) const;
    std::string Called(const LiveDevices::Device& device) const;  // "pad 0 'Zarvel Pad'"
    // The pad's latest object and its frames and current state, oldest first.
    std::vector<PadState> StatesOf(int index) const;
    PadState Latest(int index) const;  // its latest object's; none shown, an empty one
    GameInputKind ReadingKind(const nlohmann::json& pad) const;
    void LearnRecords();
    nlohmann::json DevicesJson() const;

    // ---- Steps.
    // Polls until `done` says the step is over, its time is up, Enter is
    // pressed, its device leaves or the run stops. Without a console a step
    // that needs hands ends at once.
    Ending Await(double seconds, const std::string* deviceId, bool needsHands, const std::function<bool()>& done);
    // A step in the file, its prompt on the console unless it needs hands
    // and there is no console: it then ends at once, saying so once.
    nlohmann::json& NewStep(const std::string& kind, const std::string& prompt, double seconds,
                            const char* enterDoes = "skips", bool needsHands = true);
    void End(nlohmann::json& step, Ending ending);
    void Mismatch(const std::string& line);
    void SayNoConsoleOnce();
    // The devices to run a phase of steps on: those connected now, by index.
    std::vector<std::string> DevicesNow() const;

    // A step of one device: its prompt after the device's name, and its
    // index and id in the file.
    nlohmann::json& DeviceStep(const LiveDevices::Device& device, const std::string& kind, const std::string& prompt,
                               double seconds, const char* enterDoes = "skips");
    // Whether the device is still there for a step of this kind; when it is
    // not, the step is in the file as its device having left.
    bool Present(const std::string& id, const char* kind, const std::string& what);

    void WaitForADevice();
    void HandsOff();
    void Control(const std::string& id, const ControlCheck& check, const char* kind);
    void GenericButtons(const std::string& id);
    void GenericAxes(const std::string& id);
    void Taps(const std::string& id);
    void Home(const std::string& id);
    void Focus();
    nlohmann::json& FocusWindow(const std::string& id, const std::string& policy, const std::string& what);
    void Motion(const std::string& id);
    void Rumble(const std::string& id);

    int Finish(int status);

    // Held by reference, so the caller's options must live as long as the test.
    const FieldTestOptions& options_;
    TesterConsole& console_;
    PollClock& clock_;
    std::ostream nowhere_;  // the records are read as they come, not written
    RecordWriter writer_;
    SimulatedHost host_;
    // Null until Run has started the module. Poll and Init use it without a test, so neither may
    // be called before that; Finish does test it.
    IExtension* extension_ = nullptr;
    LiveDevices devices_;
    RuntimeView view_;
    // The number of polls made so far, and the clock of the whole test.
    std::size_t tick_ = 0;
    // Once set it stays set: Poll refuses at once from then on, and Present lets no further step
    // begin.
    bool interrupted_ = false;
    bool saidNoConsole_ = false;
    double lastAsyncId_ = 0.0;
    int stepNumber_ = 0;
    // By the pad's index in the reports. An entry is removed when the pad disconnects, so a later
    // pad with the same index starts fresh.
    std::map<int, Shown> shown_;
    // By async id. A double works as a key here because the ids are whole numbers that are counted
    // up and handed back unchanged.
    std::map<double, nlohmann::json> replies_;
    std::map<std::string, nlohmann::json> records_;  // each device's record, as GameInput gave it when first seen
    nlohmann::json file_ = nlohmann::json::object();
    nlohmann::json log_ = nlohmann::json::array();
    // A json array, whose elements can move when another is added. The reference NewStep returns
    // is therefore good only until the next step is put in, and a step must be filled in before
    // another begins.
    nlohmann::json steps_ = nlohmann::json::array();
    nlohmann::json mismatches_ = nlohmann::json::array();
};

// ---- The module.

void FieldTest::Take(const Record& record) {
    // Comes before the early returns below, so that the device list sees each record, whatever its
    // kind.
    devices_.Take(record);
    const std::string kind = record.value("kind", "");
    if (kind == "log") {
        // Level 2 is written as an error and any other level as information.
        log_.push_back({{"t", record["t"]}, {"level", record["level"] == 2 ? "error" : "info"}, {"text", record["text"]}});
        return;
    }
    if (kind != "message") return;
    const nlohmann::json& params = record["params"];
    const std::string id = record.value("id", "");
    // A message without an id is the answer to a request, kept under the async id it was asked
    // with.
    if (id.empty()) {
        replies_[record["asyncId"].get<double>()] = params;
        return;
    }
    if (params.size() != 1) return;
    if (id == IdOf(PageMessage::GamepadDisconnected) && params[0]["value"].is_number()) {
        shown_.erase(params[0]["value"].get<int>());
        return;
    }
    if (id != IdOf(PageMessage::InputUpdate) || !params[0]["value"].is_string()) return;
    // With exceptions turned off, text that is not JSON gives a discarded value. That is not an
    // object, so the next line drops it.
    const nlohmann::json report = nlohmann::json::parse(params[0]["value"].get<std::string>(), nullptr, false);
    if (!report.is_object() || !report[kGamepadsKey].is_array()) return;
    for (const nlohmann::json& pad : report[kGamepadsKey]) {
        if (!pad.is_object() || !pad[kIndexKey].is_number_integer()) continue;
        Shown& shown = shown_[pad[kIndexKey].get<int>()];
        shown.pad = pad;
        // A pad may come without frames. Without this its entry would keep those of an earlier
        // report.
        shown.frames.clear();
        if (pad.contains(kFramesKey) && pad[kFramesKey].is_array()) {
            for (const nlohmann::json& frame : pad[kFramesKey]) shown.frames.push_back(frame);
        }
        shown.framesLost = pad.value(kFramesLostKey, false);
    }
}

bool FieldTest::Poll() {
    // Waits for the next tick before counting it. When the clock says no, the stop is remembered,
    // so that a later step cannot start waiting again.
    if (interrupted_ || !clock_.WaitFor(tick_ + 1)) {
        interrupted_ = true;
        return false;
    }
    ++tick_;
    // A poll may bring no report for a pad. Its old frames would then be taken for new ones, and a
    // tap in them counted twice. The pad object stays, since it is still the latest state known.
    for (auto& [index, shown] : shown_) {
        shown.frames.clear();
        shown.framesLost = false;
    }
    // Set before the message is delivered, so that the records it causes carry the time of this
    // poll.
    host_.SetTime(NowMs());
    host_.DeliverPageMessage(*extension_, IdOf(PageMessage::PollGamepadState), kPostAsyncId);
    // Comes after the delivery, which is when a newly connected device first shows up.
    LearnRecords();
    return true;
}

// Sends "init" and writes the request, the answer and the log lines it caused into the given step.
// The answer is looked for straight after delivery, so a reply that has not come by then is
// recorded as null and counts as a failure.
bool FieldTest::Init(const std::vector<MessageParam>& params, nlohmann::json& step) {
    const double asyncId = NextAsyncId();
    // Remembers where the log stood, so that just the lines added during this call are copied.
    const std::size_t logged = log_.size();
    host_.DeliverPageMessage(*extension_, IdOf(PageMessage::Init), asyncId, params);
    const std::optional<bool> ok = host_.ReplyIsOk(asyncId);
    step["init"] = ParamsJson(params);
    step["isOk"] = ok ? nlohmann::json(*ok) : nlohmann::json();
    step["log"] = nlohmann::json::array();
    for (std::size_t at = logged; at < log_.size(); ++at) step["log"].push_back(log_[at]["text"]);
    return ok == true;
}

// ---- Devices.

const LiveDevices::Device* FieldTest::Connected(const std::string& id) const {
    // Null both for an id that was not seen and for a device that has left. Steps use it as the
    // test for still being there.
    const LiveDevices::Device* device = devices_.WithId(id);
    return device != nullptr && device->connected ? device : nullptr;
}

std::string FieldTest::Called(const LiveDevices::Device& device) const {
    return "pad " + std::to_string(device.index) + " '" + device.name + "'";
}

// The current state comes last, after the frames that led up to it, and callers rely on that
// order. A pad that is not shown gives an empty list.
std::vector<PadState> FieldTest::StatesOf(int index) const {
    std::vector<PadState> states;
    const auto shown = shown_.find(index);
    if (shown == shown_.end()) return states;
    for (const nlohmann::json& frame : shown->second.frames) states.push_back(StateOf(frame));
    states.push_back(StateOf(shown->second.pad));
    return states;
}

PadState FieldTest::Latest(int index) const {
    const auto shown = shown_.find(index);
    return shown != shown_.end() ? StateOf(shown->second.pad) : PadState{};
}

// Translates the report's kind into the kind of reading to ask GameInput for; an unknown kind is
// read as a gamepad.
GameInputKind FieldTest::ReadingKind(const nlohmann::json& pad) const {
    const std::string kind = pad.value(kKindKey, std::string("gamepad"));
    for (const ControllerKindInfo& info : kControllerKinds) {
        if (info.name == kind) return info.reading;
    }
    return GameInputKindGamepad;
}

void FieldTest::LearnRecords() {
    // Read when a device is first seen: once it has left, GameInput has no record of it to give.
    for (const LiveDevices::Device& device : devices_.Seen()) {
        // The first entry stands, even when it is null. GameInput's own view must therefore be
        // opened before the first call, or a device would be left without a record for the whole
        // run.
        if (!device.connected || records_.contains(device.id)) continue;
        records_[device.id] = view_.IsOpen() ? view_.DeviceRecord(device.id) : nlohmann::json();
    }
}

// Describes each device seen during the run, including those that have left, by its first report.
// A device that connected and sent no report has null there.
nlohmann::json FieldTest::DevicesJson() const {
    nlohmann::json devices = nlohmann::json::array();
    for (const LiveDevices::Device& device : devices_.Seen()) {
        nlohmann::json report;
        if (device.first.is_object()) {
            const nlohmann::json& pad = device.first;
            report = {{"kind", pad.value(kKindKey, nlohmann::json())},
                      {"mapping", pad.value(kMappingKey, nlohmann::json())},
                      {"vendorId", pad.value(kVendorIdKey, nlohmann::json())},
                      {"productId", pad.value(kProductIdKey, nlohmann::json())},
                      {"labels", pad.value(kLabelsKey, nlohmann::json())},
                      {"vibrationEffects", pad.value(kVibrationEffectsKey, nlohmann::json())},
                      {"axes", pad[kAxesKey].size()},
                      {"buttons", pad[kButtonsKey].size()},
                      {"motion", pad.contains(kMotionKey)}};
        }
        // Looked up with find, because this method is const and must not add an entry.
        const auto record = records_.find(device.id);
        devices.push_back({{"index", device.index},
                           {"name", device.name},
                           {"id", device.id},
                           {"connections", device.connections},
                           {"left", !device.connected},
                           {"reports", device.reports},
                           {"report", report},
                           {"gameInput", record != records_.end() ? record->second : nlohmann::json()}});
    }
    return devices;
}

// Gives ids and not pointers, because a device can leave while the steps of another are running.
// Devices that have sent no report are left out, since the steps are built from one. Sorting by
// index makes the order of the steps match the pad numbers in the prompts.
std::vector<std::string> FieldTest::DevicesNow() const {
    std::vector<const LiveDevices::Device*> now;
    for (const LiveDevices::Device& device : devices_.Seen()) {
        if (device.connected && device.first.is_object()) now.push_back(&device);
    }
    std::sort(now.begin(), now.end(), [](const auto* a, const auto* b) { return a->index < b->index; });
    std::vector<std::string> ids;
    for (const auto* device : now) ids.push_back(device->id);
    return ids;
}

// ---- Steps.

void FieldTest::SayNoConsoleOnce() {
    if (saidNoConsole_) return;
    // Also read by Finish: the file says there was no console once a step has asked for one in
    // vain.
    saidNoConsole_ = true;
    console_.Say("No console to read from (standard input is closed or at its end): the steps that need hands are "
                 "skipped, and the file says so.");
}

// Polls first in each round, so that the checks see fresh states. A device that left is noticed
// before the callback runs, and a step that is finished counts as done even if Enter was pressed
// in the same poll. Since a line is taken before the console is tested, a last line typed ahead of
// the end of input still counts.
Ending FieldTest::Await(double seconds, const std::string* deviceId, bool needsHands,
                        const std::function<bool()>& done) {
    if (needsHands && console_.Closed()) return Ending::NoConsole;
    // Counted from the poll at which the wait begins. At 60 polls a second a step of 3 s begun at
    // tick 100 ends at tick 280.
    const std::size_t last = tick_ + Polls(seconds);
    while (tick_ < last) {
        if (!Poll()) return Ending::Interrupted;
        if (deviceId != nullptr && Connected(*deviceId) == nullptr) return Ending::DeviceLeft;
        if (done()) return Ending::Done;
        if (console_.TakeLine()) return Ending::Skipped;
        if (needsHands && console_.Closed()) return Ending::NoConsole;
    }
    return Ending::TimedOut;
}

nlohmann::json& FieldTest::NewStep(const std::string& kind, const std::string& prompt, double seconds,
                                   const char* enterDoes, bool needsHands) {
    // Without a console the prompt is not shown, as nobody could act on it. The step is still
    // added to the file, and Await closes it as "no console".
    if (needsHands && console_.Closed()) {
        SayNoConsoleOnce();
    } else {
        char limit[64];
        // %g prints 3 as "3" and 2.5 as "2.5". Text too long for the buffer is cut short and does
        // not run over its end.
        std::snprintf(limit, sizeof limit, " (%g s; Enter %s)", seconds, enterDoes);
        // The number goes up for steps that are announced, so it can fall behind the step's place
        // in the file.
        console_.Say(std::string("[").append(std::to_string(++stepNumber_)).append("] ").append(prompt).append(limit));
    }
    steps_.push_back({{"step", kind}, {"prompt", prompt}, {"startMs", NowMs()}});
    return steps_.back();
}

// Gives the step the status that Finish counts by. An ending other than done is told to the tester
// here; after a done step, what to say is left to the caller.
void FieldTest::End(nlohmann::json& step, Ending ending) {
    step["status"] = EndingText(ending);
    step["endMs"] = NowMs();
    if (ending == Ending::NoConsole) {
        SayNoConsoleOnce();
    } else if (ending != Ending::Done) {
        console_.Say(std::string("    ") + EndingText(ending));
    }
}

// Goes into a list of its own, so a reference to the open step stays good across this call.
void FieldTest::Mismatch(const std::string& line) {
    mismatches_.push_back(line);
    console_.Say("    MISMATCH: " + line);
}

// The console and the file both get the prompt with the pad in front, as in "pad 0 'Zarvel Pad':
// press the view button, then let go".
nlohmann::json& FieldTest::DeviceStep(const LiveDevices::Device& device, const std::string& kind,
                                      const std::string& prompt, double seconds, const char* enterDoes) {
    nlohmann::json& step = NewStep(kind, Called(device) + ": " + prompt, seconds, enterDoes);
    step["index"] = device.index;
    step["id"] = device.id;
    return step;
}

bool FieldTest::Present(const std::string& id, const char* kind, const std::string& what) {
    // After a stop nothing is added to the file, so the steps that were not reached are absent
    // from it.
    if (interrupted_) return false;
    if (Connected(id) != nullptr) return true;
    // The status is set directly, since this step was not opened and has no start or end time.
    steps_.push_back({{"step", kind}, {"id", id}, {"prompt", what}, {"status", EndingText(Ending::DeviceLeft)}});
    return false;
}

// Waits three times as long as a usual step, to leave time for plugging in or pairing. No device
// is named, so only a connection, Enter, the time or a stop can end it.
void FieldTest::WaitForADevice() {
    nlohmann::json& step = NewStep("connect a controller", "No controller is connected: connect one now",
                                   3 * options_.stepSeconds, "goes on without one");
    End(step, Await(3 * options_.stepSeconds, nullptr, true, [&] { return devices_.ConnectedCount() > 0; }));
}

// Measures what each pad does while nobody touches it: how many readings GameInput has, how many
// frames and new states the reports carry, and where the axes rest. It goes ahead without a
// console, because it needs no hands.
void FieldTest::HandsOff() {
    nlohmann::json& step = NewStep("hands off", "Hands off: put every controller down and leave it still",
                                   kHandsOffSeconds, "skips", false);
    // The running totals of one pad. They are kept apart from the step, because the step is filled
    // in after the wait.
    struct Still {
        std::string id;
        int index = 0;
        GameInputKind kind = 0;
        RuntimeView::Walk walk;
        std::uint64_t frames = 0, currents = 0, lostPolls = 0, polls = 0;
        nlohmann::json timestamp;
        std::vector<double> min, max;
        PadState end;
    };
    std::vector<Still> still;
    for (const std::string& id : DevicesNow()) {
        // No poll comes between listing the devices and this line, so the device is still
        // connected.
        const LiveDevices::Device& device = *Connected(id);
        Still& pad = still.emplace_back();
        pad.id = id;
        pad.index = device.index;
        pad.kind = ReadingKind(device.last);
        pad.timestamp = device.last.value(kTimestampKey, nlohmann::json());
        view_.WalkReadings(id, pad.kind);  // where the count starts
    }
    // Taken right after the starting walks, so the time measured covers the readings that are
    // counted.
    const std::optional<std::uint64_t> startUs = view_.Now();
    // The callback only gathers and does not end the wait. Running out of time is the normal end
    // here, which is why End below is told Done for it.
    const Ending ending = Await(kHandsOffSeconds, nullptr, false, [&] {
        for (Still& pad : still) {
            const auto shown = shown_.find(pad.index);
            // A pad that is away is passed over for this poll and keeps the totals it has.
            if (Connected(pad.id) == nullptr || shown == shown_.end()) continue;
            const RuntimeView::Walk walk = view_.WalkReadings(pad.id, pad.kind);
            pad.walk.readings += walk.readings;
            pad.walk.unchanged += walk.unchanged;
            pad.walk.lost = pad.walk.lost || walk.lost;
            ++pad.polls;
            pad.frames += shown->second.frames.size();
            pad.lostPolls += shown->second.framesLost ? 1 : 0;
            const nlohmann::json timestamp = shown->second.pad.value(kTimestampKey, nlohmann::json());
            // A changed timestamp means that the current state is a new reading, and an unchanged
            // one that this poll showed the same reading again.
            if (timestamp != pad.timestamp) ++pad.currents;
            pad.timestamp = timestamp;
            for (const PadState& state : StatesOf(pad.index)) {
                // The first state seeds both ends. Starting from empty vectors would leave nothing
                // to compare with.
                if (pad.min.empty()) pad.min = pad.max = state.axes;
                for (std::size_t at = 0; at < state.axes.size() && at < pad.min.size(); ++at) {
                    pad.min[at] = std::min(pad.min[at], state.axes[at]);
                    pad.max[at] = std::max(pad.max[at], state.axes[at]);
                }
                // Overwritten by each state, so the last one seen is what counts as the rest.
                pad.end = state;
            }
        }
        return false;
    });
    const std::optional<std::uint64_t> endUs = view_.Now();
    End(step, ending == Ending::TimedOut ? Ending::Done : ending);
    step["devices"] = nlohmann::json::array();
    for (const Still& pad : still) {
        const LiveDevices::Device* device = devices_.WithId(pad.id);
        nlohmann::json gameInput = nullptr;
        std::string rate = "readings not counted";
        if (view_.IsOpen() && startUs && endUs) {
            // GameInput's clock is in microseconds: 3000 readings over 3,000,000 of them are 1000
            // a second. When no time has passed the rate is null, which avoids a division by zero.
            const double seconds = static_cast<double>(*endUs - *startUs) / 1e6;
            const nlohmann::json perSecond =
                seconds > 0 ? nlohmann::json(static_cast<double>(pad.walk.readings) / seconds) : nlohmann::json();
            gameInput = {{"readings", pad.walk.readings}, {"unchanged", pad.walk.unchanged}, {"historyLost", pad.walk.lost},
                         {"microseconds", *endUs - *startUs}, {"perSecond", perSecond}};
            rate = (perSecond.is_number() ? Number(perSecond.get<double>()) : std::string("?")) +
                   " readings a second while still, " + std::to_string(pad.walk.unchanged) + " of " +
                   std::to_string(pad.walk.readings) + " changed nothing";
        }
        step["devices"].push_back({{"index", pad.index},
                                   {"id", pad.id},
                                   {"gameInput", gameInput},
                                   {"reports", {{"polls", pad.polls}, {"frames", pad.frames},
                                                {"newCurrentReadings", pad.currents}, {"framesLostPolls", pad.lostPolls}}},
                                   {"axes", {{"end", pad.end.axes}, {"min", pad.min}, {"max", pad.max}}}});
        std::string axes;
        for (const double axis : pad.end.axes) axes.append(" ").append(Number(axis));
        // The step's numbers are in the file by now. What follows judges the rest position, which
        // makes sense only if the pads lay still for the whole time.
        if (ending != Ending::TimedOut) continue;  // skipped: no rest to speak of
        console_.Say("    " + Called(*device) + ": " + rate + (axes.empty() ? "" : "; axes rest at" + axes));
        // A generic controller's axes are believed to rest at GameInput's 0.5, 0 in a report.
        if (device->last.value(kKindKey, "") == "controller") {
            for (std::size_t at = 0; at < pad.end.axes.size(); ++at) {
                // An axis resting at 0.3 is reported and one at 0.05 passes as noise. A value
                // beyond 1 is not judged here.
                if (std::fabs(pad.end.axes[at]) > 0.1 && std::fabs(pad.end.axes[at]) <= 1.0) {
                    Mismatch(Called(*device) + ": hands off: axes[" + std::to_string(at) + "] rests at " +
                             Number(pad.end.axes[at]) + ", believed 0 (GameInput's 0.5)");
                }
            }
        }
    }
}

// Asks for one control and compares what moved with what the layout says. A control that moved is
// judged even if it was not let go in time; the step then keeps the status "timed out" beside its
// result.
void FieldTest::Control(const std::string& id, const ControlCheck& check, const char* kind) {
    if (!Present(id, kind, check.prompt)) return;
    const LiveDevices::Device* device = Connected(id);
    const int index = device->index;
    nlohmann::json& step = DeviceStep(*device, kind, check.prompt + ", then let go", options_.stepSeconds);
    step["control"] = check.name;
    step["believed"] = {{"position", PositionText(check.believed)}, {"direction", DirectionText(check.direction)}};
    if (check.endValue) step["believed"]["value"] = *check.endValue;
    // The rest is the state at this moment, so a stick that rests slightly off centre is measured
    // from where it really is.
    MoveTracker tracker(Latest(index));
    // Stays null when no move was seen in a current state.
    nlohmann::json raw;
    const GameInputKind readingKind = ReadingKind(device->last);
    const Ending ending = Await(options_.stepSeconds, &id, true, [&] {
        const std::vector<PadState> states = StatesOf(index);
        for (std::size_t at = 0; at < states.size(); ++at) {
            // What GameInput gave, at the farthest a poll saw.
            if (tracker.Take(states[at]) && at + 1 == states.size()) raw = view_.CurrentState(id, readingKind);
        }
        // Asking for a move first is needed, because an untouched pad is at rest and would end the
        // step at the first poll.
        return tracker.Moved() && tracker.AtRest(states.back());
    });
    End(step, ending);
    // Stays null in the file when nothing crossed the threshold, and the step then has no
    // "asBelieved".
    step["seen"] = nullptr;
    step["gameInput"] = raw;
    if (!tracker.Moved()) return;
    const PadPosition& main = *tracker.Main();
    step["seen"] = {{"position", PositionText(main)}, {"direction", DirectionText(tracker.Direction())},
                    {"rest", tracker.Rest(main)}, {"extreme", tracker.Extreme()}, {"alsoMoved", nlohmann::json::array()}};
    for (const PadPosition& other : tracker.Others()) step["seen"]["alsoMoved"].push_back(PositionText(other));
    // The position must match, the direction must match unless none is believed, and a believed
    // end value must be met to within 0.01. Another control moving along with it does not fail the
    // check; it is listed under "alsoMoved".
    const bool asBelieved = main == check.believed && (check.direction == 0 || check.direction == tracker.Direction()) &&
                            (!check.endValue || std::fabs(tracker.Extreme() - *check.endValue) < 0.01);
    step["asBelieved"] = asBelieved;
    const std::string seen = PositionText(main) + " " + DirectionText(tracker.Direction()) + " (to " +
                             Number(tracker.Extreme()) + ")";
    if (asBelieved) {
        console_.Say("    as believed: " + seen);
        return;
    }
    // A line reads like "believed axes[1] -, seen axes[1] + (to 1.00)", which would mean the right
    // axis going the other way.
    Mismatch(Called(*device) + ": " + check.prompt + ": believed " + PositionText(check.believed) + " " +
             DirectionText(check.direction) +
             (check.endValue ? " (to " + Number(*check.endValue) + ")" : std::string()) + ", seen " + seen);
}

// Records which buttons go down and in what order, for a pad that has no layout to compare with. A
// button pressed twice is listed twice.
void FieldTest::GenericButtons(const std::string& id) {
    if (!Present(id, "buttons", "press every button")) return;
    const LiveDevices::Device* device = Connected(id);
    const int index = device->index;
    nlohmann::json& step = DeviceStep(*device, "buttons", "press every button once, one after the other; then press "
                                                          "Enter", 3 * options_.stepSeconds, "ends it");
    // Buttons already held at the start are known as down, so they count only after being released
    // and pressed again.
    std::vector<bool> was = Latest(index).pressed;
    nlohmann::json order = nlohmann::json::array();
    const Ending ending = Await(3 * options_.stepSeconds, &id, true, [&] {
        for (const PadState& state : StatesOf(index)) {
            for (std::size_t at = 0; at < state.pressed.size() && at < was.size(); ++at) {
                if (state.pressed[at] && !was[at]) order.push_back(at);
            }
            // Moved on after each state and not after each poll, so that a short press lying
            // wholly within the frames is still seen.
            was = state.pressed;
        }
        return false;
    });
    // Enter is the proper end here, so it counts as done once a button was pressed. With nothing
    // pressed it means the tester skipped the step.
    End(step, ending == Ending::Skipped && !order.empty() ? Ending::Done : ending);
    step["pressed"] = order;
}

// Records how far each axis of a pad without a layout travels. Both ends start at the rest, so an
// axis that was not touched shows the same number three times.
void FieldTest::GenericAxes(const std::string& id) {
    if (!Present(id, "axes", "move every axis")) return;
    const LiveDevices::Device* device = Connected(id);
    const int index = device->index;
    nlohmann::json& step = DeviceStep(*device, "axes", "move every stick, slider and hat to both of its ends; then "
                                                       "press Enter", 3 * options_.stepSeconds, "ends it");
    const PadState rest = Latest(index);
    std::vector<double> min = rest.axes;
    std::vector<double> max = rest.axes;
    const Ending ending = Await(3 * options_.stepSeconds, &id, true, [&] {
        for (const PadState& state : StatesOf(index)) {
            for (std::size_t at = 0; at < state.axes.size() && at < min.size(); ++at) {
                min[at] = std::min(min[at], state.axes[at]);
                max[at] = std::max(max[at], state.axes[at]);
            }
        }
        return false;
    });
    // Compared without a threshold: a difference in one axis is enough for Enter to count as the
    // end and not as a skip.
    const bool moved = min != rest.axes || max != rest.axes;
    End(step, ending == Ending::Skipped && moved ? Ending::Done : ending);
    step["rest"] = rest.axes;
    step["min"] = min;
    step["max"] = max;
}

// Counts the taps of one button twice over, once through the frames and once through the current
// state of each poll. The difference shows what is missed without frames: if a button goes down
// and up twice between two polls, the frames give 2 taps and the polls none.
void FieldTest::Taps(const std::string& id) {
    if (!Present(id, "taps", "tap a button five times")) return;
    const LiveDevices::Device* device = Connected(id);
    const std::optional<ControlCheck> check = TapCheck(device->last);
    // A pad without a suitable button leaves no step in the file.
    if (!check) return;
    const int index = device->index;
    nlohmann::json& step = DeviceStep(*device, "taps", check->prompt, options_.stepSeconds);
    step["button"] = PositionText(check->believed);
    const std::size_t at = check->believed.at;
    // Each press and release as frames and current states give them, and as polls alone do.
    const auto pressedIn = [&](const nlohmann::json& pad) {
        const nlohmann::json& buttons = pad[kButtonsKey];
        return buttons.is_array() && at < buttons.size() && buttons[at].value(kPressedKey, false);
    };
    const auto timeOf = [](const nlohmann::json& pad) { return pad.value(kTimestampKey, std::uint64_t{0}); };
    // A button that is down already is not a new tap in either count.
    bool inFrames = shown_.count(index) != 0 && pressedIn(shown_[index].pad);
    bool byPoll = inFrames;
    int tapsInFrames = 0;
    int tapsByPolls = 0;
    int lostPolls = 0;
    // Empty until a press has been seen to begin. The release of a button held from the start thus
    // adds no length.
    std::optional<std::uint64_t> pressedAt;
    nlohmann::json presses = nlohmann::json::array();  // each press's length, microseconds
    const Ending ending = Await(options_.stepSeconds, &id, true, [&] {
        const Shown& shown = shown_[index];
        lostPolls += shown.framesLost ? 1 : 0;
        // Pointers avoid copying each frame. They stay good because no poll runs before this
        // callback returns.
        std::vector<const nlohmann::json*> states;
        for (const nlohmann::json& frame : shown.frames) states.push_back(&frame);
        states.push_back(&shown.pad);
        for (const nlohmann::json* state : states) {
            const bool down = pressedIn(*state);
            // A tap is counted when the button goes down, and its length is added when it comes
            // up. With timestamps of 1,000,000 and 1,080,000 the length is 80,000.
            if (down && !inFrames) {
                ++tapsInFrames;
                pressedAt = timeOf(*state);
            }
            if (!down && inFrames && pressedAt) presses.push_back(timeOf(*state) - *pressedAt);
            inFrames = down;
        }
        const bool down = pressedIn(shown.pad);
        tapsByPolls += down && !byPoll ? 1 : 0;
        byPoll = down;
        // Waits for the release after the fifth tap, so that the last press has its length too.
        return tapsInFrames >= kTaps && !down;
    });
    End(step, ending);
    step["tapsInFrames"] = tapsInFrames;
    step["tapsByPolls"] = tapsByPolls;
    step["pressMicroseconds"] = presses;
    step["framesLostPolls"] = lostPolls;
    if (tapsInFrames + tapsByPolls == 0) return;
    console_.Say("    " + std::to_string(tapsInFrames) + " taps in frames, " + std::to_string(tapsByPolls) +
                 " seen by polls alone");
    if (tapsInFrames < tapsByPolls) {
        Mismatch(Called(*device) + ": taps: " + std::to_string(tapsInFrames) + " in frames, fewer than the " +
                 std::to_string(tapsByPolls) + " polls alone saw; frames are believed to hold every tap");
    }
}

// Measures whether a press of the home button reaches the reports at all. The device is looked up
// whether connected or not, so that a pad without the button leaves no step, while one that has
// left is recorded as such.
void FieldTest::Home(const std::string& id) {
    const LiveDevices::Device* device = devices_.WithId(id);
    const std::optional<ControlCheck> check = HomeCheck(device->last);
    if (!check || !Present(id, "home", check->prompt)) return;
    const int index = device->index;
    nlohmann::json& step = DeviceStep(*device, "home", check->prompt, options_.stepSeconds);
    int pollsDown = 0;
    const Ending ending = Await(options_.stepSeconds, &id, true, [&] {
        // Counted in polls, so the total also tells how long the button was seen down.
        const bool down = ValueAt(Latest(index), check->believed) >= kMovedBy;
        pollsDown += down ? 1 : 0;
        // Done at the first poll that shows it up again after having been down.
        return pollsDown > 0 && !down;
    });
    End(step, ending);
    step["delivered"] = pollsDown > 0;
    step["pollsDown"] = pollsDown;
    if (pollsDown > 0) {
        console_.Say("    the system-button callback delivered it");
    } else if (ending == Ending::TimedOut) {
        console_.Say("    not seen: it was not pressed, or the system kept it (for example the Game Bar's setting)");
    }
}

// Counts how many presses arrive while another window has the focus, under one policy. The
// reference returned leads into the step list and is good until the next step is added.
nlohmann::json& FieldTest::FocusWindow(const std::string& id, const std::string& policy, const std::string& what) {
    const LiveDevices::Device* device = Connected(id);
    const int index = device->index;
    nlohmann::json& step = NewStep("focus", "Focus, " + policy + ": click another window (keep this one in sight), "
                                            "then press and release " + what + " on " + Called(*device) +
                                            " a few times; click back here and press Enter",
                                   options_.stepSeconds, "ends it");
    step["policy"] = policy;
    step["index"] = index;
    step["id"] = id;
    const PadState before = Latest(index);
    // Button 0 is right without a lookup, because TapCheck offers a button only at that position.
    bool was = !before.pressed.empty() && before.pressed[0];
    int presses = 0;
    const std::size_t firstTick = tick_;
    int pollsAtRest = 0;
    const Ending ending = Await(options_.stepSeconds, &id, true, [&] {
        for (const PadState& state : StatesOf(index)) {
            const bool down = !state.pressed.empty() && state.pressed[0];
            presses += down && !was ? 1 : 0;
            was = down;
        }
        const PadState now = Latest(index);
        // At rest means exactly 0 everywhere.
        const bool atRest = std::all_of(now.axes.begin(), now.axes.end(), [](double v) { return v == 0.0; }) &&
                            std::all_of(now.buttons.begin(), now.buttons.end(), [](double v) { return v == 0.0; });
        pollsAtRest += atRest ? 1 : 0;
        return false;
    });
    // Enter is how the tester says he is back: the window ends. Within a
    // second nobody has clicked away and back: that is a step skipped.
    const bool measured = ending == Ending::TimedOut || (ending == Ending::Skipped && tick_ - firstTick >= Polls(1.0));
    End(step, measured ? Ending::Done : ending);
    // Both proper ends have the status "done", so this keeps the difference between Enter and the
    // time running out.
    step["endedBy"] = ending == Ending::Skipped ? "enter" : ending == Ending::TimedOut ? "time" : EndingText(ending);
    step["presses"] = presses;
    step["pollsAllAtRest"] = pollsAtRest;
    step["polls"] = tick_ - firstTick;
    if (measured) console_.Say("    " + std::to_string(presses) + " presses of " + what + " seen");
    return step;
}

// Compares two windows, one under each policy. It returns after the first pad that has a suitable
// button, so the tester goes through this once.
void FieldTest::Focus() {
    // On the first device with a button to press; both policies, then the default again.
    for (const std::string& id : DevicesNow()) {
        const std::optional<ControlCheck> check = TapCheck(Connected(id)->last);
        if (!check) continue;
        const std::string what = ButtonCalled(Connected(id)->last, check->believed.at, check->name);
        const std::string name = Called(*Connected(id));
        // A copy and not a reference, because the next window adds to the step list and could move
        // this element.
        const nlohmann::json byDefault = FocusWindow(id, "GameInput's default policy", what);
        // Without a measured first window there is nothing to compare, so the policy is left
        // unchanged.
        if (byDefault["status"] != "done") return;
        // A new "init" asks for background input, and the one after the window for the default again.
        nlohmann::json init = {{"atMs", NowMs()}};
        const bool asked = Init(FrameInit(true), init);
        nlohmann::json again = {{"atMs", NowMs()}};
        if (!asked || Connected(id) == nullptr) {
            // Even when the change failed or the pad has gone, the default is asked for again
            // before leaving, so that the later phases run under it.
            Init(FrameInit(false), again);
            steps_.push_back({{"step", "focus"}, {"policy", "background input"}, {"init", init}, {"initAfter", again},
                              {"status", asked ? EndingText(Ending::DeviceLeft) : "init answered false"}});
            return;
        }
        // May be held by reference across the Init below, which adds log lines and no step.
        nlohmann::json& background = FocusWindow(id, "background input", what);
        background["init"] = init;
        again["atMs"] = NowMs();
        // Comes before the status is looked at, so that the default is back whichever way the
        // window ended.
        Init(FrameInit(false), again);
        background["initAfter"] = again;
        if (background["status"] != "done") return;
        if (byDefault["presses"] != 0) {
            Mismatch(name + ": focus: " + byDefault["presses"].dump() + " presses seen under the default policy, "
                     "believed none while another window has the focus (or they came before the click away)");
        }
        // No press at all is what speaks against background input. How many presses there were is
        // not judged.
        if (background["presses"] == 0) {
            Mismatch(name + ": focus: no press seen with background input, believed to go on without the focus");
        }
        return;
    }
}

// Checks which way the pad's rotation about y goes in a turn to the right, and how often the
// sensors give a reading. Only a pad whose latest report has motion data gets the step.
void FieldTest::Motion(const std::string& id) {
    const LiveDevices::Device* device = devices_.WithId(id);
    if (!device->last.contains(kMotionKey) || !Present(id, "motion", "turn it a quarter turn")) return;
    device = Connected(id);
    const int index = device->index;
    nlohmann::json& step = DeviceStep(*device, "motion", "lay it flat, then turn it a quarter turn to the right "
                                                         "(clockwise, seen from above) and hold it there",
                                      options_.stepSeconds);
    step["believed"] = {{"axis", "y"}, {"direction", "-"}};
    // The result is dropped: this walk only moves the starting point, so that readings from before
    // the step are not counted.
    view_.WalkReadings(id, GameInputKindSensors);
    const std::optional<std::uint64_t> startUs = view_.Now();
    RuntimeView::Walk sensors;
    // The rotation is summed over the polls, whereas the velocity is kept at its largest size,
    // with its sign.
    double rotation[3] = {0, 0, 0};
    double peak[3] = {0, 0, 0};
    bool rotationLost = false;
    const Ending ending = Await(options_.stepSeconds, &id, true, [&] {
        const RuntimeView::Walk walk = view_.WalkReadings(id, GameInputKindSensors);
        sensors.readings += walk.readings;
        sensors.unchanged += walk.unchanged;
        const nlohmann::json& motion = shown_[index].pad.value(kMotionKey, nlohmann::json());
        // A poll without motion data adds nothing, and the step goes on.
        if (!motion.is_object()) return false;
        const nlohmann::json& turned = motion.value(kRotationKey, nlohmann::json());
        const nlohmann::json& velocity = motion.value(kAngularVelocityKey, nlohmann::json());
        rotationLost = rotationLost || motion.value(kRotationLostKey, false);
        for (std::size_t axis = 0; axis < 3; ++axis) {
            if (turned.is_array() && turned[axis].is_number()) rotation[axis] += turned[axis].get<double>();
            if (velocity.is_array() && velocity[axis].is_number() &&
                std::fabs(velocity[axis].get<double>()) > std::fabs(peak[axis])) {
                peak[axis] = velocity[axis].get<double>();
            }
        }
        // The size alone counts, so a turn reported with the wrong sign ends the step too and is
        // caught below. Turns of 0.3, 0.3 and 0.25 rad add up to 0.85 and are enough.
        return std::fabs(rotation[1]) >= kTurnedRad;
    });
    const std::optional<std::uint64_t> endUs = view_.Now();
    End(step, ending);
    const double seconds = startUs && endUs ? static_cast<double>(*endUs - *startUs) / 1e6 : 0.0;
    step["sensors"] = {{"readings", sensors.readings},
                       {"unchanged", sensors.unchanged},
                       {"microseconds", startUs && endUs ? nlohmann::json(*endUs - *startUs) : nlohmann::json()},
                       {"perSecond", seconds > 0 ? nlohmann::json(static_cast<double>(sensors.readings) / seconds)
                                                 : nlohmann::json()}};
    step["rotation"] = {rotation[0], rotation[1], rotation[2]};
    step["rotationLost"] = rotationLost;
    step["peakAngularVelocity"] = {peak[0], peak[1], peak[2]};
    // When no rotation was summed, the sign of the fastest velocity still tells the direction.
    // With neither there is nothing to judge.
    const double turn = rotation[1] != 0.0 ? rotation[1] : peak[1];
    if (turn == 0.0) return;
    step["seen"] = {{"axis", "y"}, {"direction", DirectionText(turn > 0 ? 1 : -1)}};
    console_.Say("    turned " + Number(rotation[1]) + " rad about y, " +
                 (step["sensors"]["perSecond"].is_number() ? Number(step["sensors"]["perSecond"].get<double>()) : "?") +
                 " sensor readings a second");
    if (turn > 0) {
        Mismatch(Called(*device) + ": a turn to the right turned " + Number(turn) +
                 " about y, believed negative (clockwise from above)");
    }
}

// Runs each motor of the pad alone and asks the tester whether it was felt. The answer of the
// module and that of the tester are both kept, so that a request accepted but not felt can be told
// apart.
void FieldTest::Rumble(const std::string& id) {
    if (!Present(id, "rumble", "felt each motor?")) return;
    const LiveDevices::Device* device = Connected(id);
    const nlohmann::json& record = records_[id];
    std::uint32_t motors = 0;
    if (record.is_object() && record["rumbleMotors"].is_string()) {
        // The record holds the motors as hexadecimal text; base 16 takes it with or without a
        // leading 0x.
        motors = static_cast<std::uint32_t>(std::stoul(record["rumbleMotors"].get<std::string>(), nullptr, 16));
    } else {
        // Without GameInput's record, what the report says the pad can play.
        for (const nlohmann::json& effect : device->last.value(kVibrationEffectsKey, nlohmann::json::array())) {
            if (effect == "dual-rumble") motors |= GameInputRumbleLowFrequency | GameInputRumbleHighFrequency;
            if (effect == "trigger-rumble") motors |= GameInputRumbleLeftTrigger | GameInputRumbleRightTrigger;
        }
    }
    for (const Motor& motor : kMotors) {
        // Presence is tested anew for each motor, because the pad may have left during the one
        // before.
        if ((motors & motor.bit) == 0 || !Present(id, "rumble", motor.name)) continue;
        device = Connected(id);
        const int index = device->index;
        nlohmann::json& step = DeviceStep(*device, "rumble", "its " + std::string(motor.name) +
                                                                 " motor rumbles for a second: felt it? Type y or n, "
                                                                 "then Enter",
                                          options_.stepSeconds, "alone skips");
        step["motor"] = motor.name;
        if (console_.Closed()) {
            End(step, Ending::NoConsole);  // and nothing rumbles for nobody
            continue;
        }
        // The order is the order of the message's parameters: the pad's index, the effect, the
        // duration, a zero, and then the four strengths of the motor.
        const std::vector<MessageParam> request = {
            {MessageParamType::Number, 0, static_cast<double>(index), nullptr},
            {MessageParamType::String, 0, 0.0, motor.effect},
            {MessageParamType::Number, 0, kRumbleMs, nullptr},
            {MessageParamType::Number, 0, 0.0, nullptr},
            {MessageParamType::Number, 0, motor.strong, nullptr},
            {MessageParamType::Number, 0, motor.weak, nullptr},
            {MessageParamType::Number, 0, motor.left, nullptr},
            {MessageParamType::Number, 0, motor.right, nullptr},
        };
        // Kept to find the reply after the loop, since it may arrive during a later poll.
        const double played = NextAsyncId();
        host_.DeliverPageMessage(*extension_, IdOf(PageMessage::PlayEffect), played, request);
        step["request"] = ParamsJson(request);
        std::optional<std::string> answer;
        const std::size_t last = tick_ + Polls(options_.stepSeconds);
        Ending ending = Ending::TimedOut;
        // A loop of its own and not Await, because there any line ends the step as skipped, while
        // here the line is the answer.
        while (tick_ < last) {
            if (!Poll()) {
                ending = Ending::Interrupted;
                break;
            }
            if (Connected(id) == nullptr) {
                ending = Ending::DeviceLeft;
                break;
            }
            // An unknown answer is asked for again, without giving more time. An empty line skips
            // this motor.
            if ((answer = console_.TakeLine())) {
                const std::string a = *answer;
                if (a == "y" || a == "Y" || a == "yes" || a == "n" || a == "N" || a == "no" || a.empty()) {
                    ending = a.empty() ? Ending::Skipped : Ending::Done;
                    break;
                }
                console_.Say("    y or n, please (or Enter alone to skip)");
            }
            if (console_.Closed()) {
                ending = Ending::NoConsole;
                break;
            }
        }
        // Stopped at once, whether its second is up or not.
        const double reset = NextAsyncId();
        if (Connected(id) != nullptr) {
            host_.DeliverPageMessage(*extension_, IdOf(PageMessage::ResetEffects), reset,
                                     {{MessageParamType::Number, 0, static_cast<double>(index), nullptr}});
        }
        End(step, ending);
        // Reading the first character is allowed because Done is set only for an answer that is
        // not empty.
        const bool felt = ending == Ending::Done && (answer->front() == 'y' || answer->front() == 'Y');
        // Null when there was no answer, so that "not felt" is not confused with "not asked".
        step["felt"] = ending == Ending::Done ? nlohmann::json(felt) : nlohmann::json();
        if (ending == Ending::Done) console_.Say(felt ? "    felt" : "    not felt");
        step["answer"] = answer ? nlohmann::json(*answer) : nlohmann::json();
        const auto reply = replies_.find(played);
        step["reply"] = reply != replies_.end() ? reply->second : nlohmann::json();
    }
}

// ---- The whole test.

int FieldTest::Finish(int status) {
    // The module is shut down before the log is copied below, so the lines it writes while
    // stopping are in the file too.
    if (extension_ != nullptr) extension_->Shutdown();
    view_.Close();
    file_["devices"] = DevicesJson();
    file_["noDevice"] = devices_.Seen().empty();
    file_["steps"] = steps_;
    file_["mismatches"] = mismatches_;
    nlohmann::json notMeasured = nlohmann::json::array();
    for (const nlohmann::json& step : steps_) {
        if (step.contains("status") && step["status"] != "done") {
            // The prompt names the step best; a step without one goes by its kind.
            notMeasured.push_back(step.value("prompt", step.value("step", "")) + ": " + step["status"].get<std::string>());
        }
    }
    file_["notMeasured"] = notMeasured;
    file_["console"] = !saidNoConsole_;
    file_["interrupted"] = interrupted_;
    file_["log"] = log_;

    // The output name is UTF-8. A path built from plain char would be read in the system's code
    // page on Windows, so the bytes are passed as char8_t.
    const std::filesystem::path path(std::u8string(options_.output.begin(), options_.output.end()));
    std::error_code error;
    // The overload with an error code does not throw on a file system error. The absolute path is
    // only used in the messages.
    const std::u8string shown = std::filesystem::absolute(path, error).u8string();
    const std::string where(shown.begin(), shown.end());
    std::ofstream out(path, std::ios::binary);
    // Names that come from devices may hold bytes that are not UTF-8. The replace handler writes a
    // substitute character for them, where the default would throw and lose the whole file.
    out << file_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Closed before the test, because a full disk may show only when the last buffered bytes are
    // written.
    out.close();
    if (!out) {
        console_.Say("Could not write " + where + ": the field test's results are lost.");
        return kFileNotWritten;
    }
    std::size_t done = 0;
    for (const nlohmann::json& step : steps_) done += step.value("status", "") == "done" ? 1 : 0;
    console_.Say("Wrote " + where + ": " + std::to_string(steps_.size()) + (steps_.size() == 1 ? " step, " : " steps, ") +
                 std::to_string(done) + " done, " + std::to_string(mismatches_.size()) +
                 (mismatches_.size() == 1 ? " mismatch" : " mismatches") + ". Please send this file back.");
    return status;
}

// Goes from loading the module through the phases to the file. Every return passes through Finish,
// so that a failed start leaves a file as well.
int FieldTest::Run() {
    file_["fieldTest"] = kFileForm;
    file_["checkProgram"] = {{"name", kProgram}, {"version", GAMEINPUT_PROJECT_VERSION}};
    file_["machine"] = MachineRecord();
    // Set beforehand, so that the member is there as null if the run ends before a runtime is
    // found.
    file_["machine"]["runtime"] = nullptr;
    file_["rate"] = options_.rate;
    file_["stepSeconds"] = options_.stepSeconds;
    console_.Say("Field test: one short step at a time; each waits for you a few seconds, and Enter skips it.");

    const std::string module = options_.module.empty() ? ModuleBesideProgram() : options_.module;
    const std::optional<std::string> version = FileVersionOf(module);
    nlohmann::json& loaded = file_["machine"]["module"];
    loaded = {{"path", module}, {"version", version ? nlohmann::json(*version) : nlohmann::json()}, {"error", nullptr}};
    std::ostringstream why;
    const WrapperExtInitFunction entry = LoadModuleBeside(Program::LiveCheck, module, why);
    // The records made while the module starts need a time, and no poll has set one yet.
    host_.SetTime(0.0);
    extension_ = entry != nullptr ? host_.StartExtension(entry) : nullptr;
    if (extension_ == nullptr) {
        const std::string reason =
            entry == nullptr ? why.str() : std::string(kProgram) + ": WrapperExtInit returned no extension\n";
        // Takes off the last character, so a reason from either source has to end in a newline.
        loaded["error"] = reason.substr(0, reason.size() - 1);
        console_.Say(loaded["error"].get<std::string>());
        return Finish(kModuleUnavailable);
    }
    nlohmann::json start = nlohmann::json::object();
    const bool started = Init(FrameInit(false), start);
    // The runtime as the check program's line names it.
    if (const std::optional<LoadedRuntime> runtime = FindLoadedRuntime()) {
        Record record = RuntimeRecord(*runtime);
        // Keeps the readable line from the word "runtime" on. The line must contain "runtime ",
        // because substr throws when given npos.
        record["line"] = ReadableLine(record).substr(ReadableLine(record).find("runtime "));
        // Both members describe the record and not the runtime, so they are dropped after the line
        // has been made from them.
        record.erase("kind");
        record.erase("t");
        file_["machine"]["runtime"] = record;
    }
    file_["start"] = start;
    if (!started) {
        // As live mode says it: what the code means, and the runtime files that would not load.
        const std::string words = StartFailureInWords(kProgram, host_.LastErrorLine());
        file_["start"]["inWords"] = nlohmann::json::array();
        std::istringstream lines(words);
        for (std::string line; std::getline(lines, line);) {
            file_["start"]["inWords"].push_back(line);
            console_.Say(line);
        }
        return Finish(kInitFailed);
    }
    const nlohmann::json& runtime = file_["machine"]["runtime"];
    console_.Say("GameInput started; " + (runtime.is_object() ? runtime["line"].get<std::string>() : "runtime ?") + ".");
    std::string viewError;
    // Failing to open this second view of GameInput does not stop the test. The reason is stored
    // where true would be, and the steps go on with what the reports say.
    file_["gameInputRead"] = view_.Open(viewError) ? nlohmann::json(true) : nlohmann::json(viewError);
    LearnRecords();

    if (devices_.ConnectedCount() == 0) WaitForADevice();
    // Asked again, because the wait may have ended with nothing connected. The machine and the
    // runtime are still worth recording, so this counts as a completed run.
    if (devices_.ConnectedCount() == 0) {
        console_.Say("No controller: the file records the machine and the runtime.");
        return Finish(kRunCompleted);
    }
    Poll();  // every pad's first report
    for (const std::string& id : DevicesNow()) {
        const LiveDevices::Device& device = *Connected(id);
        console_.Say("Found " + Called(device) + ", " + device.last.value(kKindKey, std::string("gamepad")) + ".");
    }
    HandsOff();
    for (const std::string& id : DevicesNow()) {
        const nlohmann::json& pad = Connected(id)->last;
        // A generic controller has no layout to check against, so it gets the two open steps in
        // place of one step for each control.
        if (pad.value(kKindKey, "") == "controller") {
            GenericButtons(id);
            GenericAxes(id);
            continue;
        }
        for (const ControlCheck& check : ControlChecks(pad)) Control(id, check, "control");
    }
    // The list is made anew for each phase, so a pad that was connected in the meantime takes part
    // from the next one on.
    for (const std::string& id : DevicesNow()) Taps(id);
    for (const std::string& id : DevicesNow()) Home(id);
    for (const std::string& id : DevicesNow()) {
        for (const ControlCheck& check : PaddleChecks(Connected(id)->last)) Control(id, check, "paddle");
    }
    // Changes the input policy for a while and puts it back, so the motion and rumble steps after
    // it run under the default.
    Focus();
    for (const std::string& id : DevicesNow()) Motion(id);
    for (const std::string& id : DevicesNow()) Rumble(id);
    return Finish(kRunCompleted);
}

}  // namespace

// Builds a fresh test for each call, so no counts, steps or records carry over from one run to
// another.
int RunFieldTest(const FieldTestOptions& options, TesterConsole& console, PollClock& clock) {
    FieldTest test(options, console, clock);
    return test.Run();
}
