// A reading as the stand-in hands it out: its device's states and kinds when
// it was made, the kinds it holds of them, and its place and time in the
// device's history; each typed state answered only when it holds its kind.
#pragma once

#include "device.h"
#include "runtime.h"

namespace standin {

class FakeReadingObject final : public Counted<IGameInputReading> {
public:
    FakeReadingObject(Account& account, FakeDeviceObject& device) : Counted(account), device_(device) {}

    // The device's states and kinds now, which of its kinds it holds, which
    // typed calls may answer (those the device and the runtime's scripted
    // results allow now), and its place in order and time; who reads it.
    void Take(std::uint64_t serial, std::uint64_t timestamp, const GameInputResult (&results)[kFakeOperationCount],
              GameInputKind holds, ReadBy by);
    // Its states at rest, as a runtime reads a device to a process without the focus.
    void Neutralize();
    bool ReadableBy(bool background) const { return Reads(by_, background); }

    std::uint64_t Serial() const { return serial_; }
    std::uint64_t Timestamp() const { return timestamp_; }
    GameInputKind Kinds() const { return states_.kinds; }  // those it holds
    GameInputKind DeviceKinds() const { return deviceKinds_; }  // the device's when it was made
    const FakeDeviceObject& Device() const { return device_; }

    GameInputKind GetInputKind() override;
    std::uint64_t GetTimestamp() override;
    void GetDevice(IGameInputDevice** device) override;
    std::uint32_t GetControllerAxisCount() override;
    std::uint32_t GetControllerAxisState(std::uint32_t count, float* axes) override;
    std::uint32_t GetControllerButtonCount() override;
    std::uint32_t GetControllerButtonState(std::uint32_t count, bool* buttons) override;
    std::uint32_t GetControllerSwitchCount() override;
    std::uint32_t GetControllerSwitchState(std::uint32_t count, GameInputSwitchPosition* positions) override;
    void ReadingSlot12() override { Unexpected(12); }
    void ReadingSlot13() override { Unexpected(13); }
    void ReadingSlot14() override { Unexpected(14); }
    bool GetSensorsState(GameInputSensorsState* state) override;
    bool GetArcadeStickState(GameInputArcadeStickState* state) override;
    bool GetFlightStickState(GameInputFlightStickState* state) override;
    bool GetGamepadState(GameInputGamepadState* state) override;
    bool GetRacingWheelState(GameInputRacingWheelState* state) override;
    void ReadingSlot20() override { Unexpected(20); }

private:
    // The typed state of `kind` into *out, when the device supports it and
    // the call is scripted to answer.
    template <typename State>
    bool Typed(const char* call, FakeOperation operation, GameInputKind kind, const State& state, State* out);
    std::uint32_t Count(const char* call, GameInputKind kind, std::uint32_t count);
    // How many values a state call writes: no more than asked, than the
    // controller has and than it is scripted to write; none of a kind the
    // device does not support.
    std::uint32_t Written(GameInputKind kind, std::uint32_t asked, std::uint32_t has, std::uint32_t most) const;

    FakeDeviceObject& device_;
    DeviceStates states_{};
    GameInputKind deviceKinds_ = 0;
    std::uint64_t serial_ = 0;     // later readings have greater ones
    std::uint64_t timestamp_ = 0;  // microseconds
    ReadBy by_ = ReadBy::All;
};

}  // namespace standin
