// The tester library that the stand-in loads for a script
// (standin/scripted_tester.h): a scenario file's steps played on the
// stand-in, one tick at each of the module's Dispatch calls, so that a
// program run as a tester runs it (the check program's field test) meets
// hands that come at the same polls in every run, however loaded the
// machine. The page's own steps of a scenario are not a tester's and are
// not played. Its polls are 60 a second, as the field test's are unless told
// otherwise; GAMEINPUT_STANDIN_TESTER_RATE says another rate.
#include "scenario.h"
#include "scenario_player.h"
#include "standin/driven_clock.h"
#include "standin/scripted_tester.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#if defined(_WIN32)
#define TESTER_EXPORT extern "C" __declspec(dllexport)
#else
#define TESTER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

std::optional<Scenario> scenario;
std::unique_ptr<ScenarioPlayer> player;
std::size_t tick = 0;

double Rate() {
    const char* text = std::getenv("GAMEINPUT_STANDIN_TESTER_RATE");
    const double rate = text != nullptr ? std::atof(text) : 0.0;
    return rate >= 1.0 && rate <= 1000.0 ? rate : 60.0;
}

}  // namespace

TESTER_EXPORT int StandInTesterStart(FakeGameInputControl* control, const char* script) {
    try {
        scenario = LoadScenario(script);
    } catch (const ScenarioError& error) {
        std::fprintf(stderr, "standin-tester: %s\n", error.what());
        return 1;
    }
    // Readings on the script's time, as scenarios have them.
    control->SetClock(DrivenClockMicroseconds);
    player = std::make_unique<ScenarioPlayer>(*scenario, *control, Rate());
    player->AddPads();
    player->Play(0, [](const SendStep&) {});
    return 0;
}

TESTER_EXPORT void StandInTesterDispatched() {
    if (player != nullptr && tick < player->PollCount()) player->Play(++tick, [](const SendStep&) {});
}
