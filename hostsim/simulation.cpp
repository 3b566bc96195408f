#include "simulation.h"

#include "command_line.h"
#include "driven_clock.h"
#include "module_library.h"
#include "platform/program.h"
#include "record_writer.h"
#include "scenario.h"
#include "scenario_player.h"
#include "simulated_host.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

constexpr double kInitAsyncId = 1.0;
constexpr double kPostAsyncId = -1.0;  // what the page passes with a message it expects no reply to

// Time as it is printed: milliseconds to three decimals, from the tick count
// alone, so that two runs of a scenario give the same text.
double PrintedTimeMs(std::size_t tick, double pollsPerSecond) {
    return std::round(static_cast<double>(tick) * 1000000.0 / pollsPerSecond) / 1000.0;
}

// False when the module made no extension.
bool Play(const Scenario& scenario, const Options& options, WrapperExtInitFunction entry, std::ostream& out) {
    RecordWriter writer(out, options.json ? OutputForm::Json : OutputForm::Readable);
    // The module keeps the host for the life of the process; the process ends
    // with this run, after Shutdown, the module's last call.
    SimulatedHost host(writer);
    FakeGameInputControl& gameInput = *GetFakeGameInputControl();
    ScenarioPlayer player(scenario, gameInput, options.rate);
    player.AddPads();
    struct Listening {
        SimulatedHost& host;
        const ScenarioPlayer& player;
    } listening{host, player};
    gameInput.SetRumbleListener(
        [](void* context, FakeDevice device, const GameInputRumbleParams& state) {
            auto& heard = *static_cast<Listening*>(context);
            heard.host.Rumbled(heard.player.IdText(device), state);
        },
        &listening);

    const auto start = std::chrono::steady_clock::now();
    host.SetTime(0.0);
    IExtension* extension = entry(&host);
    if (extension == nullptr) {
        return false;
    }
    const auto send = [&](const SendStep& message) {
        std::vector<MessageParam> params;
        for (const PageParam& param : message.params) {
            params.push_back({param.type, 0, param.number,
                              param.type == MessageParamType::String ? param.text.c_str() : nullptr});
        }
        host.DeliverPageMessage(*extension, message.messageId, message.asyncId, params);
    };
    // As the page companion does, "init" asks for extended reports unless told not to.
    const std::vector<MessageParam> initParams =
        options.plainReports ? std::vector<MessageParam>{}
                             : std::vector<MessageParam>{{MessageParamType::Boolean, 0, 1.0, nullptr}};
    const std::size_t polls = player.PollCount();
    for (std::size_t tick = 0; tick <= polls; ++tick) {
        if (!options.fast) {
            std::this_thread::sleep_until(start + std::chrono::duration<double, std::milli>(player.TickTimeMs(tick)));
        }
        host.SetTime(PrintedTimeMs(tick, options.rate));
        // The module's clock is scenario time too, so effects end at the same poll in every run.
        SetDrivenClock(std::llround(player.TickTimeMs(tick) * 1000.0));
        player.Play(tick, send);
        if (tick == 0) {
            host.DeliverPageMessage(*extension, "init", kInitAsyncId, initParams);
        } else {
            host.DeliverPageMessage(*extension, kPollMessage, kPostAsyncId);
        }
        gameInput.ClearCalls();  // the stand-in's call record is for tests; here it would only grow
        writer.Flush();
    }
    extension->Shutdown();
    writer.Flush();
    gameInput.SetRumbleListener(nullptr, nullptr);
    return true;
}

}  // namespace

int RunHostSimulator(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    Options options;
    Scenario scenario;
    try {
        options = ParseCommandLine(arguments);
        if (options.help) {
            out << kUsage;
            return kRunCompleted;
        }
        scenario = LoadScenario(options.scenarioPath.value_or(ProgramFolder() + "scenarios/default.scenario"));
    } catch (const UsageError& error) {
        err << "hostsim: " << error.what() << "\n" << kUsage;
        return kBadInput;
    } catch (const ScenarioError& error) {
        err << error.what() << "\n";
        return kBadInput;
    }

    std::string error;
    const WrapperExtInitFunction entry = LoadModuleEntry(DrivenClockModuleBesideProgram(), error);
    if (entry == nullptr) {
        err << "hostsim: " << error << "\n";
        return kModuleUnavailable;
    }
    if (!Play(scenario, options, entry, out)) {
        err << "hostsim: WrapperExtInit returned no extension\n";
        return kModuleUnavailable;
    }
    return kRunCompleted;
}
