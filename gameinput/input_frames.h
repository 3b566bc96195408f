// Input frames, for frame reports: the readings GameInput's history holds
// between the one a pad's last report showed and its current one, each that
// a report would write otherwise than the one before it, with its own time.
// A page learns from them every press and release between two polls.
#pragma once

#include "device_registry.h"
#include "pad_reading.h"
#include "platform/gameinput_interface.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct InputFrame {
    PadValues values;
    std::uint64_t timestamp = 0;  // the reading's, microseconds
};

// A report shows at most this many frames of a pad: the newest.
inline constexpr std::size_t kMaxFramesPerPad = 64;

// One pad's frames of one poll, found by walking its history, in fixed room
// that the extension allocates once: a walk asks the heap for nothing.
class InputFrames {
public:
    // Walks the readings of the entry's device and kind from its lastReading
    // to `current` (reading_history.h), keeping the newest frames. None when
    // the entry holds no lastReading or holds `current`. True when frames
    // were lost: the history ran out or failed before `current`, a reading
    // held no state of the kind, or there were more frames than
    // kMaxFramesPerPad; none of these is logged, as a page that stalled is
    // no fault of the module's.
    bool Walk(IGameInput& gameInput, const DeviceEntry& entry, IGameInputReading& current);

    std::size_t Count() const { return count_; }
    const InputFrame& operator[](std::size_t at) const { return slots_[(first_ + at) % slots_.size()]; }  // 0 the oldest

private:
    // The slot after the newest frame, which a reading is read into.
    InputFrame& Next() { return slots_[(first_ + count_) % slots_.size()]; }
    // The values the next reading is compared with: the newest frame's, or
    // before any, those of the reading the last report showed.
    const PadValues& Before() const { return count_ == 0 ? shown_ : (*this)[count_ - 1].values; }
    // Keeps Next() as the newest frame; false when the oldest went for it.
    bool Keep();

    std::array<InputFrame, kMaxFramesPerPad + 1> slots_;  // the frames kept and the one being read
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    PadValues shown_;
};
