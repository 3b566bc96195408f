#include "pad_reading.h"

#include "controller_encoding.h"
#include "gamepad_encoding.h"
#include "report_layouts.h"

bool ReadPadValues(const DeviceEntry& entry, IGameInputReading& reading, PadValues& values,
                   std::string_view* stateCall) {
    const auto typed = [&](const auto& layout) {
        if (ReadTypedController(reading, layout, values)) return true;
        *stateCall = layout.stateCall;
        return false;
    };
    switch (entry.kind) {
    case ControllerKind::Gamepad: {
        GameInputGamepadState state;
        if (!(reading.*kGamepadLayout.read)(&state)) {
            *stateCall = kGamepadLayout.stateCall;
            return false;
        }
        ReadGamepadValues(state, values);
        return true;
    }
    case ControllerKind::RacingWheel:
        return typed(kRacingWheelLayout);
    case ControllerKind::FlightStick:
        return typed(kFlightStickLayout);
    case ControllerKind::ArcadeStick:
        return typed(kArcadeStickLayout);
    case ControllerKind::Controller:
        break;
    }
    ReadGenericController(reading, values);  // no typed state call: it cannot fail
    return true;
}
