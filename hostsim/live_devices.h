// The controllers the module tells a host of, from its own messages: its log
// lines of each connection and disconnection (which name every registered
// device, reported or not) and its reports (which show each at its index).
// Live mode says from them when no controller is connected and sums each up
// at the end; the field test takes its devices from them.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class LiveDevices {
public:
    struct Device {
        std::string id;    // its device id, the 64 hexadecimal digits of its log lines
        std::string name;  // as its log lines quote it
        int index = -1;    // the index it has, or had last
        bool connected = false;
        int connections = 0;
        std::uint64_t reports = 0;  // how many reports showed it
        nlohmann::json first;       // its first pad object in a report; null before any
        nlohmann::json last;        // its latest one
    };

    // A record the host saw (record_writer.h): log lines and messages count.
    void Take(const nlohmann::json& record);

    std::size_t ConnectedCount() const;
    // Every device seen, in the order each first came.
    const std::vector<Device>& Seen() const { return seen_; }
    // The connected device at this index; null for none.
    const Device* At(int index) const;
    const Device* WithId(const std::string& id) const;

    // One line for each device seen: "pad 0 'Pad' gamepad 045e:0b12 (ID): 3
    // reports, still connected"; the kind and USB ids as extended reports
    // give them, left out with plain reports.
    std::vector<std::string> Summary() const;

private:
    Device* Find(const std::string& id);

    std::vector<Device> seen_;
};

// The parts of the module's log line of a connection or a disconnection
// ("[GameInput] Device index 0 connected: 'Pad' (ID)"); none for any other line.
struct DeviceLine {
    int index = 0;
    bool connected = false;
    std::string name;
    std::string id;
};
std::optional<DeviceLine> ParseDeviceLine(const std::string& text);
