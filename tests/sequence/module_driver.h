// The real side: the module loaded through its export, on a recording host,
// with the GameInput stand-in underneath, driven by the same steps as the model.
#pragma once

#include "standin/fake_gameinput_control.h"
#include "gameinput/platform/host_interface.h"
#include "recording_host.h"
#include "steps.h"

#include <string>
#include <vector>

class ModuleDriver {
public:
    ModuleDriver(WrapperExtInitFunction entry, const std::vector<PoolDevice>& devices);

    void Apply(const Step& step);

    // What the host and GameInput saw since the last take, in the order it
    // happened, in the model's form.
    std::vector<std::string> TakeTranscript();
    std::string HeldReferences() const { return fake_->HeldReferences(); }
    std::vector<std::string> Faults() const;
    // Every pad the stand-in has rumbling, as RumbleText gives them.
    std::string RumblingPads() const;

private:
    // Every kind's state at once, in one reading (two, one of its sensors,
    // when both change on a device that keeps them apart): it answers with
    // the one of its kind. What the device has is kept for the next step.
    void SetStates(std::size_t device, const PadState& state);

    FakeGameInputControl* fake_;
    RecordingHost* host_;
    IExtension* extension_;
    std::vector<FakeDevice> devices_;
    std::vector<std::string> labels_;
    std::vector<PadState> states_;  // what each device has now
    std::size_t hostSeen_ = 0;
    std::size_t fakeSeen_ = 0;
};
