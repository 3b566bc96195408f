// The motion of a pad whose device has motion sensors, for extended and
// frame reports: its sensors' current reading (GameInputKindSensors, which
// works whether or not the runtime also puts sensor state into the pad's
// own readings), and in frame reports every turn since the last report,
// summed from GameInput's reading history. Plain reports never read it.
#pragma once

#include "device_registry.h"
#include "pad_reading.h"
#include "references.h"
#include "report_form.h"
#include "platform/gameinput_interface.h"

#include <array>
#include <cstdint>

// The sensors a report shows; a compass alone is no motion.
inline constexpr std::uint32_t kMotionSensors =
    GameInputSensorsAccelerometer | GameInputSensorsGyrometer | GameInputSensorsOrientation;

// Which of them the device has, from its record at connection: it supports
// the sensors kind and its sensors info lists them. 0 for no motion.
constexpr std::uint32_t MotionSensorsOf(GameInputKind supportedInput, const GameInputSensorsInfo* info) {
    if ((supportedInput & GameInputKindSensors) == 0 || info == nullptr) return 0;
    return info->supportedSensors & kMotionSensors;
}

// One poll's motion of a pad, as its "motion" member shows it.
struct PadMotion {
    bool read = false;  // false: "motion" is null this poll (no sensors' reading, or no state in it)
    MotionValues values;
    std::uint64_t timestamp = 0;  // the sensors' reading's, microseconds
    // In frame reports, of a pad with a gyrometer: the radians turned about
    // each axis since the reading the last report showed, and whether the
    // history failed to give every reading in between.
    bool rotates = false;
    std::array<double, 3> rotation{};
    bool rotationLost = false;
    // The sensors' reading, which becomes the entry's lastMotionReading once
    // the pad's object is written (frame reports, with a gyrometer), or is
    // released when the pad's turn ends.
    Reference<IGameInputReading> reading;
};

// The entry's motion now. Nothing is logged: the pad itself was read, and a
// sensor reading that cannot be had only makes this poll's "motion" null
// (the entry's lastMotionReading then stays as it was). In frame reports
// the rotation is summed from the entry's lastMotionReading up to the
// current one: each reading's angular velocity times the time until the
// next reading (a reading's state holds until the next one comes); when the
// history runs out or fails first, the time from the last reading reached
// is counted at the current angular velocity, and rotationLost is set. [0,0,0] when the
// entry holds no lastMotionReading, or holds the current one.
void ReadPadMotion(IGameInput& gameInput, const DeviceEntry& entry, ReportForm form, PadMotion& motion);
