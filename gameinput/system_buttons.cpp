// The system-button callback and its registration.
#include "system_buttons.h"

#include "extension.h"
#include "log.h"

#include <string>

void OnSystemButtonCallback(GameInputCallbackToken /*callbackToken*/, void* context, IGameInputDevice* device,
                            std::uint64_t /*timestamp*/, GameInputSystemButtons currentButtons,
                            GameInputSystemButtons /*previousButtons*/) {
    auto* extension = static_cast<WrapperExtension*>(context);
    // Called from inside GameInput, as the device callback is: nothing may escape into it.
    try {
        extension->HandleSystemButtons(device, currentButtons);
    } catch (...) {
        extension->LogUnexpectedFailure();
    }
}

void WrapperExtension::HandleSystemButtons(IGameInputDevice* device, GameInputSystemButtons currentButtons) {
    // The runtime lends the callback the device object it gave the device
    // callback, whose reference the entry holds.
    for (DeviceEntry& entry : devices) {
        if (entry.device.Get() != device) continue;
        if (entry.kind != ControllerKind::Gamepad) return;  // only gamepads have a home button
        entry.guide.down = (currentButtons & GameInputSystemButtonGuide) != 0;
        if (entry.guide.down) entry.guide.latched = true;
        return;
    }
    // A device no entry holds: one never registered, or already gone.
}

void WrapperExtension::RegisterSystemButtons() {
    GameInputCallbackToken token = 0;
    const GameInputResult result = gameInput->RegisterSystemButtonCallback(nullptr, GameInputSystemButtonGuide, this,
                                                                           OnSystemButtonCallback, &token);
    if (result < 0) {
        // The pads work without it; their home button stays released.
        Log("Failed to register system button callback (" + FormatResultCode(result) + ")", LogLevel::Error);
        return;
    }
    systemButtonCallbackToken = token;
}

void WrapperExtension::UnregisterSystemButtons() {
    if (systemButtonCallbackToken == 0) return;
    gameInput->UnregisterCallback(systemButtonCallbackToken);  // nothing to do if it fails
    systemButtonCallbackToken = 0;
    // No callback says any more when a guide button comes up.
    for (DeviceEntry& entry : devices) entry.guide = GuideButton{};
}

void WrapperExtension::ForgetShownGuidePresses() {
    // Callbacks run only inside Dispatch, at the poll's start: a press
    // latched when the pad's object was made is the one its report showed.
    for (DeviceEntry& entry : devices) {
        if (entry.guide.shownByPoll == pollCount) entry.guide.latched = false;
    }
}
