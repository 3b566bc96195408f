#include "device_registry.h"

#include "extension.h"
#include "log.h"
#include "pad_motion.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

std::string DeviceIdToHex(const AppLocalDeviceId& id) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(sizeof(id.value) * 2);
    for (const std::uint8_t byte : id.value) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

void OnDeviceCallback(GameInputCallbackToken /*callbackToken*/, void* context, IGameInputDevice* device,
                      std::uint64_t /*timestamp*/, GameInputDeviceStatus currentStatus,
                      GameInputDeviceStatus /*previousStatus*/) {
    auto* extension = static_cast<WrapperExtension*>(context);
    // Called from inside GameInput: nothing may escape into it either.
    try {
        extension->HandleDeviceChange(device, currentStatus);
    } catch (...) {
        extension->LogUnexpectedFailure();
    }
}

std::int32_t WrapperExtension::LowestFreeIndex() const {
    std::set<std::int32_t> used;
    for (const DeviceEntry& entry : devices) {
        used.insert(entry.index);
    }
    std::int32_t index = 0;
    while (used.count(index) != 0) {
        ++index;
    }
    return index;
}

void WrapperExtension::HandleDeviceChange(IGameInputDevice* device, GameInputDeviceStatus currentStatus) {
    const bool connected = (currentStatus & GameInputDeviceConnected) != 0;
    if (connected) {
        // Before its information is read: an entry whose device is still
        // there stays, whether or not it can be read.
        for (DeviceEntry& entry : devices) {
            if (entry.device.Get() == device) entry.announced = true;
        }
    }
    const GameInputDeviceInfo* info = nullptr;
    const GameInputResult result = device->GetDeviceInfo(&info);
    if (result < 0) {
        Log("Device callback: failed to obtain device info, ignoring device (" + FormatResultCode(result) + ")",
            LogLevel::Error);
        return;
    }
    std::string idText = DeviceIdToHex(info->deviceId);
    const auto registered = std::find_if(devices.begin(), devices.end(),
                                         [&](const DeviceEntry& entry) { return entry.idText == idText; });

    if (connected) {
        if (registered != devices.end()) {
            // A new object under the id of an entry whose own object the
            // enumeration has not announced: the device was plugged in again
            // while no callback was registered. It connects once that entry
            // has left (RemoveDevicesNotAnnounced).
            if (enumerating && !registered->announced) devicesAnnouncedAgain.emplace_back().Share(device);
            return;  // already known, as after a new registration's enumeration
        }
        const std::optional<ControllerKind> kind = KindOfDevice(info->supportedInput);
        if (!kind) {
            return;  // no game controller: a keyboard, a mouse, sensors
        }
        DeviceEntry entry;
        entry.kind = *kind;
        entry.idText = std::move(idText);
        // A device without a name still needs one for log lines and reports.
        entry.displayName = info->displayName != nullptr ? info->displayName : "";
        entry.rumbleMotors = info->supportedRumbleMotors;
        entry.vendorId = info->vendorId;
        entry.productId = info->productId;
        entry.index = LowestFreeIndex();
        entry.motionSensors = MotionSensorsOf(info->supportedInput, info->sensorsInfo);
        if (entry.kind == ControllerKind::Gamepad) {
            entry.paddles = HasPaddles(info->gamepadInfo);
            entry.labels = LabelsOf(info->gamepadInfo);
        }
        const std::string line = "Device index " + std::to_string(entry.index) + " connected: '" +
                                 entry.displayName + "' (" + entry.idText + ")";
        devices.reserve(devices.size() + 1);  // the reference below is taken only once nothing can fail
        entry.device.Share(device);
        devices.push_back(std::move(entry));
        Log(line, LogLevel::Info);
        return;
    }

    if (registered == devices.end()) {
        return;  // never registered, or its connection was ignored
    }
    RemoveDevice(registered);
}

std::vector<DeviceEntry>::iterator WrapperExtension::RemoveDevice(std::vector<DeviceEntry>::iterator entry) {
    EndEffect(*entry, EffectResult::Preempted);  // the pad stops before its reference goes
    Log("Device index " + std::to_string(entry->index) + " disconnected: '" + entry->displayName + "' (" +
            entry->idText + ")",
        LogLevel::Info);
    if (entry->reported) {
        SendEvent(IdOf(PageMessage::GamepadDisconnected),
                  {{kIndexParameter, MessageValue::Number(static_cast<double>(entry->index))}});
    }
    entry->lastReading.Reset();  // before the device they are of
    entry->lastMotionReading.Reset();
    entry->device.Reset();
    return devices.erase(entry);
}

void WrapperExtension::RemoveDevicesNotAnnounced() {
    // The registration announces the kinds the reports now show: a gamepad
    // to every one, every other kind to an extended one. An entry of a kind
    // it does not announce stays, as its device may still be there.
    for (auto entry = devices.begin(); entry != devices.end();) {
        entry = !entry->announced && ReportShows(reportForm, entry->kind) ? RemoveDevice(entry) : entry + 1;
    }
    // The devices announced under the id of an entry that has now left come
    // back as new connections, in the order they were announced. One whose
    // entry stayed (its own object came later in the enumeration) is still
    // known, as before.
    std::vector<Reference<IGameInputDevice>> again = std::move(devicesAnnouncedAgain);
    devicesAnnouncedAgain.clear();
    for (Reference<IGameInputDevice>& device : again) {
        HandleDeviceChange(device.Get(), GameInputDeviceConnected);
        device.Reset();  // the entry holds its own reference
    }
}
