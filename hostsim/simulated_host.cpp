#include "simulated_host.h"

#include "gameinput/report_keys.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A text the module handed over, which may in error be null.
Record TextOrNull(const char* text) { return text != nullptr ? Record(text) : Record(nullptr); }

// A parameter's type and value as records show them.
std::pair<Record, Record> TypeAndValue(MessageParamType type, double number, const char* text) {
    switch (type) {
    case MessageParamType::Boolean: return {"Boolean", number != 0.0};
    case MessageParamType::Number: return {"Number", number};
    case MessageParamType::String: return {"String", TextOrNull(text)};
    }
    return {static_cast<std::int32_t>(type), nullptr};
}

Record Parameter(const NamedMessageParam& param) {
    auto [type, value] = TypeAndValue(param.type, param.number, param.text);
    return {{"name", TextOrNull(param.name)}, {"type", std::move(type)}, {"value", std::move(value)}};
}

}  // namespace

// Which index a pad has, as a page learns it: from the reports, where a
// pad's object carries its "index" beside its "id", and from
// "gamepad-disconnected", after which its index is free.
void SimulatedHost::LearnIndices(const char* messageId, std::uint64_t paramCount, const NamedMessageParam* params) {
    if (messageId == nullptr || params == nullptr || paramCount != 1) return;
    const std::string_view id = messageId;
    const auto free = [&](double index) {
        shown_.erase(index);
        std::erase_if(indexOfDevice_, [&](const auto& matched) { return matched.second == index; });
    };
    if (id == IdOf(PageMessage::GamepadDisconnected) && params[0].type == MessageParamType::Number) {
        return free(params[0].number);
    }
    if (id != IdOf(PageMessage::InputUpdate) || params[0].type != MessageParamType::String || params[0].text == nullptr) {
        return;
    }
    const Record report = Record::parse(params[0].text, nullptr, false);
    if (!report.is_object() || !report.contains(kGamepadsKey) || !report[kGamepadsKey].is_array()) return;
    for (const Record& pad : report[kGamepadsKey]) {
        if (!pad.is_object() || !pad.value(kIndexKey, Record()).is_number() || !pad.value(kIdKey, Record()).is_string()) {
            continue;
        }
        const double index = pad[kIndexKey].get<double>();
        const std::string name = pad[kIdKey].get<std::string>();
        const auto known = shown_.find(index);
        if (known != shown_.end() && known->second.name == name) continue;
        free(index);  // another pad is there now
        shown_[index] = {name, ++appearances_};
    }
}

// The index a pad keeps once a rumble has been matched to it. Before, it
// is the index the reports show its name at; pads of one name are told apart
// by the order they came in, which is the order the reports showed them in.
// None before a report has shown the pad, or when the index its place in
// that order points to is another pad's already.
std::optional<double> SimulatedHost::IndexOf(const RumbledPad& pad) {
    const auto matched = indexOfDevice_.find(pad.device);
    if (matched != indexOfDevice_.end()) return matched->second;
    std::vector<std::pair<std::uint64_t, double>> namesakes;  // by appearance
    for (const auto& [index, shown] : shown_) {
        if (shown.name == pad.name) namesakes.emplace_back(shown.appeared, index);
    }
    std::sort(namesakes.begin(), namesakes.end());
    if (pad.namesakesBefore >= namesakes.size()) return std::nullopt;
    const double index = namesakes[pad.namesakesBefore].second;
    for (const auto& [device, other] : indexOfDevice_) {
        if (other == index) return std::nullopt;  // another pad's already
    }
    indexOfDevice_[pad.device] = index;
    return index;
}

IExtension* SimulatedHost::StartExtension(WrapperExtInitFunction entry) {
    static auto* kept = new std::vector<IExtension*>;
    IExtension* extension = entry(this);
    if (extension != nullptr) kept->push_back(extension);
    return extension;
}

Record SimulatedHost::Stamped(const char* kind) const { return {{"kind", kind}, {"t", timeMs_}}; }

void SimulatedHost::Emit(const Record& record) {
    writer_.Write(record);
    if (observer_) observer_(record);
}

void SimulatedHost::Write(const Record& record) { Emit(record); }

void SimulatedHost::DeliverPageMessage(IExtension& extension, const std::string& messageId, double asyncId,
                                       const std::vector<MessageParam>& params) {
    if (messageId != IdOf(PageMessage::PollGamepadState)) {
        Record record = Stamped("page-sends");
        record["id"] = messageId;
        record["asyncId"] = asyncId;
        if (!params.empty()) {
            record["params"] = Record::array();
            for (const MessageParam& param : params) {
                record["params"].push_back(TypeAndValue(param.type, param.number, param.text).second);
            }
        }
        Emit(record);
    }
    extension.HandlePageMessage(messageId.c_str(), params.size(), params.empty() ? nullptr : params.data(), asyncId);
}

void SimulatedHost::Rumbled(const RumbledPad& pad, const GameInputRumbleParams& state) {
    const std::optional<double> index = IndexOf(pad);
    Record record = Stamped("rumble");
    record["index"] = index ? Record(static_cast<std::int64_t>(*index)) : Record(nullptr);
    record["low"] = state.lowFrequency;
    record["high"] = state.highFrequency;
    record["leftTrigger"] = state.leftTrigger;
    record["rightTrigger"] = state.rightTrigger;
    Emit(record);
}

void SimulatedHost::SetComponentName(const char* name) {
    Record record = Stamped("host");
    record["call"] = "SetComponentName";
    record["name"] = TextOrNull(name);
    Emit(record);
}

void SimulatedHost::SendPageMessage(const char* messageId, std::uint64_t paramCount, const NamedMessageParam* params,
                                    double asyncId) {
    Record record = Stamped("message");
    record["id"] = TextOrNull(messageId);
    record["asyncId"] = asyncId;
    record["params"] = Record::array();
    for (std::uint64_t at = 0; params != nullptr && at < paramCount; ++at) {
        record["params"].push_back(Parameter(params[at]));
        const Record& param = record["params"].back();
        if (messageId != nullptr && *messageId == '\0' && param["name"] == kIsOkParameter && param["type"] == "Boolean") {
            replies_[asyncId] = param["value"].get<bool>();
        }
    }
    Emit(record);
    LearnIndices(messageId, paramCount, params);
}

void SimulatedHost::SetStartupOption(std::int32_t value) {
    Record record = Stamped("host");
    record["call"] = "SetStartupOption";
    record["value"] = value;
    Emit(record);
}

void SimulatedHost::HostLog(LogLevel level, const char* text) {
    if (level == LogLevel::Error) lastErrorLine_ = text != nullptr ? text : "";
    Record record = Stamped("log");
    record["level"] = static_cast<std::int32_t>(level);
    record["text"] = TextOrNull(text);
    Emit(record);
}

void SimulatedHost::FocusChanged(bool hasFocus) {
    Record record = Stamped("focus");
    record["state"] = hasFocus ? "back" : "lost";
    Emit(record);
}

void SimulatedHost::UnusedSlot(int slot) {
    Record record = Stamped("host");
    record["call"] = "HostSlot" + std::to_string(slot);
    Emit(record);
}

std::optional<bool> SimulatedHost::ReplyIsOk(double asyncId) const {
    const auto reply = replies_.find(asyncId);
    return reply == replies_.end() ? std::nullopt : std::optional<bool>(reply->second);
}
