#include "simulated_host.h"

namespace {

// A text the module handed over, which may in error be null.
Record TextOrNull(const char* text) { return text != nullptr ? Record(text) : Record(nullptr); }

Record Parameter(const NamedMessageParam& param) {
    Record record = {{"name", TextOrNull(param.name)}};
    switch (param.type) {
    case MessageParamType::Boolean:
        record["type"] = "Boolean";
        record["value"] = param.number != 0.0;
        break;
    case MessageParamType::Number:
        record["type"] = "Number";
        record["value"] = param.number;
        break;
    case MessageParamType::String:
        record["type"] = "String";
        record["value"] = TextOrNull(param.text);
        break;
    default:
        record["type"] = static_cast<std::int32_t>(param.type);
        record["value"] = nullptr;
        break;
    }
    return record;
}

}  // namespace

Record SimulatedHost::Stamped(const char* kind) const { return {{"kind", kind}, {"t", timeMs_}}; }

void SimulatedHost::DeliverPageMessage(IExtension& extension, const std::string& messageId, double asyncId) {
    if (messageId != kPollMessage) {
        Record record = Stamped("page-sends");
        record["id"] = messageId;
        record["asyncId"] = asyncId;
        writer_.Write(record);
    }
    extension.HandlePageMessage(messageId.c_str(), 0, nullptr, asyncId);
}

void SimulatedHost::SetComponentName(const char* name) {
    Record record = Stamped("host");
    record["call"] = "SetComponentName";
    record["name"] = TextOrNull(name);
    writer_.Write(record);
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
        if (messageId != nullptr && *messageId == '\0' && param["name"] == "isOk" && param["type"] == "Boolean") {
            replies_[asyncId] = param["value"].get<bool>();
        }
    }
    writer_.Write(record);
}

void SimulatedHost::SetStartupOption(std::int32_t value) {
    Record record = Stamped("host");
    record["call"] = "SetStartupOption";
    record["value"] = value;
    writer_.Write(record);
}

void SimulatedHost::HostLog(LogLevel level, const char* text) {
    Record record = Stamped("log");
    record["level"] = static_cast<std::int32_t>(level);
    record["text"] = TextOrNull(text);
    writer_.Write(record);
}

void SimulatedHost::Unexpected(int place) {
    // The module has no business here; shown so that it cannot go unseen.
    Record record = Stamped("host");
    record["call"] = "HostPlace" + std::to_string(place);
    writer_.Write(record);
}

std::optional<bool> SimulatedHost::ReplyIsOk(double asyncId) const {
    const auto reply = replies_.find(asyncId);
    return reply == replies_.end() ? std::nullopt : std::optional<bool>(reply->second);
}
