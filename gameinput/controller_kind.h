// The kinds of game controller the module shows, in the order a device's
// kind is decided: the first whose bits the device supports. A gamepad is the
// one kind plain reports show; the others appear only in extended ones.
#pragma once

#include "enum_table.h"
#include "platform/gameinput_interface.h"

#include <cstddef>
#include <optional>
#include <string_view>

enum class ControllerKind { Gamepad, RacingWheel, FlightStick, ArcadeStick, Controller };

struct ControllerKindInfo {
    ControllerKind kind;
    GameInputKind supported;  // any of these bits in supportedInput makes a device this kind
    GameInputKind reading;    // what its readings ask GetCurrentReading for
    std::string_view name;    // "kind" of its pad objects
    std::string_view mapping;
    // How its reading gives its state, and which call can fail there, is its
    // layout's (report_layouts.h): only the kinds with a state of their own
    // have a typed state call.
};

inline constexpr ControllerKindInfo kControllerKinds[] = {
    {ControllerKind::Gamepad, GameInputKindGamepad, GameInputKindGamepad, "gamepad", "standard"},
    {ControllerKind::RacingWheel, GameInputKindRacingWheel, GameInputKindRacingWheel, "racing-wheel", ""},
    {ControllerKind::FlightStick, GameInputKindFlightStick, GameInputKindFlightStick, "flight-stick", ""},
    {ControllerKind::ArcadeStick, GameInputKindArcadeStick, GameInputKindArcadeStick, "arcade-stick", ""},
    // Axes, buttons or switches: whatever else a game controller is.
    {ControllerKind::Controller, GameInputKindController, GameInputKindController, "controller", ""},
};

constexpr const ControllerKindInfo& InfoOf(ControllerKind kind) {
    return kControllerKinds[static_cast<std::size_t>(kind)];
}

// The device's kind from its supportedInput; none for a device that is no
// game controller (a keyboard, a mouse, sensors).
constexpr std::optional<ControllerKind> KindOfDevice(GameInputKind supportedInput) {
    for (const ControllerKindInfo& info : kControllerKinds) {
        if ((supportedInput & info.supported) != 0) return info.kind;
    }
    return std::nullopt;
}

// What extended "init"s register for: every controller. Plain ones register
// for gamepads alone, as before.
inline constexpr GameInputKind kExtendedRegistrationKinds = GameInputKindController | GameInputKindGamepad;

static_assert(IndexedByEnum(kControllerKinds, &ControllerKindInfo::kind), "the table is indexed by its enum");
static_assert(kExtendedRegistrationKinds == 0x0004000E);
