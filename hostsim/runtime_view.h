// What the field test reads of the GameInput runtime the module loaded that
// no report carries: a device's record (its family, supportedInput, system
// buttons, sensors, motors, gamepad info) and its readings as GameInput gives
// them. Read only, through a GameInput object of its own made by the
// runtime's own GameInputInitialize: it registers no lasting callback, sets
// no policy and drives no motor, so the module's object sees nothing of it.
#pragma once

#include "gameinput/platform/gameinput_interface.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class RuntimeView {
public:
    RuntimeView() = default;
    RuntimeView(const RuntimeView&) = delete;
    RuntimeView& operator=(const RuntimeView&) = delete;
    ~RuntimeView() { Close(); }

    // Makes the object with the entry of the runtime the module loaded;
    // false, with the reason in `error`, when there is none or it fails.
    bool Open(std::string& error);
    // Gives back every reference it holds.
    void Close();
    bool IsOpen() const { return gameInput_ != nullptr; }

    // The record of the connected device with this id (64 hexadecimal
    // digits), in JSON with its numbers beside their names; null for none.
    nlohmann::json DeviceRecord(const std::string& id);
    // The state of the device's current reading of `kind` as GameInput gives
    // it (a gamepad's buttons word and its six floats, ...); null when there
    // is none.
    nlohmann::json CurrentState(const std::string& id, GameInputKind kind);
    // GameInput's clock, microseconds; none when not open.
    std::optional<std::uint64_t> Now();

    // The device's readings of `kind` since the last walk of them (the first
    // walk only takes its place), through the history as frame reports do.
    struct Walk {
        std::uint64_t readings = 0;
        std::uint64_t unchanged = 0;  // whose state is its predecessor's, byte for byte
        bool lost = false;            // the history ran out or failed before the current reading
    };
    Walk WalkReadings(const std::string& id, GameInputKind kind);

private:
    struct Known {
        std::string id;
        IGameInputDevice* device = nullptr;
        GameInputKind walkedKind = 0;
        IGameInputReading* walkedTo = nullptr;  // where the next walk starts
    };
    // The device with this id, enumerated once and held; null when GameInput
    // does not list it as connected.
    Known* Find(const std::string& id);
    IGameInputReading* Current(const Known& known, GameInputKind kind);

    IGameInput* gameInput_ = nullptr;
    std::vector<Known> known_;
};

// A state as CurrentState gives it, from a reading of `kind`; null when the
// reading holds none.
nlohmann::json StateOf(IGameInputReading& reading, GameInputKind kind);
