#include "input_frames.h"

#include "pad_reading.h"
#include "references.h"

#include <string_view>

bool InputFrames::Keep() {
    if (count_ < kMaxFramesPerPad) {
        ++count_;
        return true;
    }
    first_ = (first_ + 1) % slots_.size();
    return false;
}

bool InputFrames::Walk(IGameInput& gameInput, const DeviceEntry& entry, IGameInputReading& current) {
    first_ = count_ = 0;
    IGameInputReading* const last = entry.lastReading.Get();
    // Both readings are held here (the entry holds one, the poll the other),
    // so equal pointers are one reading: a reading that every holder has
    // released may come back from the runtime as a new object.
    if (last == nullptr || last == &current) {
        return false;
    }
    std::string_view stateCall;  // not logged: see Walk
    // Read as the current state is: a gamepad's home button is the entry's,
    // not the reading's, so every frame shows the guide state the poll shows
    // and a guide press alone makes no frame.
    constexpr ReportForm form = ReportForm::Frames;
    // The state the last report showed, read again from its reading: nothing
    // else is carried from one poll to the next.
    if (!ReadPadValues(entry, form, *last, shown_, &stateCall)) {
        return true;
    }
    const GameInputKind kind = InfoOf(entry.kind).reading;
    bool lost = false;
    Reference<IGameInputReading> walked;  // where the walk is, once it has left `last`
    for (std::size_t read = 0; read < kMaxWalkedReadings; ++read) {
        Reference<IGameInputReading> next;
        IGameInputReading* const reference = walked ? walked.Get() : last;
        if (gameInput.GetNextReading(reference, kind, entry.device.Get(), next.Out()) < 0 || !next) {
            return true;  // nothing newer, or the reference left the history
        }
        walked = std::move(next);  // the reading before goes, now that the next one has been got from it
        if (walked.Get() == &current) {
            return lost;
        }
        InputFrame& frame = Next();
        if (!ReadPadValues(entry, form, *walked, frame.values, &stateCall)) {
            return true;
        }
        if (SameValues(frame.values, Before())) {
            continue;  // it changes nothing a report shows
        }
        frame.timestamp = walked->GetTimestamp();
        lost = !Keep() || lost;
    }
    return true;
}
