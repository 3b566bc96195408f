// The module's one object: it implements what the host calls and holds all
// state for the life of the process.
#pragma once

#include "device_registry.h"
#include "input_frames.h"
#include "json_arena.h"
#include "message_bridge.h"
#include "pad_object.h"
#include "references.h"
#include "report_form.h"
#include "vibration_effects.h"
#include "platform/gameinput_interface.h"
#include "platform/host_interface.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

inline constexpr char kComponentName[] = "zarvel-gameinput";
inline constexpr std::int32_t kStartupOption = 2;

class WrapperExtension final : public IExtension {
public:
    explicit WrapperExtension(IWrapperHost* host) : host(host) {}

    // IExtension. No failure leaves these: the host may be built with another
    // compiler and runtime, and an exception crossing into it ends its process.
    void Shutdown() override;
    void HandlePageMessage(const char* messageId, std::uint64_t paramCount, const MessageParam* params,
                           double asyncId) override;
    void SetHostHandle(void* handle) override;
    void OnHostNotification() override;

    void Log(std::string_view text, LogLevel level);
    void SendReply(const ParamMap& params, double asyncId);
    void SendEvent(const char* messageId, const ParamMap& params);

    // With background input, GameInput's focus policy lets this GameInput
    // object read input while the process does not have the focus; without
    // it, nothing is called and the default holds.
    void StartInput(double asyncId, bool backgroundInput);
    void StopInput();
    void HandleDeviceChange(IGameInputDevice* device, GameInputDeviceStatus currentStatus);
    // Once a registration's blocking enumeration has run: every entry of a
    // kind it announces whose device it did not announce left while no
    // callback was registered, and leaves now as at a disconnection; then a
    // device it announced under such an entry's id connects.
    void RemoveDevicesNotAnnounced();
    std::int32_t LowestFreeIndex() const;
    void HandleSystemButtons(IGameInputDevice* device, GameInputSystemButtons currentButtons);
    void PollGamepadState();

    void PlayEffect(const MessageParam* params, std::uint64_t count, double asyncId);
    void ResetEffects(const MessageParam* params, std::uint64_t count, double asyncId);
    // Reads the clock for this host call and starts and ends what is due.
    void RunDueEffects();
    // Every effect in play ends "preempted", its pad set still first.
    void EndAllEffects();

    // Logs what escaped an operation, at the boundary where it must stop.
    void LogUnexpectedFailure() noexcept;

    const std::vector<DeviceEntry>& Devices() const { return devices; }

private:
    void DispatchPageMessage(const char* messageId, std::uint64_t paramCount, const MessageParam* params,
                             double asyncId);
    // One pad's turn in a poll: its reading of its own kind, then its object
    // at the end of `pads`, or its line when it cannot be read. In frame
    // reports also its frames since the last report, and its current reading
    // then becomes its lastReading.
    void ReadPad(DeviceEntry& entry, JsonValue::array_t& pads);
    // A poll reads the registered pads, and an effect may play on them,
    // exactly while the GameInput object and its dispatcher are held: after
    // a successful "init", and after one that failed at the registration of
    // its device callback, until the next "init" or Shutdown.
    bool InputReadable() const { return gameInput && dispatcher; }
    DeviceEntry* EntryWithIndex(double index);
    void StartEffect(DeviceEntry& entry);
    // Sets zeros on a rumbling pad, then replies: nothing here can fail.
    void EndEffect(DeviceEntry& entry, EffectResult result);
    void SendEffectReply(double asyncId, EffectResult result);
    // The home button's callback, for extended reports: registered after the
    // device callback, its failure logged without failing "init"; and
    // unregistered, when it is, right after the device callback.
    void RegisterSystemButtons();
    void UnregisterSystemButtons();
    // A sent report showed every latched guide press of the pads it holds.
    void ForgetShownGuidePresses();
    // Takes the entry out as a disconnection does: its effect ends, its line,
    // "gamepad-disconnected" when it reported, its references; the entry after it.
    std::vector<DeviceEntry>::iterator RemoveDevice(std::vector<DeviceEntry>::iterator entry);

    IWrapperHost* const host;
    void* hostHandle = nullptr;
    Reference<IGameInput> gameInput;
    Reference<IGameInputDispatcher> dispatcher;
    GameInputCallbackToken deviceCallbackToken = 0;
    GameInputCallbackToken systemButtonCallbackToken = 0;  // 0 while none is registered
    std::uint64_t pollCount = 0;  // polls so far, counting the current one
    std::int64_t callTime = 0;   // the clock at the start of the current host call, in microseconds
    std::vector<DeviceEntry> devices;
    // While a registration's blocking enumeration runs; and the devices it
    // announced under the id of an entry whose own object it had not
    // announced (yet), which connect after the entries not announced leave.
    bool enumerating = false;
    std::vector<Reference<IGameInputDevice>> devicesAnnouncedAgain;
    ReportForm reportForm = ReportForm::Plain;  // as the last "init" asked, until Shutdown
    JsonArena jsonArena;  // the reports' memory, kept from poll to poll
    std::unique_ptr<InputFrames> inputFrames;  // made by the first poll of frame reports, then kept
};
