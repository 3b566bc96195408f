// A walk through GameInput's reading history, the one way frame reports go
// through a device's readings between two polls: its input frames and its
// motion sensors' turns alike.
#pragma once

#include "references.h"
#include "platform/gameinput_interface.h"

#include <cstddef>
#include <utility>

// A walk reads no more readings than this: half a second of them at 8,000 a
// second, the fastest USB polling, is 4,000. A runtime that never reaches
// the current reading must not hold the game's frame.
inline constexpr std::size_t kMaxWalkedReadings = 4096;

// Walks the device's readings of `kind` after `last` (GetNextReading, each
// result the next one's reference) until it meets `current`, and hands each
// reading between the two to visit(reading), which answers false to stop
// there. Both `last` and `current` are held by the caller, so equal pointers
// are one reading: a reading that every holder has released may come back
// from the runtime as a new object. True when it met `current`; false when
// the history ran out or failed first (nothing newer, or `last` left it),
// visit stopped it, or it read kMaxWalkedReadings readings.
template <typename Visit>
bool WalkReadings(IGameInput& gameInput, IGameInputDevice* device, GameInputKind kind, IGameInputReading& last,
                  IGameInputReading& current, Visit&& visit) {
    Reference<IGameInputReading> walked;  // where the walk is, once it has left `last`
    for (std::size_t read = 0; read < kMaxWalkedReadings; ++read) {
        Reference<IGameInputReading> next;
        IGameInputReading* const reference = walked ? walked.Get() : &last;
        if (gameInput.GetNextReading(reference, kind, device, next.Out()) < 0 || !next) {
            return false;
        }
        walked = std::move(next);  // the reading before goes, now that the next one has been got from it
        if (walked.Get() == &current) {
            return true;
        }
        if (!visit(*walked)) {
            return false;
        }
    }
    return false;
}
