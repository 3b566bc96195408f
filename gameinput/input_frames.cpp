#include "input_frames.h"

#include "pad_reading.h"
#include "reading_history.h"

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
    bool lost = false;
    const bool met = WalkReadings(gameInput, entry.device.Get(), InfoOf(entry.kind).reading, *last, current,
                                  [&](IGameInputReading& reading) {
                                      InputFrame& frame = Next();
                                      if (!ReadPadValues(entry, form, reading, frame.values, &stateCall)) {
                                          return false;
                                      }
                                      if (SameValues(frame.values, Before())) {
                                          return true;  // it changes nothing a report shows
                                      }
                                      frame.timestamp = reading.GetTimestamp();
                                      lost = !Keep() || lost;
                                      return true;
                                  });
    return !met || lost;
}
