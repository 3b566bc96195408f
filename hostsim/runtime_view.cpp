/*
 * Queries the loaded GameInput runtime through an object of its own and turns what it answers into
 * JSON. Open has to succeed first; until then Find gives null and every query an empty answer.
 * Each query by id goes through Find, which keeps the devices it has found in known_, so that a
 * device is enumerated once and its place in a walk lasts between calls. Each entry of known_ owns
 * one reference to its device and at most one to a reading, which Close gives back. StateOf makes
 * the JSON both for a single current reading and for the comparisons of a walk.
 */
#include "runtime_view.h"

#include "gameinput/controller_kind.h"
#include "platform/loaded_runtime.h"
#include "platform/runtime_entry.h"

#include <cstdio>
#include <iterator>
#include <mutex>
#include <string_view>

namespace {

// A walk reads no more than the module's does.
constexpr std::size_t kMostWalked = 4096;

struct BitName {
    std::uint32_t bit;
    std::string_view name;
};

constexpr BitName kInputKinds[] = {
    {GameInputKindControllerAxis, "controller axis"}, {GameInputKindControllerButton, "controller button"},
    {GameInputKindControllerSwitch, "controller switch"}, {GameInputKindKeyboard, "keyboard"},
    {GameInputKindMouse, "mouse"}, {GameInputKindSensors, "sensors"},
    {GameInputKindArcadeStick, "arcade stick"}, {GameInputKindFlightStick, "flight stick"},
    {GameInputKindGamepad, "gamepad"}, {GameInputKindRacingWheel, "racing wheel"},
};
constexpr BitName kSystemButtons[] = {{GameInputSystemButtonGuide, "guide"}, {GameInputSystemButtonShare, "share"}};
constexpr BitName kMotors[] = {
    {GameInputRumbleLowFrequency, "low frequency"}, {GameInputRumbleHighFrequency, "high frequency"},
    {GameInputRumbleLeftTrigger, "left trigger"}, {GameInputRumbleRightTrigger, "right trigger"},
};
constexpr BitName kSensors[] = {
    {GameInputSensorsAccelerometer, "accelerometer"}, {GameInputSensorsGyrometer, "gyrometer"},
    {GameInputSensorsCompass, "compass"}, {GameInputSensorsOrientation, "orientation"},
};

// Looked up by value, not by position, because the families begin at -1.
struct FamilyName {
    std::int32_t family;
    std::string_view name;
};
constexpr FamilyName kFamilies[] = {
    {-1, "virtual"}, {0, "unknown"}, {1, "Xbox One"}, {2, "Xbox 360"}, {3, "HID"}, {4, "i8042"}, {5, "aggregate"},
};

// Fixed at eight digits, so 1 becomes "0x00000001"; with the prefix and the terminator that is 11
// characters of the 16.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// The names of the rows whose bits are all set, in the table's order. A bit without a row adds no
// name, which is why Record gives the hexadecimal word beside the names. A row with bit 0 would
// match any word.
template <std::size_t N>
nlohmann::json Names(std::uint32_t bits, const BitName (&table)[N]) {
    // Made as an array at once, so that no names read as [] and not as null.
    nlohmann::json names = nlohmann::json::array();
    for (const BitName& row : table) {
        if ((bits & row.bit) == row.bit) names.push_back(row.name);
    }
    return names;
}

// Two lower-case digits a byte. Find compares this text exactly, so an id asked for in upper case
// is not found.
std::string IdText(const AppLocalDeviceId& id) {
    std::string text;
    char digits[3];
    for (const std::uint8_t byte : id.value) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

nlohmann::json Floats(std::initializer_list<float> values) {
    nlohmann::json array = nlohmann::json::array();
    for (const float value : values) array.push_back(static_cast<double>(value));
    return array;
}

nlohmann::json GamepadInfoRecord(const GameInputGamepadInfo& info) {
    const GameInputGamepadInfo& i = info;
    return {
        {"layout", Hex(i.supportedLayout)},
        {"labels",
         {{"menu", i.menuButtonLabel}, {"view", i.viewButtonLabel}, {"a", i.aButtonLabel}, {"b", i.bButtonLabel},
          {"c", i.cButtonLabel}, {"x", i.xButtonLabel}, {"y", i.yButtonLabel}, {"z", i.zButtonLabel},
          {"dpadUp", i.dpadUpLabel}, {"dpadDown", i.dpadDownLabel}, {"dpadLeft", i.dpadLeftLabel},
          {"dpadRight", i.dpadRightLabel}, {"leftShoulder", i.leftShoulderButtonLabel},
          {"rightShoulder", i.rightShoulderButtonLabel}, {"leftStick", i.leftThumbstickButtonLabel},
          {"rightStick", i.rightThumbstickButtonLabel}}},
        {"extraButtons", i.extraButtonCount},
        {"extraAxes", i.extraAxisCount},
    };
}

// The entries that start as null stay so when the device has nothing to fill them: a family
// without a row in kFamilies keeps its number and a null name, and a device without sensors info
// or gamepad info keeps null there.
nlohmann::json Record(const GameInputDeviceInfo& info) {
    nlohmann::json record = {
        {"vendorId", info.vendorId},
        {"productId", info.productId},
        {"family", info.deviceFamily},
        {"familyName", nullptr},
        {"supportedInput", Hex(info.supportedInput)},
        {"supportedInputKinds", Names(info.supportedInput, kInputKinds)},
        {"systemButtons", Hex(info.supportedSystemButtons)},
        {"systemButtonNames", Names(info.supportedSystemButtons, kSystemButtons)},
        {"rumbleMotors", Hex(info.supportedRumbleMotors)},
        {"rumbleMotorNames", Names(info.supportedRumbleMotors, kMotors)},
        {"sensors", nullptr},
        {"gamepadInfo", nullptr},
    };
    for (const FamilyName& row : kFamilies) {
        if (row.family == info.deviceFamily) record["familyName"] = row.name;
    }
    if (info.sensorsInfo != nullptr) {
        const std::uint32_t bits = info.sensorsInfo->supportedSensors;
        record["sensors"] = {{"supportedSensors", Hex(bits)}, {"names", Names(bits, kSensors)}};
    }
    if (info.gamepadInfo != nullptr) record["gamepadInfo"] = GamepadInfoRecord(*info.gamepadInfo);
    return record;
}

// The devices a blocking enumeration hands out, each with a reference. A
// device that arrives meanwhile may be told on another thread.
struct Enumeration {
    std::mutex mutex;
    std::vector<IGameInputDevice*> devices;
};

// Runs inside RegisterDeviceCallback in Find, or on another thread, hence the lock. The reference
// taken here keeps the device past the callback; Find then either keeps it in known_ or releases
// it.
void OnDevice(GameInputCallbackToken /*token*/, void* context, IGameInputDevice* device, std::uint64_t /*timestamp*/,
              GameInputDeviceStatus current, GameInputDeviceStatus /*previous*/) {
    if ((current & GameInputDeviceConnected) == 0 || device == nullptr) return;
    auto& enumeration = *static_cast<Enumeration*>(context);
    device->AddRef();
    const std::lock_guard lock(enumeration.mutex);
    enumeration.devices.push_back(device);
}

}  // namespace

// A failed state call gives null rather than zeros, so that a reading without this kind of state
// is not mistaken for a pad at rest. Any kind without a case of its own is read as a generic
// controller.
nlohmann::json StateOf(IGameInputReading& reading, GameInputKind kind) {
    switch (kind) {
    case GameInputKindGamepad: {
        GameInputGamepadState s{};
        if (!reading.GetGamepadState(&s)) return nullptr;
        return {{"buttons", Hex(s.buttons)}, {"leftTrigger", s.leftTrigger}, {"rightTrigger", s.rightTrigger},
                {"leftThumbstickX", s.leftThumbstickX}, {"leftThumbstickY", s.leftThumbstickY},
                {"rightThumbstickX", s.rightThumbstickX}, {"rightThumbstickY", s.rightThumbstickY}};
    }
    case GameInputKindRacingWheel: {
        GameInputRacingWheelState s{};
        if (!reading.GetRacingWheelState(&s)) return nullptr;
        return {{"buttons", Hex(s.buttons)}, {"patternShifterGear", s.patternShifterGear}, {"wheel", s.wheel},
                {"throttle", s.throttle}, {"brake", s.brake}, {"clutch", s.clutch}, {"handbrake", s.handbrake}};
    }
    case GameInputKindFlightStick: {
        GameInputFlightStickState s{};
        if (!reading.GetFlightStickState(&s)) return nullptr;
        return {{"buttons", Hex(s.buttons)}, {"hatSwitch", s.hatSwitch}, {"roll", s.roll}, {"pitch", s.pitch},
                {"yaw", s.yaw}, {"throttle", s.throttle}};
    }
    case GameInputKindArcadeStick: {
        GameInputArcadeStickState s{};
        if (!reading.GetArcadeStickState(&s)) return nullptr;
        return {{"buttons", Hex(s.buttons)}};
    }
    case GameInputKindSensors: {
        GameInputSensorsState s{};
        if (!reading.GetSensorsState(&s)) return nullptr;
        return {{"acceleration", Floats({s.accelerationInGX, s.accelerationInGY, s.accelerationInGZ})},
                {"angularVelocity",
                 Floats({s.angularVelocityInRadPerSecX, s.angularVelocityInRadPerSecY, s.angularVelocityInRadPerSecZ})},
                {"heading", s.headingInDegreesFromMagneticNorth},
                {"headingAccuracy", s.headingAccuracy},
                {"orientation", Floats({s.orientationW, s.orientationX, s.orientationY, s.orientationZ})}};
    }
    default:
        break;
    }
    // A generic controller: what its three calls write, up to their counts;
    // a state call only for a count above 0, never with room that is not there.
    std::vector<float> axes(reading.GetControllerAxisCount());
    // Cut to the number the call says it wrote, so that values it did not fill are not shown as
    // zeros.
    if (!axes.empty()) axes.resize(reading.GetControllerAxisState(static_cast<std::uint32_t>(axes.size()), axes.data()));
    // Bytes and not std::vector<bool>, which packs its values into bits and has no bool array to
    // hand to the call. The assertion below keeps the cast to bool* to elements of the same size.
    std::vector<std::uint8_t> buttons(reading.GetControllerButtonCount());
    static_assert(sizeof(bool) == sizeof(std::uint8_t));
    if (!buttons.empty()) {
        buttons.resize(reading.GetControllerButtonState(static_cast<std::uint32_t>(buttons.size()),
                                                        reinterpret_cast<bool*>(buttons.data())));
    }
    std::vector<GameInputSwitchPosition> switches(reading.GetControllerSwitchCount());
    if (!switches.empty()) {
        switches.resize(reading.GetControllerSwitchState(static_cast<std::uint32_t>(switches.size()), switches.data()));
    }
    nlohmann::json state = {{"axes", nlohmann::json::array()}, {"buttons", buttons}, {"switches", switches}};
    for (const float axis : axes) state["axes"].push_back(static_cast<double>(axis));
    return state;
}

// Sets gameInput_ anew, so a view that is open has to be closed before it is opened again, or the
// first object's reference is lost.
bool RuntimeView::Open(std::string& error) {
    const std::optional<LoadedRuntime> runtime = FindLoadedRuntime();
    if (!runtime) {
        error = "no GameInput runtime is loaded";
        return false;
    }
    const GameInputInitializeFunction entry = LoadedRuntimeEntry(*runtime);
    if (entry == nullptr) {
        error = runtime->path + " has no GameInputInitialize";
        return false;
    }
    const GameInputResult result = entry(&kIGameInputId, reinterpret_cast<void**>(&gameInput_));
    if (result < 0) {
        // Null again after a failure, so that IsOpen says no and Close has nothing to release.
        gameInput_ = nullptr;
        error = "GameInputInitialize answered " + std::to_string(result);
        return false;
    }
    return true;
}

// Releases the readings, then their devices, then the object they came from. It leaves known_
// empty and gameInput_ null, so a second call, such as the destructor's after an explicit Close,
// does nothing.
void RuntimeView::Close() {
    for (Known& known : known_) {
        if (known.walkedTo != nullptr) known.walkedTo->Release();
        known.device->Release();
    }
    known_.clear();
    if (gameInput_ != nullptr) gameInput_->Release();
    gameInput_ = nullptr;
}

// A device found once is returned from known_ without asking again whether it is connected. The
// pointer goes into a vector: a later call that adds a device may move the entries, so it must not
// be kept across another Find.
RuntimeView::Known* RuntimeView::Find(const std::string& id) {
    if (gameInput_ == nullptr) return nullptr;
    for (Known& known : known_) {
        if (known.id == id) return &known;
    }
    Enumeration enumeration;
    GameInputCallbackToken token = 0;
    const GameInputResult result =
        gameInput_->RegisterDeviceCallback(nullptr, kExtendedRegistrationKinds, GameInputDeviceConnected,
                                           GameInputBlockingEnumeration, &enumeration, OnDevice, &token);
    // The callback writes to `enumeration`, a local of this call, so the registration must not
    // outlive it.
    if (result >= 0) gameInput_->UnregisterCallback(token);
    const std::lock_guard lock(enumeration.mutex);
    Known* found = nullptr;
    for (IGameInputDevice* device : enumeration.devices) {
        const GameInputDeviceInfo* info = nullptr;
        // Each listed device carries the reference OnDevice took. The match passes it on to known_
        // and skips the Release below; once one is found, the rest are released without being
        // asked for their info.
        if (found == nullptr && device->GetDeviceInfo(&info) >= 0 && info != nullptr && IdText(info->deviceId) == id) {
            found = &known_.emplace_back(Known{id, device});
            continue;
        }
        device->Release();
    }
    return found;
}

nlohmann::json RuntimeView::DeviceRecord(const std::string& id) {
    Known* known = Find(id);
    const GameInputDeviceInfo* info = nullptr;
    if (known == nullptr || known->device->GetDeviceInfo(&info) < 0 || info == nullptr) return nullptr;
    return Record(*info);
}

// The caller owns the reference it gets: CurrentState releases it, WalkReadings keeps it as its
// next start. It needs an open view, which a Known from Find implies.
IGameInputReading* RuntimeView::Current(const Known& known, GameInputKind kind) {
    IGameInputReading* reading = nullptr;
    if (gameInput_->GetCurrentReading(kind, known.device, &reading) < 0) return nullptr;
    return reading;
}

nlohmann::json RuntimeView::CurrentState(const std::string& id, GameInputKind kind) {
    Known* known = Find(id);
    IGameInputReading* reading = known != nullptr ? Current(*known, kind) : nullptr;
    if (reading == nullptr) return nullptr;
    nlohmann::json state = StateOf(*reading, kind);
    reading->Release();
    return state;
}

std::optional<std::uint64_t> RuntimeView::Now() {
    if (gameInput_ == nullptr) return std::nullopt;
    return gameInput_->GetCurrentTimestamp();
}

// Steps from the reading kept by the last walk to the current one. If three readings came since
// and the second has the first's state, the walk gives readings 3 and unchanged 1. A device has
// one place for all kinds, so a walk of another kind gives up the old place and starts anew.
RuntimeView::Walk RuntimeView::WalkReadings(const std::string& id, GameInputKind kind) {
    Walk walk;
    Known* known = Find(id);
    IGameInputReading* current = known != nullptr ? Current(*known, kind) : nullptr;
    if (current == nullptr) return walk;
    // Takes over the reference walkedTo held when the kind is the same; otherwise the next line
    // releases it, before walkedTo is overwritten.
    IGameInputReading* at = known->walkedKind == kind ? known->walkedTo : nullptr;
    if (at == nullptr && known->walkedTo != nullptr) known->walkedTo->Release();
    known->walkedTo = current;  // the next walk's start, with the reference GetCurrentReading gave
    known->walkedKind = kind;
    if (at == nullptr) return walk;  // the first walk only takes its place
    // The start was counted by the walk before; its state serves as the predecessor of the first
    // new reading.
    nlohmann::json before = StateOf(*at, kind);
    // The end is recognised by pointer. With nothing new, `at` is `current` from the start and the
    // counts stay 0; readings that arrive during the walk are left for the next one.
    while (at != current && walk.readings < kMostWalked) {
        IGameInputReading* next = nullptr;
        if (gameInput_->GetNextReading(at, kind, known->device, &next) < 0 || next == nullptr) {
            walk.lost = true;
            break;
        }
        at->Release();
        at = next;
        ++walk.readings;
        nlohmann::json state = StateOf(*at, kind);
        // Two readings that both hold no state compare equal too, as null and null.
        if (state == before) ++walk.unchanged;
        before = std::move(state);
    }
    // Reaching the current reading on exactly the 4096th step is a whole walk; stopping there
    // short of it is not.
    if (at != current && walk.readings == kMostWalked) walk.lost = true;
    // Gives back the walk's own reference to where it stopped. If that is the current reading,
    // walkedTo still holds another.
    at->Release();
    return walk;
}
