#include "module_driver.h"

#include "standin/driven_clock.h"
#include "module_loader.h"

#include <cstring>
#include <memory>

namespace {

// The module keeps its host for the life of the process, so hosts are never
// freed; each is emptied once its sequence is over.
RecordingHost* NewHost() {
    // The vector is never deleted, so no destructor frees the hosts at process exit. The
    // unique_ptrs keep a host at its address when the vector grows.
    static auto* hosts = new std::vector<std::unique_ptr<RecordingHost>>;
    // Emptying the last host suffices, as the earlier ones were emptied in their turn. Making a
    // new driver therefore ends the use of the one before.
    if (!hosts->empty()) hosts->back()->Clear();
    hosts->push_back(std::make_unique<RecordingHost>());
    return hosts->back().get();
}

}  // namespace

ModuleDriver::ModuleDriver(WrapperExtInitFunction entry, const std::vector<PoolDevice>& devices)
    : fake_(GetFakeGameInputControl()), host_(NewHost()) {
    // No earlier extension is ever called again, so what it held may go.
    fake_->Discard();
    fake_->SetClock(DrivenClockMicroseconds);
    for (const PoolDevice& device : devices) {
        const std::array<std::uint8_t, 32> id = DeviceId(device.idClass);
        std::uint8_t bytes[32];
        std::memcpy(bytes, id.data(), sizeof bytes);
        const FakeDevice handle = fake_->AddDevice(device.label.c_str(), bytes, kNames[static_cast<std::size_t>(device.name)]);
        devices_.push_back(handle);
        labels_.push_back(device.label);
        // SetStates indexes devices_ and states_, so both entries must exist before it is called.
        states_.push_back(device.state);
        SetStates(devices_.size() - 1, device.state);
        fake_->SetSupportedInput(handle, device.kinds);
        fake_->SetRumbleMotors(handle, device.motors);
        const UsbIds& ids = kUsbIds[static_cast<std::size_t>(device.usbIds)];
        fake_->SetUsbIds(handle, ids.vendorId, ids.productId);
        const GamepadInfoChoice& info = kGamepadInfos[static_cast<std::size_t>(device.gamepadInfo)];
        if (info.set) fake_->SetGamepadInfo(handle, info.info);
        if (device.supportedSystemButtons) fake_->SetSupportedSystemButtons(handle, *device.supportedSystemButtons);
        if (device.sensorsInfo) {
            const GameInputSensorsInfo info{*device.sensorsInfo};
            fake_->SetSensorsInfo(handle, &info);
        }
        fake_->SetSensorsApart(handle, device.sensorsApart);
    }
    // Must be in place before the extension is created, so that host calls made during creation
    // are stamped too.
    host_->clock = [fake = fake_] { return fake->CallCount(); };
    SetDrivenClock(0);
    extension_ = CreateExtension(entry, host_);
}

// The parameters are prepared for every step but reach the module just where send is called. at()
// throws on a bad device index, even for steps that concern no device.
void ModuleDriver::Apply(const Step& step) {
    std::vector<MessageParam> params;
    for (const IncomingParam& incoming : step.params) {
        MessageParam param{};
        param.type = static_cast<MessageParamType>(incoming.type);
        param.number = incoming.number;
        param.text = ParamText(incoming);
        params.push_back(param);
    }
    double asyncId;
    // Copying the bits keeps a NaN's payload and the sign of -0.0.
    std::memcpy(&asyncId, &step.asyncIdBits, sizeof asyncId);
    const auto send = [&](const char* id) {
        extension_->HandlePageMessage(id, params.size(), params.empty() ? nullptr : params.data(), asyncId);
    };
    const FakeDevice device = devices_.at(static_cast<std::size_t>(step.device));
    switch (step.kind) {
    case Step::Init: {
        // Indexed by InitFailure, so the order must match. The first entry merely fills the place
        // of None: its result is set to 0 below, which changes nothing.
        static const FakeOperation operations[] = {FakeOperation::GameInputInitialize, FakeOperation::GameInputInitialize,
                                                   FakeOperation::CreateDispatcher, FakeOperation::RegisterDeviceCallback,
                                                   FakeOperation::RegisterSystemButtonCallback};
        const FakeOperation failing = operations[static_cast<std::size_t>(step.failing)];
        if (step.failing != InitFailure::None) fake_->SetResult(failing, step.result);
        send("init");
        fake_->SetResult(failing, 0);
        break;
    }
    case Step::Poll: send("poll-gamepad-state"); break;
    case Step::Shutdown: extension_->Shutdown(); break;
    case Step::OtherMessage: send(step.messageId.c_str()); break;
    case Step::Connect: fake_->Connect(device); break;
    case Step::Disconnect: fake_->Disconnect(device, step.status); break;
    case Step::Rename: fake_->SetDisplayName(device, kNames[static_cast<std::size_t>(step.name)]); break;
    case Step::SetState: {
        // The step carries a whole PadState, but the sensors stay as the device has them.
        // SetSensors does the reverse.
        PadState state = step.state;
        state.sensors = states_[static_cast<std::size_t>(step.device)].sensors;
        SetStates(static_cast<std::size_t>(step.device), state);
        break;
    }
    case Step::SetSensors: {
        PadState state = states_[static_cast<std::size_t>(step.device)];
        state.sensors = step.state.sensors;
        SetStates(static_cast<std::size_t>(step.device), state);
        break;
    }
    case Step::SetKinds: fake_->SetSupportedInput(device, step.kinds); break;
    case Step::SystemButtons: fake_->SetSystemButtons(device, step.systemButtons); break;
    case Step::SetGamepadInfo:
        // The set flag is not looked at: the generator draws entries 1 to 7, which all have it.
        fake_->SetGamepadInfo(device, kGamepadInfos[static_cast<std::size_t>(step.gamepadInfo)].info);
        break;
    case Step::Report: fake_->Report(device); break;
    case Step::SetUsbIds: {
        const UsbIds& ids = kUsbIds[static_cast<std::size_t>(step.usbIds)];
        fake_->SetUsbIds(device, ids.vendorId, ids.productId);
        break;
    }
    case Step::DeviceResult: fake_->SetDeviceResult(device, step.operation, step.result); break;
    case Step::HostHandle: extension_->SetHostHandle(reinterpret_cast<void*>(step.handle)); break;
    case Step::HostNotification: extension_->OnHostNotification(); break;
    case Step::PlayEffect: send("play-effect"); break;
    case Step::ResetEffects: send("reset-effects"); break;
    case Step::Advance: AdvanceDrivenClock(step.microseconds); break;
    }
}

void ModuleDriver::SetStates(std::size_t device, const PadState& state) {
    // SetState and SetSensors steps merge into this copy, so a change that went round it would be
    // undone by the next one.
    states_[device] = state;
    fake_->SetStates(devices_[device], state.ToStates());
}

std::string ModuleDriver::RumblingPads() const {
    std::string text;
    for (std::size_t at = 0; at < devices_.size(); ++at) {
        const GameInputRumbleParams state = fake_->RumbleState(devices_[at]);
        // A still pad adds an empty string, so the result is empty when nothing rumbles.
        text += RumbleText(labels_[at], {state.lowFrequency, state.highFrequency, state.leftTrigger, state.rightTrigger});
    }
    return text;
}

std::vector<std::string> ModuleDriver::TakeTranscript() {
    // Each host call is stamped with the stand-in's call count, which places
    // it among GameInput's calls.
    std::vector<std::string> lines;
    for (; hostSeen_ < host_->calls.size(); ++hostSeen_) {
        const HostCall& call = host_->calls[hostSeen_];
        // A stamp of 5 with fakeSeen_ at 2 puts calls 2, 3 and 4 before this host call.
        for (; fakeSeen_ < call.stamp && fakeSeen_ < fake_->CallCount(); ++fakeSeen_) {
            lines.push_back(std::string("GameInput: ") + fake_->Call(fakeSeen_));
        }
        lines.push_back(Describe(call));
    }
    // What is left came after the last host call.
    for (; fakeSeen_ < fake_->CallCount(); ++fakeSeen_) {
        lines.push_back(std::string("GameInput: ") + fake_->Call(fakeSeen_));
    }
    return lines;
}

std::vector<std::string> ModuleDriver::Faults() const {
    // Unlike the transcript, this gives the whole list again at each call.
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < fake_->FaultCount(); ++i) faults.emplace_back(fake_->Fault(i));
    return faults;
}
