// The home button: GameInput gives the guide button only through a
// system-button callback of its own, never in a reading. Extended "init"s
// register it beside the device callback; each gamepad entry keeps what it
// last said.
#pragma once

#include "platform/gameinput_interface.h"

#include <cstdint>

// A gamepad's guide button as its system-button callbacks told it.
struct GuideButton {
    bool down = false;     // as the last callback said
    bool latched = false;  // went down since the last report that showed it
    std::uint64_t shownByPoll = 0;  // the last poll whose report holds this pad

    // A press that began and ended between two polls still shows once.
    bool Pressed() const { return down || latched; }
};

// Registered as GameInput's system-button callback; the context is the extension.
void OnSystemButtonCallback(GameInputCallbackToken callbackToken, void* context, IGameInputDevice* device,
                            std::uint64_t timestamp, GameInputSystemButtons currentButtons,
                            GameInputSystemButtons previousButtons);
