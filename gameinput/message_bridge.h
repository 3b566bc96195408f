// The module's end of the page channel: parameter values of outgoing
// messages and their records for the host. The messages themselves, by id,
// are in page_messages.h.
#pragma once

#include "page_messages.h"
#include "platform/host_interface.h"
#include "report_form.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct MessageValue {
    MessageParamType type = MessageParamType::Boolean;
    double number = 0.0;
    std::string text;
    const char* borrowedText = nullptr;  // a String's text kept by the sender, used instead of `text`

    static MessageValue Boolean(bool value) { return {MessageParamType::Boolean, value ? 1.0 : 0.0, {}}; }
    static MessageValue Number(double value) { return {MessageParamType::Number, value, {}}; }
    static MessageValue String(std::string value) { return {MessageParamType::String, 0.0, std::move(value)}; }
    // For a large text that outlives the send: it is not copied.
    static MessageValue BorrowedString(const char* value) { return {MessageParamType::String, 0.0, {}, value}; }

    const char* Text() const { return borrowedText != nullptr ? borrowedText : text.c_str(); }
};

// Named parameters in ascending unsigned byte order of their names (the order
// of std::string's comparison). Built from a list of pairs in which the first
// of a repeated name wins.
class ParamMap {
public:
    using Entries = std::map<std::string, MessageValue>;

    ParamMap() = default;
    ParamMap(std::initializer_list<std::pair<std::string, MessageValue>> pairs) {
        for (const auto& pair : pairs) {
            entries_.emplace(pair.first, pair.second);  // keeps an earlier entry of the same name
        }
    }

    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    Entries entries_;
};

// What the parameters of an "init" ask for, by exact Boolean records (a
// Boolean holding 1.0 is true, 0.0 false): [true] and [true, false] extended
// reports, [true, true] frame reports, either with a third Boolean, true for
// input while the process does not have the focus (false is the same as none);
// anything else plain reports with GameInput's default. Reads no record
// beyond the third, and none when there are more.
struct InitRequest {
    ReportForm form = ReportForm::Plain;
    bool backgroundInput = false;
};
InitRequest RequestedInit(std::uint64_t paramCount, const MessageParam* params);

// One record per entry, in the map's order, pointing into the map's names and
// texts: valid only while the map is unchanged. Replies to effect requests
// are the one message that does not come through here: their records are
// built on the stack from the same values (WrapperExtension::SendEffectReply),
// because ending an effect must need no memory, so that a pad's zeros and its
// reply always go out together whatever memory is left; a map and this array
// both take memory.
std::vector<NamedMessageParam> BuildParamArray(const ParamMap& params);
