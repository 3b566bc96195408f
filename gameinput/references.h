// Holding and dropping references to GameInput objects: a member is set to
// null before its reference is released, so that it never names an object
// that may be gone; a reading held for one step is released when the step
// ends, whatever ended it.
#pragma once

#include "platform/gameinput_interface.h"

// Drops the reference a member holds, if any.
template <typename Interface>
void ReleaseMember(Interface*& member) {
    Interface* held = member;
    member = nullptr;
    if (held != nullptr) held->Release();
}

class HeldReading {
public:
    HeldReading() = default;
    HeldReading(const HeldReading&) = delete;
    HeldReading& operator=(const HeldReading&) = delete;
    ~HeldReading() { ReleaseMember(reading_); }

    IGameInputReading** Out() { return &reading_; }
    IGameInputReading* Get() const { return reading_; }
    IGameInputReading& operator*() const { return *reading_; }
    IGameInputReading* operator->() const { return reading_; }
    // The reference, now the caller's.
    IGameInputReading* Release() {
        IGameInputReading* held = reading_;
        reading_ = nullptr;
        return held;
    }
    // Holds `reading`, whose reference comes with it, after releasing the one held.
    void Reset(IGameInputReading* reading) {
        ReleaseMember(reading_);
        reading_ = reading;
    }

private:
    IGameInputReading* reading_ = nullptr;
};
