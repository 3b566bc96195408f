// Starting GameInput when the page asks for it, and stopping it at shutdown.
#include "extension.h"
#include "log.h"
#include "platform/gameinput_runtime.h"

#include <string>

namespace {

// Drops a held reference: the member is cleared before the release, so it
// never names an object that may be gone.
template <typename Interface>
void ReleaseMember(Interface*& member) {
    Interface* held = member;
    member = nullptr;
    held->Release();
}

}  // namespace

void WrapperExtension::StopInput() {
    EndAllEffects();  // no pad rumbles on after GameInput is let go
    if (gameInput == nullptr) {
        return;
    }
    gameInput->UnregisterCallback(deviceCallbackToken);  // nothing to do if it fails
    UnregisterSystemButtons();
    if (dispatcher != nullptr) {
        ReleaseMember(dispatcher);
    }
    ReleaseMember(gameInput);
}

void WrapperExtension::StartInput(double asyncId) {
    StopInput();  // an earlier start, if any, goes first, and its effects end

    const auto fail = [&](const char* what, GameInputResult result) {
        Log(std::string(what) + " (" + FormatResultCode(result) + ")", LogLevel::Error);
        SendReply({{kIsOkParameter, MessageValue::Boolean(false)}}, asyncId);
    };

    GameInputResult result = platform::GameInputInitialize(kIGameInputId, reinterpret_cast<void**>(&gameInput));
    if (result < 0) {
        return fail("Failed to initialize GameInput", result);
    }
    result = gameInput->CreateDispatcher(&dispatcher);
    if (result < 0) {
        return fail("Failed to create dispatcher", result);
    }
    // Blocking enumeration: the devices already connected enter the registry
    // before this returns. GameInput calls back only for devices of the
    // kinds asked for: every controller for extended reports, gamepads alone
    // for plain ones.
    const GameInputKind kinds = reportForm == ReportForm::Extended ? kExtendedRegistrationKinds : GameInputKindGamepad;
    result = gameInput->RegisterDeviceCallback(nullptr, kinds, GameInputDeviceConnected,
                                               GameInputBlockingEnumeration, this, OnDeviceCallback,
                                               &deviceCallbackToken);
    if (result < 0) {
        return fail("Failed to register device callback", result);
    }
    if (reportForm != ReportForm::Plain) {
        RegisterSystemButtons();  // the home button is the extended reports' own
    }
    Log("Successfully initialized GameInput", LogLevel::Info);
    SendReply({{kIsOkParameter, MessageValue::Boolean(true)}}, asyncId);
}
