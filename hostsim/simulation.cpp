#include "simulation.h"

#include "command_line.h"
#include "standin/driven_clock.h"
#include "live.h"
#include "standin/module_library.h"
#include "platform/program.h"
#include "record_writer.h"
#include "scenario.h"
#include "scenario_player.h"
#include "simulated_host.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

// False when the module made no extension.
bool Play(const Scenario& scenario, const Options& options, WrapperExtInitFunction entry, std::ostream& out) {
    RecordWriter writer(out, options.json ? OutputForm::Json : OutputForm::Readable);
    // The module keeps the host for the life of the process; the process ends
    // with this run, after Shutdown, the module's last call.
    SimulatedHost host(writer);
    FakeGameInputControl& gameInput = *GetFakeGameInputControl();
    gameInput.SetClock(DrivenClockMicroseconds);  // its readings on the module's clock, scenario time
    ScenarioPlayer player(scenario, gameInput, options.rate);
    player.AddPads();
    struct Listening {
        SimulatedHost& host;
        const ScenarioPlayer& player;
    } listening{host, player};
    gameInput.SetRumbleListener(
        [](void* context, FakeDevice device, const GameInputRumbleParams& state) {
            auto& heard = *static_cast<Listening*>(context);
            const PadDefinition* pad = heard.player.PadOf(device);
            heard.host.Rumbled({pad ? pad->label : "", pad ? pad->displayName.value_or("") : "",
                                heard.player.NamesakesBefore(device)},
                               state);
        },
        &listening);

    const auto start = std::chrono::steady_clock::now();
    host.SetTime(0.0);
    IExtension* extension = host.StartExtension(entry);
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
    const std::vector<MessageParam> initParams = InitParams(options.plainReports, options.frames, options.backgroundInput);
    const auto focus = [&](const FocusStep& change) { host.FocusChanged(change.hasFocus); };
    const std::size_t polls = player.PollCount();
    for (std::size_t tick = 0; tick <= polls; ++tick) {
        if (!options.fast) {
            std::this_thread::sleep_until(start + std::chrono::duration<double, std::milli>(player.TickTimeMs(tick)));
        }
        host.SetTime(PrintedTimeMs(tick, options.rate));
        // The module's clock is scenario time too, so effects end at the same
        // poll in every run; the player leaves it at the tick's time.
        player.Play(tick, send, focus);
        if (tick == 0) {
            host.DeliverPageMessage(*extension, IdOf(PageMessage::Init), kInitAsyncId, initParams);
        } else {
            host.DeliverPageMessage(*extension, IdOf(PageMessage::PollGamepadState), kPostAsyncId);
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
            out << Usage(Program::Simulator);
            return kRunCompleted;
        }
        if (options.live) {
            return RunLive(options, Program::Simulator, out, err);
        }
        scenario = LoadScenario(options.scenarioPath.value_or(ProgramFolder() + "scenarios/default.scenario"));
    } catch (const UsageError& error) {
        err << "hostsim: " << error.what() << "\n" << Usage(Program::Simulator);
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
