// One poll: let GameInput deliver its device changes, read every registered
// controller the report form shows once, and answer the page with one report.
#include "extension.h"
#include "log.h"
#include "pad_motion.h"
#include "pad_reading.h"
#include "report_keys.h"

namespace {

constexpr std::uint64_t kDispatchBudgetMicroseconds = 1000;

}  // namespace

void WrapperExtension::ReadPad(DeviceEntry& entry, JsonValue::array_t& pads) {
    Reference<IGameInputReading> reading;  // released when the turn ends, whatever ended it
    const GameInputResult result =
        gameInput->GetCurrentReading(InfoOf(entry.kind).reading, entry.device.Get(), reading.Out());
    if (result < 0) {
        Log("GetCurrentReading() failed for device '" + entry.displayName + "' (" + FormatResultCode(result) + ")",
            LogLevel::Error);
        return;
    }
    // A typed state call answers false when the reading holds no state of
    // its kind: the pad is left out, with the call's line.
    PadValues values;
    std::string_view stateCall;
    if (!ReadPadValues(entry, reportForm, *reading, values, &stateCall)) {
        Log(std::string(stateCall) + "() not available for device '" + entry.displayName + "'", LogLevel::Error);
        return;
    }
    entry.reported = true;
    JsonValue& pad = pads.emplace_back(JsonValue::value_t::object);
    // After the pad's own reading, unchanged: its sensors', of a pad that has
    // them, in extended reports alone.
    PadMotion motion;  // its sensors' reading released when the turn ends, unless kept
    const bool moves = IsExtended(reportForm) && entry.motionSensors != 0;
    if (reportForm != ReportForm::Frames) {
        if (moves) ReadPadMotion(*gameInput, entry, reportForm, motion);
        EncodePad(entry, values, reportForm, nullptr, moves ? &motion : nullptr, pad);
    } else {
        const bool lost = inputFrames->Walk(*gameInput, entry, *reading);
        const PadFrames frames{*inputFrames, lost, reading->GetTimestamp()};
        if (moves) ReadPadMotion(*gameInput, entry, reportForm, motion);
        EncodePad(entry, values, reportForm, &frames, moves ? &motion : nullptr, pad);
        entry.lastReading = std::move(reading);  // where the next poll's walk starts
        if (motion.rotates) entry.lastMotionReading = std::move(motion.reading);  // and the next sum of turns
    }
    entry.guide.shownByPoll = pollCount;  // its object shows the guide press latched, if any
}

void WrapperExtension::PollGamepadState() {
    // Every JSON value of the poll lives in the arena, whose memory comes
    // back in one step when the poll ends, however it ends. The document is
    // kept, never destroyed: no failure halfway leaves a tree to tear down.
    ++pollCount;
    JsonArena::Scope arena(jsonArena);
    JsonValue& document = arena.Keep<JsonValue>(JsonValue::value_t::object);
    JsonValue::object_t& members = document.get_ref<JsonValue::object_t&>();
    JsonValue::array_t& gamepads =
        members.emplace(kGamepadsKey, JsonValue::value_t::array).first->second.get_ref<JsonValue::array_t&>();
    // Without GameInput and its dispatcher (before an "init" got that far,
    // after Shutdown) there is nothing to read, but the page still gets its
    // one answer per poll.
    std::uint64_t now = 0;
    if (InputReadable()) {
        if (reportForm == ReportForm::Frames && inputFrames == nullptr) {
            inputFrames = std::make_unique<InputFrames>();  // once: every later walk uses its room
        }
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
        if (reportForm == ReportForm::Frames) {
            now = gameInput->GetCurrentTimestamp();  // after the pads: no reading is newer than it
        }
    }
    if (reportForm == ReportForm::Frames) {
        // Every frame report has it; 0 when there was no GameInput to ask, and so no pad.
        members.emplace_hint(members.end(), kNowKey, now);
    }
    const JsonString text = WriteJsonText(document);
    SendEvent(IdOf(PageMessage::InputUpdate), {{kDataParameter, MessageValue::BorrowedString(text.c_str())}});
    ForgetShownGuidePresses();  // only once the page has them: a poll that fails halfway loses no press
}
