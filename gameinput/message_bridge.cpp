#include "message_bridge.h"

#include "extension.h"

#include <cstring>
#include <string_view>

std::vector<NamedMessageParam> BuildParamArray(const ParamMap& params) {
    std::vector<NamedMessageParam> records(params.size(), NamedMessageParam{});
    std::size_t at = 0;
    for (const auto& [name, value] : params) {
        NamedMessageParam& record = records[at++];
        record.name = name.c_str();
        record.type = value.type;
        switch (value.type) {
        case MessageParamType::Boolean:
        case MessageParamType::Number:
            record.number = value.number;
            break;
        case MessageParamType::String:
            record.text = value.Text();
            break;
        }
    }
    return records;
}

bool AsksForExtendedReports(std::uint64_t paramCount, const MessageParam* params) {
    // Anything else, false or another type or more than one, keeps the plain form.
    return paramCount == 1 && params != nullptr && params[0].type == MessageParamType::Boolean &&
           params[0].number == 1.0;
}

namespace {

void Send(IWrapperHost& host, const char* messageId, const ParamMap& params, double asyncId) {
    const std::vector<NamedMessageParam> records = BuildParamArray(params);
    host.SendPageMessage(messageId, records.size(), records.empty() ? nullptr : records.data(), asyncId);
}

constexpr std::string_view kInit = "init";
constexpr std::string_view kPollGamepadState = "poll-gamepad-state";
constexpr std::string_view kPlayEffect = "play-effect";
constexpr std::string_view kResetEffects = "reset-effects";
constexpr double kEventAsyncId = -1.0;

}  // namespace

void WrapperExtension::SendReply(const ParamMap& params, double asyncId) { Send(*host, "", params, asyncId); }

void WrapperExtension::SendEvent(const char* messageId, const ParamMap& params) {
    Send(*host, messageId, params, kEventAsyncId);
}

void WrapperExtension::DispatchPageMessage(const char* messageId, std::uint64_t paramCount,
                                           const MessageParam* params, double asyncId) {
    const std::string_view id(messageId, std::strlen(messageId));
    // Each handler reads the parameters it takes; polls and other ids never read theirs.
    if (id == kInit) {
        reportForm = AsksForExtendedReports(paramCount, params) ? ReportForm::Extended : ReportForm::Plain;
        StartInput(asyncId);
    } else if (id == kPollGamepadState) {
        PollGamepadState();
    } else if (id == kPlayEffect) {
        PlayEffect(params, paramCount, asyncId);
    } else if (id == kResetEffects) {
        ResetEffects(params, paramCount, asyncId);
    }
    // Any other id is not ours to answer.
}
