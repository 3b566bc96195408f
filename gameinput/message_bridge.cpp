/*
 * Turns the module's parameter values into records for the host, and routes messages from the page
 * to the extension's handlers. An outgoing ParamMap becomes an array of records that point into
 * the map, so map and array both live until the host call returns. Effect replies build their two
 * records on the stack instead. An incoming id is looked up in kPageMessages, and a match runs one
 * handler with the request's asyncId where it takes one.
 */
#include "message_bridge.h"

#include "extension.h"

#include <cstring>
#include <string_view>

namespace {

// The record borrows `name` and the value's text, so both must stay in place, unchanged, until the
// record has been used.
NamedMessageParam RecordOf(const char* name, const MessageValue& value) {
    NamedMessageParam record{};
    record.name = name;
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
    return record;
}

}  // namespace

std::vector<NamedMessageParam> BuildParamArray(const ParamMap& params) {
    std::vector<NamedMessageParam> records;
    records.reserve(params.size());
    // Bound by reference on purpose: with a copy, each record would point at strings destroyed at
    // the end of its pass.
    for (const auto& [name, value] : params) {
        records.push_back(RecordOf(name.c_str(), value));
    }
    return records;
}

namespace {

// Compares exactly: a Number holding 1.0 is not true, and a Boolean holding 0.5 is neither true
// nor false.
bool IsBoolean(const MessageParam& param, bool value) {
    return param.type == MessageParamType::Boolean && param.number == (value ? 1.0 : 0.0);
}

}  // namespace

InitRequest RequestedInit(std::uint64_t paramCount, const MessageParam* params) {
    // Anything else, false first, another type anywhere or more than three,
    // keeps the plain form and the default focus policy.
    if (params == nullptr || paramCount == 0 || paramCount > 3 || !IsBoolean(params[0], true)) {
        return {};
    }
    // Checked before any choice is made: [true, true, Number 1] gives plain reports, not frames.
    for (std::uint64_t at = 1; at < paramCount; ++at) {
        if (!IsBoolean(params[at], true) && !IsBoolean(params[at], false)) return {};
    }
    // The count is tested before each read. [true, false, true] gives extended reports with
    // background input.
    const ReportForm form = paramCount >= 2 && IsBoolean(params[1], true) ? ReportForm::Frames : ReportForm::Extended;
    return {form, paramCount == 3 && IsBoolean(params[2], true)};
}

namespace {

void Send(IWrapperHost& host, const char* messageId, const ParamMap& params, double asyncId) {
    const std::vector<NamedMessageParam> records = BuildParamArray(params);
    // An empty vector's data() need not be null, so no parameters is passed as null explicitly.
    host.SendPageMessage(messageId, records.size(), records.empty() ? nullptr : records.data(), asyncId);
}

}  // namespace

void WrapperExtension::SendReply(const ParamMap& params, double asyncId) { Send(*host, kReplyId, params, asyncId); }

void WrapperExtension::SendEvent(const char* messageId, const ParamMap& params) {
    Send(*host, messageId, params, kEventAsyncId);
}

void WrapperExtension::SendEffectReply(double asyncId, EffectResult result) {
    const EffectResultText& reply = TextOf(result);
    // No map sorts these records, so the build fails if the two names stop being in ascending
    // order.
    static_assert(std::string_view(kIsOkParameter) < std::string_view(kResultParameter), "records in name order");
    // The MessageValue temporaries are gone before the send; the text stays usable because it is
    // borrowed from `reply`, not held by them.
    const NamedMessageParam records[] = {
        RecordOf(kIsOkParameter, MessageValue::Boolean(reply.isOk)),
        RecordOf(kResultParameter, MessageValue::BorrowedString(reply.text)),
    };
    host->SendPageMessage(kReplyId, std::size(records), records, asyncId);
}

void WrapperExtension::DispatchPageMessage(const char* messageId, std::uint64_t paramCount,
                                           const MessageParam* params, double asyncId) {
    const std::string_view id(messageId, std::strlen(messageId));
    for (const PageMessageId& known : kPageMessages) {
        if (known.direction != MessageDirection::FromPage || known.id != id) {
            continue;
        }
        // Each handler reads the parameters it takes; polls never read theirs.
        switch (known.message) {
        case PageMessage::Init: {
            const InitRequest request = RequestedInit(paramCount, params);
            // Set before input starts, and replaced by every init: a later one without parameters
            // goes back to plain reports.
            reportForm = request.form;
            return StartInput(asyncId, request.backgroundInput);
        }
        case PageMessage::PollGamepadState:
            return PollGamepadState();
        case PageMessage::PlayEffect:
            return PlayEffect(params, paramCount, asyncId);
        case PageMessage::ResetEffects:
            return ResetEffects(params, paramCount, asyncId);
        case PageMessage::InputUpdate:
        case PageMessage::GamepadDisconnected:
            return;  // the module's own, never the page's
        }
    }
    // Any other id is not ours to answer.
}
