// One poll: let GameInput deliver its device changes, read every registered
// controller the report form shows once, and answer the page with one report.
#include "controller_encoding.h"
#include "extension.h"
#include "gamepad_encoding.h"
#include "log.h"
#include "report_keys.h"
#include "report_layouts.h"

namespace {

constexpr std::uint64_t kDispatchBudgetMicroseconds = 1000;

// The reading of one controller's turn, released when the turn ends, whatever
// ended it.
class HeldReading {
public:
    HeldReading() = default;
    HeldReading(const HeldReading&) = delete;
    HeldReading& operator=(const HeldReading&) = delete;
    ~HeldReading() {
        if (reading_ != nullptr) {
            IGameInputReading* held = reading_;
            reading_ = nullptr;
            held->Release();
        }
    }
    IGameInputReading** Out() { return &reading_; }
    IGameInputReading* operator->() const { return reading_; }
    IGameInputReading* Get() const { return reading_; }

private:
    IGameInputReading* reading_ = nullptr;
};

}  // namespace

void WrapperExtension::ReadPad(DeviceEntry& entry, JsonValue::array_t& pads) {
    HeldReading reading;
    const GameInputResult result = gameInput->GetCurrentReading(InfoOf(entry.kind).reading, entry.device, reading.Out());
    if (result < 0) {
        Log("GetCurrentReading() failed for device '" + entry.displayName + "' (" + FormatResultCode(result) + ")",
            LogLevel::Error);
        return;
    }
    // A typed state call answers false when the reading holds no state of
    // its kind: the pad is left out, with the call's line.
    const auto unavailable = [&](std::string_view stateCall) {
        Log(std::string(stateCall) + "() not available for device '" + entry.displayName + "'", LogLevel::Error);
    };
    ControllerValues values;
    const auto typed = [&](const auto& layout) {
        if (ReadTypedController(*reading.Get(), layout, values)) return true;
        unavailable(layout.stateCall);
        return false;
    };
    switch (entry.kind) {
    case ControllerKind::Gamepad: {
        GameInputGamepadState state;
        if (!(reading.Get()->*kGamepadLayout.read)(&state)) return unavailable(kGamepadLayout.stateCall);
        entry.reported = true;
        EncodeGamepad(entry, state, reportForm, pads.emplace_back(JsonValue::value_t::object));
        entry.guide.shownByPoll = pollCount;
        return;
    }
    case ControllerKind::RacingWheel:
        if (!typed(kRacingWheelLayout)) return;
        break;
    case ControllerKind::FlightStick:
        if (!typed(kFlightStickLayout)) return;
        break;
    case ControllerKind::ArcadeStick:
        if (!typed(kArcadeStickLayout)) return;
        break;
    case ControllerKind::Controller:
        ReadGenericController(*reading.Get(), values);  // no typed state call: it cannot fail
        break;
    }
    entry.reported = true;
    EncodeController(entry, values, reportForm, pads.emplace_back(JsonValue::value_t::object));
}

void WrapperExtension::PollGamepadState() {
    // Every JSON value of the poll lives in the arena, whose memory comes
    // back in one step when the poll ends, however it ends. The document is
    // kept, never destroyed: no failure halfway leaves a tree to tear down.
    ++pollCount;
    JsonArena::Scope arena(jsonArena);
    JsonValue& document = arena.Keep<JsonValue>(JsonValue::value_t::object);
    JsonValue::array_t& gamepads =
        document.get_ref<JsonValue::object_t&>().emplace(kGamepadsKey, JsonValue::value_t::array).first->second
            .get_ref<JsonValue::array_t&>();
    // Without GameInput and its dispatcher (before an "init" got that far,
    // after Shutdown) there is nothing to read, but the page still gets its
    // one answer per poll.
    if (InputReadable()) {
        // Device callbacks run here, and inside "init" for the devices its
        // blocking enumeration finds; never between the two.
        dispatcher->Dispatch(kDispatchBudgetMicroseconds);
        const std::size_t count = devices.size();
        gamepads.reserve(count);
        for (std::size_t at = 0; at < count; ++at) {
            DeviceEntry& entry = devices[at];
            if (ReportShows(reportForm, entry.kind)) {
                ReadPad(entry, gamepads);
            }
        }
    }
    const JsonString text = WriteJsonText(document);
    SendEvent(IdOf(PageMessage::InputUpdate), {{kDataParameter, MessageValue::BorrowedString(text.c_str())}});
    ForgetShownGuidePresses();  // only once the page has them: a poll that fails halfway loses no press
}
