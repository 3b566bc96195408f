// The host application's side, as the module sees it: the table of
// operations it calls, and the routing of the page's messages to the
// extension. Every call becomes a record, stamped with the scenario time.
#pragma once

#include "gameinput/platform/gameinput_interface.h"
#include "gameinput/page_messages.h"
#include "standin/host_table.h"
#include "record_writer.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class SimulatedHost final : public StandInHost {
public:
    explicit SimulatedHost(RecordWriter& writer) : writer_(writer) {}

    // Calls the module's entry with this host. As the host application
    // does, the extension is kept for the life of the process (the module
    // is never asked to destroy one); null when the module made none.
    IExtension* StartExtension(WrapperExtInitFunction entry);

    // Scenario time, in milliseconds, of the records that follow.
    void SetTime(double timeMs) { timeMs_ = timeMs; }

    // A message from the page to the extension, with its positional
    // parameters. Polls are the page's steady beat and are not recorded.
    void DeliverPageMessage(IExtension& extension, const std::string& messageId, double asyncId,
                            const std::vector<MessageParam>& params = {});

    // The pad a SetRumbleState was made on: what tells it from others, what
    // GameInput calls it ("" for none), and among the pads connected under
    // that name, how many came before it.
    struct RumbledPad {
        std::string device;
        std::string name;
        std::size_t namesakesBefore = 0;
    };
    // Recorded under the index the reports show the pad at, as a page learns
    // it: see IndexOf.
    void Rumbled(const RumbledPad& pad, const GameInputRumbleParams& state);

    void SetComponentName(const char* name) override;
    void SendPageMessage(const char* messageId, std::uint64_t paramCount, const NamedMessageParam* params,
                         double asyncId) override;
    void SetStartupOption(std::int32_t value) override;
    void HostLog(LogLevel level, const char* text) override;
    // The module has no business here; shown so that it cannot go unseen.
    void UnusedSlot(int slot) override;

    // The host application's window lost the focus or got it back.
    void FocusChanged(bool hasFocus);

    // A record of the program's own among the host's, as they come.
    void Write(const Record& record);
    // Shown every record as it is written: for a program that reads the
    // module's messages as a page would, such as the field test.
    void Observe(std::function<void(const Record&)> observer) { observer_ = std::move(observer); }

    // The Boolean "isOk" of the reply to this async id; none before it came.
    std::optional<bool> ReplyIsOk(double asyncId) const;
    // The text of the last line the module logged at Error; "" before any.
    const std::string& LastErrorLine() const { return lastErrorLine_; }

private:
    Record Stamped(const char* kind) const;
    void Emit(const Record& record);
    void LearnIndices(const char* messageId, std::uint64_t paramCount, const NamedMessageParam* params);
    std::optional<double> IndexOf(const RumbledPad& pad);

    // The pad a report last showed at an index, until the page hears the
    // index is free: its "id", and when it appeared there.
    struct Shown {
        std::string name;
        std::uint64_t appeared;
    };

    RecordWriter& writer_;
    double timeMs_ = 0.0;
    std::map<double, Shown> shown_;
    std::uint64_t appearances_ = 0;
    std::map<std::string, double> indexOfDevice_;  // the pads a rumble has been matched to an index
    std::map<double, bool> replies_;
    std::string lastErrorLine_;
    std::function<void(const Record&)> observer_;
};

inline constexpr double kInitAsyncId = 1.0;
inline constexpr double kPostAsyncId = -1.0;  // what the page passes with a message it expects no reply to

// Time as it is printed: milliseconds to three decimals, from the tick count
// alone, so that two runs give the same text.
inline double PrintedTimeMs(std::size_t tick, double pollsPerSecond) {
    return std::round(static_cast<double>(tick) * 1000000.0 / pollsPerSecond) / 1000.0;
}

// As the page companion does, "init" asks for extended reports (one Boolean
// true) unless told to ask for plain ones (none) or frame reports (two); a
// third Boolean true asks for background input too.
inline std::vector<MessageParam> InitParams(bool plainReports, bool frames = false, bool backgroundInput = false) {
    if (plainReports) return {};
    const MessageParam yes{MessageParamType::Boolean, 0, 1.0, nullptr};
    const MessageParam no{MessageParamType::Boolean, 0, 0.0, nullptr};
    if (backgroundInput) return {yes, frames ? yes : no, yes};
    if (frames) return {yes, yes};
    return {yes};
}
