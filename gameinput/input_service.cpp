// Starting GameInput when the page asks for it, and stopping it at shutdown.
#include "extension.h"
#include "log.h"
#include "platform/gameinput_runtime.h"

#include <string>

void WrapperExtension::StopInput() {
    EndAllEffects();  // no pad rumbles on after GameInput is let go
    // Every start begins without history: no reading of this GameInput
    // object is ever handed to a later one.
    for (DeviceEntry& entry : devices) {
        entry.lastReading.Reset();
        entry.lastMotionReading.Reset();
    }
    if (!gameInput) {
        return;
    }
    gameInput->UnregisterCallback(deviceCallbackToken);  // nothing to do if it fails
    UnregisterSystemButtons();
    dispatcher.Reset();
    gameInput.Reset();
}

void WrapperExtension::StartInput(double asyncId, bool backgroundInput) {
    StopInput();  // an earlier start, if any, goes first, and its effects end

    const auto fail = [&](const char* what, GameInputResult result) {
        Log(std::string(what) + " (" + FormatResultCode(result) + ")", LogLevel::Error);
        SendReply({{kIsOkParameter, MessageValue::Boolean(false)}}, asyncId);
    };

    GameInputResult result = platform::GameInputInitialize(kIGameInputId, reinterpret_cast<void**>(gameInput.Out()));
    if (result < 0) {
        return fail("Failed to initialize GameInput", result);
    }
    // The guide and share buttons keep the default, so that the system's own
    // overlay keeps them. A new object has the default: an "init" that does
    // not ask leaves it.
    if (backgroundInput) {
        gameInput->SetFocusPolicy(GameInputEnableBackgroundInput);
        Log("Background input enabled", LogLevel::Info);
    }
    result = gameInput->CreateDispatcher(dispatcher.Out());
    if (result < 0) {
        return fail("Failed to create dispatcher", result);
    }
    // Blocking enumeration: the devices already connected enter the registry
    // before this returns. GameInput calls back only for devices of the
    // kinds asked for: every controller for extended reports, gamepads alone
    // for plain ones.
    // A device that left while no callback was registered (after Shutdown,
    // or a wheel under a plain "init") was never heard leaving: what the
    // enumeration does not announce has gone.
    const GameInputKind kinds = IsExtended(reportForm) ? kExtendedRegistrationKinds : GameInputKindGamepad;
    for (DeviceEntry& entry : devices) entry.announced = false;
    enumerating = true;
    result = gameInput->RegisterDeviceCallback(nullptr, kinds, GameInputDeviceConnected,
                                               GameInputBlockingEnumeration, this, OnDeviceCallback,
                                               &deviceCallbackToken);
    enumerating = false;
    if (result < 0) {
        devicesAnnouncedAgain.clear();  // their entries stay, as everything does after a failed registration
        return fail("Failed to register device callback", result);
    }
    RemoveDevicesNotAnnounced();
    if (IsExtended(reportForm)) {
        RegisterSystemButtons();  // the home button is the extended reports' own (frame reports' too)
    }
    Log("Successfully initialized GameInput", LogLevel::Info);
    SendReply({{kIsOkParameter, MessageValue::Boolean(true)}}, asyncId);
}
