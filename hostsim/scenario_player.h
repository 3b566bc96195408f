// Plays a scenario's steps on the GameInput stand-in, tick by tick. Tick 0
// is the page's "init" at time 0; ticks 1 to PollCount() are its polls.
#pragma once

#include "scenario.h"

#include <functional>
#include <string>
#include <vector>

class ScenarioPlayer {
public:
    ScenarioPlayer(const Scenario& scenario, FakeGameInputControl& gameInput, double pollsPerSecond);

    // The last poll is the first one at or after the end step.
    std::size_t PollCount() const { return TickOf(scenario_.endMs); }
    double TickTimeMs(std::size_t tick) const { return static_cast<double>(tick) * 1000.0 / pollsPerSecond_; }

    // Makes every pad of the scenario known to GameInput with its kind, none
    // connected yet.
    void AddPads();
    // The scenario's pad that AddPads made this device for; null for another.
    const PadDefinition* PadOf(FakeDevice device) const;
    // How many connected pads of the same display name were connected before it.
    std::size_t NamesakesBefore(FakeDevice device) const;

    // Runs the steps due at this tick in file order and moves sticks,
    // triggers and axes to where they are at this tick's time. Page messages of the
    // scenario go to `send`, in their place among the steps.
    void Play(std::size_t tick, const std::function<void(const SendStep&)>& send);

private:
    // A stick axis, trigger or other axis on its way to a target.
    struct Motion {
        float* control = nullptr;
        double from = 0.0;
        double to = 0.0;
        double startMs = 0.0;
        double overMs = 0.0;
    };

    // The tick whose time a step's time falls on: the first at or after it,
    // with half the printed precision (0.0005 ms) of slack, so that a time
    // copied from the output lands on that very poll.
    std::size_t TickOf(double timeMs) const;
    void Move(float& control, double to, double startMs, double overMs);
    void Apply(const Step& step, const std::function<void(const SendStep&)>& send);

    const Scenario& scenario_;
    FakeGameInputControl& gameInput_;
    const double pollsPerSecond_;
    std::vector<FakeDevice> devices_;
    std::vector<PadState> states_;
    std::vector<Motion> motions_;
    std::vector<std::size_t> connected_;  // the pads connected, in the order they came in
    std::size_t nextStep_ = 0;
};
