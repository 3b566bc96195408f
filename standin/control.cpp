// The control's side of the runtime: devices added and scripted, and what
// the module left behind read back.
#include "device.h"
#include "runtime.h"

#include <algorithm>
#include <cstring>

namespace standin {

FakeDevice Runtime::AddDevice(const char* label, const std::uint8_t (&id)[32], const char* displayName) {
    // The runtime's own reference keeps the device alive; only the module's
    // count. Outside a callback that lends it, the module must hold one to use it.
    Account& account = NewAccount(label, 0, true);
    const auto handle = static_cast<FakeDevice>(devices_.size() - firstDevice_);
    devices_.push_back(std::make_unique<FakeDeviceObject>(account, handle, id, displayName));
    return handle;
}

FakeDeviceObject* Runtime::Find(FakeDevice device) {
    return const_cast<FakeDeviceObject*>(static_cast<const Runtime*>(this)->Find(device));
}

const FakeDeviceObject* Runtime::Find(FakeDevice device) const {
    if (device < 0 || firstDevice_ + static_cast<std::size_t>(device) >= devices_.size()) {
        return nullptr;  // a handle of an earlier Reset, or none at all
    }
    return devices_[firstDevice_ + static_cast<std::size_t>(device)].get();
}

bool Runtime::Current(const FakeDeviceObject& device) const { return Find(device.Handle()) == &device; }

void Runtime::SetRumbleMotors(FakeDevice device, std::uint32_t motors) {
    if (FakeDeviceObject* const found = Find(device)) {
        found->SetRumbleMotors(motors);
    }
}

GameInputRumbleParams Runtime::RumbleState(FakeDevice device) const {
    const FakeDeviceObject* const found = Find(device);
    return found != nullptr ? found->rumble : GameInputRumbleParams{};
}

void Runtime::SetDisplayName(FakeDevice device, const char* displayName) {
    if (FakeDeviceObject* const found = Find(device)) {
        found->SetDisplayName(displayName);
    }
}

void Runtime::SetUsbIds(FakeDevice device, std::uint16_t vendorId, std::uint16_t productId) {
    if (FakeDeviceObject* const found = Find(device)) {
        found->SetUsbIds(vendorId, productId);
    }
}

template <typename State>
void Runtime::Change(FakeDeviceObject& device, State& held, const State& state, Input input) {
    // Byte for byte: -0.0 is another state than 0.0, as a report shows it.
    if (std::memcmp(&held, &state, sizeof state) == 0) return;
    held = state;
    if (!device.history.empty()) MakeReadings(device, input);
}

void Runtime::Connect(FakeDevice device) {
    FakeDeviceObject* const found = Find(device);
    if (found == nullptr) return;
    if (found->history.empty()) MakeReadings(*found, Input::All);  // its readings start here
    if (!focused_) MakeReadings(*found, Input::All, ReadBy::DefaultPolicy, true);  // at rest to the default policy
    std::erase(connected_, found);
    connected_.push_back(found);
    Notify(found, GameInputDeviceConnected, 0);
    TellSystemButtons(*found);  // what changed while it was away
}

void Runtime::Disconnect(FakeDevice device, GameInputDeviceStatus currentStatus) {
    FakeDeviceObject* const found = Find(device);
    if (found == nullptr) return;
    // A status that still has the connected bit is a change of a device
    // that stays: the runtime reports nothing else as connected.
    if ((currentStatus & GameInputDeviceConnected) == 0) std::erase(connected_, found);
    Notify(found, currentStatus, GameInputDeviceConnected);
}

void Runtime::SetState(FakeDevice device, const GameInputGamepadState& state) {
    if (FakeDeviceObject* const found = Find(device)) {
        Change(*found, found->states.gamepad, state);
    }
}

void Runtime::SetSupportedInput(FakeDevice device, GameInputKind kinds) {
    FakeDeviceObject* const found = Find(device);
    if (found == nullptr || found->SupportedInput() == kinds) return;
    found->SetSupportedInput(kinds);
    if (!found->history.empty()) MakeReadings(*found, Input::All);  // its readings hold its kinds
}

void Runtime::SetStates(FakeDevice device, const FakeKindStates& states) {
    FakeDeviceObject* const found = Find(device);
    if (found == nullptr) return;
    FakeKindStates& held = found->states;
    const bool sensors = std::memcmp(&held.sensors, &states.sensors, sizeof states.sensors) != 0;
    FakeKindStates others = states;
    others.sensors = held.sensors;
    const bool rest = std::memcmp(&held, &others, sizeof others) != 0;
    if (!sensors && !rest) return;
    held = states;
    if (found->history.empty()) return;
    MakeReadings(*found, sensors && rest ? Input::All : sensors ? Input::Sensors : Input::Others);
}

void Runtime::Report(FakeDevice device) {
    FakeDeviceObject* const found = Find(device);
    if (found != nullptr && !found->history.empty()) MakeReadings(*found, Input::All);
}

void Runtime::SetSensorsInfo(FakeDevice device, const GameInputSensorsInfo* info) {
    if (FakeDeviceObject* const found = Find(device)) {
        found->SetSensorsInfo(info);
    }
}

void Runtime::SetSensorsState(FakeDevice device, const GameInputSensorsState& state) {
    if (FakeDeviceObject* const found = Find(device)) {
        Change(*found, found->states.sensors, state, Input::Sensors);
    }
}

void Runtime::SetSensorsApart(FakeDevice device, bool apart) {
    if (FakeDeviceObject* const found = Find(device)) {
        found->sensorsApart = apart;
    }
}

void Runtime::SetRacingWheelState(FakeDevice device, const GameInputRacingWheelState& state) {
    if (FakeDeviceObject* const found = Find(device)) {
        Change(*found, found->states.racingWheel, state);
    }
}

void Runtime::SetFlightStickState(FakeDevice device, const GameInputFlightStickState& state) {
    if (FakeDeviceObject* const found = Find(device)) {
        Change(*found, found->states.flightStick, state);
    }
}

void Runtime::SetArcadeStickState(FakeDevice device, const GameInputArcadeStickState& state) {
    if (FakeDeviceObject* const found = Find(device)) {
        Change(*found, found->states.arcadeStick, state);
    }
}

void Runtime::SetControllerState(FakeDevice device, const FakeControllerState& state) {
    if (FakeDeviceObject* const found = Find(device)) {
        Change(*found, found->states.controller, state);
    }
}

void Runtime::SetControllerValuesWritten(FakeDevice device, std::uint32_t axes, std::uint32_t buttons,
                                         std::uint32_t switches) {
    if (FakeDeviceObject* const found = Find(device)) {
        found->states.axesWritten = axes;
        found->states.buttonsWritten = buttons;
        found->states.switchesWritten = switches;
    }
}

void Runtime::SetGamepadInfo(FakeDevice device, const GameInputGamepadInfo* info) {
    if (FakeDeviceObject* const found = Find(device)) {
        found->SetGamepadInfo(info);
    }
}

void Runtime::SetSupportedSystemButtons(FakeDevice device, GameInputSystemButtons buttons) {
    if (FakeDeviceObject* const found = Find(device)) {
        found->SetSupportedSystemButtons(buttons);
    }
}

void Runtime::SetSystemButtons(FakeDevice device, GameInputSystemButtons buttons) {
    FakeDeviceObject* const found = Find(device);
    if (found == nullptr) return;
    // A device cannot press a button it lacks, nor tell of one while it is away.
    found->systemButtons = buttons & found->SupportedSystemButtons();
    if (std::find(connected_.begin(), connected_.end(), found) != connected_.end()) TellSystemButtons(*found);
}

void Runtime::TellSystemButtons(FakeDeviceObject& device) {
    const GameInputSystemButtons previous = device.systemButtonsTold;
    device.systemButtonsTold = device.systemButtons;
    NotifySystemButtons(&device, device.systemButtons, previous);
}

void Runtime::SetDeviceFamily(FakeDevice device, std::int32_t family) {
    if (FakeDeviceObject* const found = Find(device)) {
        found->SetDeviceFamily(family);
    }
}

void Runtime::SetDeviceResult(FakeDevice device, FakeOperation operation, GameInputResult result) {
    FakeDeviceObject* const found = Find(device);
    if (found == nullptr) return;
    switch (operation) {
    case FakeOperation::GetDeviceInfo:
        found->infoResult = result;
        break;
    case FakeOperation::GetCurrentReading:
        found->readingResult = result;
        break;
    case FakeOperation::GetNextReading:
        found->nextReadingResult = result;
        break;
    case FakeOperation::GetCurrentSensorsReading:
        found->sensorsReadingResult = result;
        break;
    case FakeOperation::GetGamepadState:
    case FakeOperation::GetRacingWheelState:
    case FakeOperation::GetFlightStickState:
    case FakeOperation::GetArcadeStickState:
    case FakeOperation::GetSensorsState:
        found->states.answers[static_cast<int>(operation)] = result >= 0;
        break;
    default:
        break;
    }
}

const char* Runtime::HeldReferences() const {
    held_.clear();
    for (const auto& account : accounts_) {
        if (account->counts && account->held != 0) {
            if (!held_.empty()) {
                held_ += ' ';
            }
            held_ += account->label + "=" + std::to_string(account->held);
        }
    }
    return held_.c_str();
}

}  // namespace standin
