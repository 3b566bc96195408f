/*
 * Keeps a list of controllers from the records a host saw. Take reads two kinds: log lines, which
 * ParseDeviceLine splits and which add devices and change their connection state, and
 * "input-update" messages, whose pads are matched by index to connected devices. A device is known
 * by its id, so one that comes back continues its old entry. The log line has to come before the
 * reports, since a pad at an index without a connected device is not counted.
 */
#include "live_devices.h"

#include "gameinput/page_messages.h"
#include "gameinput/report_keys.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view kLinePrefix = "[GameInput] Device index ";
constexpr std::size_t kIdDigits = 64;

bool IsHex(std::string_view text) {
    // Only lowercase digits pass; an id with capitals makes the whole line no device line.
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The report's text of a received "input-update"; null for any other record.
const nlohmann::json* ReportText(const nlohmann::json& record) {
    if (record.value("kind", "") != "message" || record.value("id", "") != IdOf(PageMessage::InputUpdate)) {
        return nullptr;
    }
    const nlohmann::json& params = record["params"];
    if (!params.is_array() || params.size() != 1 || !params[0]["value"].is_string()) return nullptr;
    // Points into the caller's record, so it is good only as long as that record is.
    return &params[0]["value"];
}

}  // namespace

std::optional<DeviceLine> ParseDeviceLine(const std::string& text) {
    // "[GameInput] Device index N connected: 'NAME' (ID)", or "disconnected".
    std::string_view rest = text;
    if (!rest.starts_with(kLinePrefix)) return std::nullopt;
    rest.remove_prefix(kLinePrefix.size());
    DeviceLine line;
    std::size_t digits = 0;
    // At most nine digits are read, so the index cannot overflow an int. A tenth digit stays in
    // the rest, matches neither word below, and the line is refused.
    while (digits < rest.size() && digits < 9 && rest[digits] >= '0' && rest[digits] <= '9') {
        line.index = line.index * 10 + (rest[digits] - '0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    rest.remove_prefix(digits);
    constexpr std::string_view kConnected = " connected: '";
    constexpr std::string_view kDisconnected = " disconnected: '";
    if (rest.starts_with(kConnected)) {
        line.connected = true;
        rest.remove_prefix(kConnected.size());
    } else if (rest.starts_with(kDisconnected)) {
        rest.remove_prefix(kDisconnected.size());
    } else {
        return std::nullopt;
    }
    // The name may hold anything, quotes too; the id ends the line.
    constexpr std::size_t kTail = 3 + kIdDigits + 1;  // "' (" ID ")"
    // The tail is 68 characters, measured from the end so that a name holding "' (" is still cut
    // in the right place. The size is tested first because the subtraction would wrap on a shorter
    // text.
    if (rest.size() < kTail || !rest.ends_with(")") || rest.substr(rest.size() - kTail, 3) != "' (") {
        return std::nullopt;
    }
    line.id = std::string(rest.substr(rest.size() - kIdDigits - 1, kIdDigits));
    if (!IsHex(line.id)) return std::nullopt;
    // For 'Pad' the rest is 71 characters and the first 3 are the name; a rest of exactly 68 gives
    // an empty name.
    line.name = std::string(rest.substr(0, rest.size() - kTail));
    return line;
}

// The pointer leads into seen_, so adding a device may invalidate it.
LiveDevices::Device* LiveDevices::Find(const std::string& id) {
    for (Device& device : seen_) {
        if (device.id == id) return &device;
    }
    return nullptr;
}

const LiveDevices::Device* LiveDevices::WithId(const std::string& id) const {
    // Find changes nothing, and the result is const again, so the cast only saves a second loop.
    return const_cast<LiveDevices*>(this)->Find(id);
}

const LiveDevices::Device* LiveDevices::At(int index) const {
    for (const Device& device : seen_) {
        // A device that left keeps its last index, which another may have taken since, so only
        // connected ones match.
        if (device.connected && device.index == index) return &device;
    }
    return nullptr;
}

std::size_t LiveDevices::ConnectedCount() const {
    std::size_t count = 0;
    for (const Device& device : seen_) count += device.connected ? 1 : 0;
    return count;
}

void LiveDevices::Take(const nlohmann::json& record) {
    const std::string kind = record.value("kind", "");
    if (kind == "log" && record["text"].is_string()) {
        const std::optional<DeviceLine> line = ParseDeviceLine(record["text"].get<std::string>());
        if (!line) return;
        Device* device = Find(line->id);
        if (device == nullptr) {
            // A disconnection of a device never seen connecting adds no entry.
            if (!line->connected) return;
            device = &seen_.emplace_back();
            device->id = line->id;
        }
        device->name = line->name;
        device->index = line->index;
        // Only a change from disconnected to connected counts: connect, connect, disconnect,
        // connect gives 2.
        if (line->connected && !device->connected) ++device->connections;
        device->connected = line->connected;
        return;
    }
    const nlohmann::json* text = ReportText(record);
    if (text == nullptr) return;
    // Parsing without exceptions: malformed text gives a discarded value, which is no object, and
    // the report is skipped.
    const nlohmann::json report = nlohmann::json::parse(text->get<std::string>(), nullptr, false);
    if (!report.is_object() || !report[kGamepadsKey].is_array()) return;
    for (const nlohmann::json& pad : report[kGamepadsKey]) {
        if (!pad.is_object() || !pad[kIndexKey].is_number_integer()) continue;
        for (Device& device : seen_) {
            if (!device.connected || device.index != pad[kIndexKey].get<int>()) continue;
            ++device.reports;
            // The first pad is kept for good, as Summary takes the kind and USB ids from it; the
            // latest is replaced each time.
            if (device.first.is_null()) device.first = pad;
            device.last = pad;
        }
    }
}

std::vector<std::string> LiveDevices::Summary() const {
    std::vector<std::string> lines;
    for (const Device& device : seen_) {
        std::string line = "pad " + std::to_string(device.index) + " '" + device.name + "'";
        const nlohmann::json& pad = device.first;
        if (pad.is_object() && pad[kKindKey].is_string()) line.append(" ").append(pad[kKindKey].get<std::string>());
        if (pad.is_object() && pad[kVendorIdKey].is_number_unsigned() && pad[kProductIdKey].is_number_unsigned()) {
            // Two four-digit ids, as in " 045e:0b12", need 11 bytes with the terminator.
            char ids[16];
            std::snprintf(ids, sizeof ids, " %04x:%04x", pad[kVendorIdKey].get<unsigned>(),
                          pad[kProductIdKey].get<unsigned>());
            line += ids;
        }
        line.append(" (").append(device.id).append("): ").append(std::to_string(device.reports));
        line.append(device.reports == 1 ? " report, " : " reports, ");
        line += device.connected ? "still connected" : "left";
        if (device.connections > 1) line += ", connected " + std::to_string(device.connections) + " times";
        lines.push_back(std::move(line));
    }
    return lines;
}
