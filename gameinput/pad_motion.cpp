#include "pad_motion.h"

#include "reading_history.h"

#include <cstddef>

namespace {

// A reading is never older than the one before it; should the runtime say
// so, the time between counts as none.
double SecondsBetween(std::uint64_t from, std::uint64_t to) {
    return to > from ? static_cast<double>(to - from) / 1e6 : 0.0;
}

void Turn(std::array<double, 3>& rotation, const MotionValues& values, double seconds) {
    for (std::size_t axis = 0; axis < rotation.size(); ++axis) {
        rotation[axis] += values.angularVelocity[axis] * seconds;
    }
}

}  // namespace

void ReadPadMotion(IGameInput& gameInput, const DeviceEntry& entry, ReportForm form, PadMotion& motion) {
    if (gameInput.GetCurrentReading(GameInputKindSensors, entry.device.Get(), motion.reading.Out()) < 0 ||
        !motion.reading || !ReadMotionValues(*motion.reading, motion.values)) {
        motion.reading.Reset();
        return;
    }
    motion.read = true;
    IGameInputReading& current = *motion.reading;
    motion.timestamp = current.GetTimestamp();
    if (form != ReportForm::Frames || (entry.motionSensors & GameInputSensorsGyrometer) == 0) {
        return;
    }
    motion.rotates = true;
    IGameInputReading* const last = entry.lastMotionReading.Get();
    if (last == nullptr || last == &current) {
        return;
    }
    // A reading's angular velocity holds until the next reading: readings
    // come only when the sensors say something new, so a turn that starts
    // after a still pad's last reading turns from then, not before.
    std::uint64_t reachedAt = last->GetTimestamp();
    MotionValues held;
    bool met = ReadMotionValues(*last, held);
    if (met) {
        MotionValues walked;
        met = WalkReadings(gameInput, entry.device.Get(), GameInputKindSensors, *last, current,
                           [&](IGameInputReading& reading) {
                               if (!ReadMotionValues(reading, walked)) {
                                   return false;
                               }
                               const std::uint64_t at = reading.GetTimestamp();
                               Turn(motion.rotation, held, SecondsBetween(reachedAt, at));
                               held = walked;
                               reachedAt = at;
                               return true;
                           });
    }
    // Up to the current reading at the velocity held since the last one
    // reached; when the history ran out before it, at the current velocity
    // for the whole time since the last reading reached.
    Turn(motion.rotation, met ? held : motion.values, SecondsBetween(reachedAt, motion.timestamp));
    motion.rotationLost = !met;
}
