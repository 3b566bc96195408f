/*
 * Asks VisitLayout for the layout of the pad's kind and reads one reading's values through it,
 * with a compile-time branch per sort of layout.
 */
#include "pad_reading.h"

#include "controller_encoding.h"
#include "gamepad_encoding.h"
#include "report_layouts.h"

#include <type_traits>

bool ReadPadValues(const DeviceEntry& entry, ReportForm form, IGameInputReading& reading, PadValues& values,
                   std::string_view* stateCall) {
    return VisitLayout(entry.kind, [&](const auto& layout) {
        using Layout = std::decay_t<decltype(layout)>;
        if constexpr (std::is_same_v<Layout, NumberedLayout>) {
            ReadGenericController(reading, values);  // no typed state call: it cannot fail
            return true;
        } else {
            bool read = false;
            // A gamepad has a branch of its own because its values also depend on the entry and
            // the form.
            if constexpr (std::is_same_v<Layout, TypedLayout<GamepadState>>) {
                GameInputGamepadState state;
                read = (reading.*layout.read)(&state);
                if (read) ReadGamepadValues(entry, form, state, values);
            } else {
                read = ReadTypedController(reading, layout, values);
            }
            // Written on failure only, so the caller's text is untouched after a success.
            if (!read) *stateCall = layout.stateCall;
            return read;
        }
    });
}
