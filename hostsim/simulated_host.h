// The host application's side, as the module sees it: the table of
// operations it calls, and the routing of the page's messages to the
// extension. Every call becomes a record, stamped with the scenario time.
#pragma once

#include "platform/gameinput_interface.h"
#include "platform/host_interface.h"
#include "record_writer.h"

#include <map>
#include <string>
#include <vector>

class SimulatedHost final : public IWrapperHost {
public:
    explicit SimulatedHost(RecordWriter& writer) : writer_(writer) {}

    // Scenario time, in milliseconds, of the records that follow.
    void SetTime(double timeMs) { timeMs_ = timeMs; }

    // A message from the page to the extension, with its positional
    // parameters. Polls are the page's steady beat and are not recorded.
    void DeliverPageMessage(IExtension& extension, const std::string& messageId, double asyncId,
                            const std::vector<MessageParam>& params = {});

    // A SetRumbleState the module made on the pad with this device id text,
    // recorded under the index the module's connection line gave it.
    void Rumbled(const std::string& idText, const GameInputRumbleParams& state);

    void SetComponentName(const char* name) override;
    void SendPageMessage(const char* messageId, std::uint64_t paramCount, const NamedMessageParam* params,
                         double asyncId) override;
    void HostPlace3() override { Unexpected(3); }
    void HostPlace4() override { Unexpected(4); }
    void HostPlace5() override { Unexpected(5); }
    void SetStartupOption(std::int32_t value) override;
    void HostPlace7() override { Unexpected(7); }
    void HostPlace8() override { Unexpected(8); }
    void HostPlace9() override { Unexpected(9); }
    void HostPlace10() override { Unexpected(10); }
    void HostLog(LogLevel level, const char* text) override;

private:
    Record Stamped(const char* kind) const;
    void Learn(const char* text);
    void Unexpected(int place);

    RecordWriter& writer_;
    double timeMs_ = 0.0;
    std::map<std::string, int> indexOfId_;  // from the module's connection lines
};

inline constexpr char kPollMessage[] = "poll-gamepad-state";
