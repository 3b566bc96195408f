// Plays a scenario's steps on the GameInput stand-in, tick by tick. Tick 0
// is the page's "init" at time 0; ticks 1 to PollCount() are its polls.
// Between two ticks each step of a controller takes effect at its own time,
// with the driven clock set to it, so that the stand-in's reading of it has
// that time; a pad told to report at a rate makes a reading at each of its
// times, mid-motion or unchanged. The page's own messages go at the tick.
#pragma once

#include "scenario.h"

#include <functional>
#include <optional>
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

    // Plays everything up to this tick's time in time order (steps of one
    // time in file order, then the readings of pads that report at a rate),
    // each at its own time, and moves sticks, triggers and axes to where
    // they are at this tick's time; the driven clock is then at that time.
    // Page messages of the scenario due by then go to `send`, in file order,
    // and after them its focus changes, which the output marks, to `focus`.
    void Play(std::size_t tick, const std::function<void(const SendStep&)>& send,
              const std::function<void(const FocusStep&)>& focus = {});

private:
    // A stick axis, trigger or other axis on its way to a target.
    struct Motion {
        std::size_t pad = 0;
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
    void Move(std::size_t pad, float& control, double to, double startMs, double overMs);
    // The pad's motions where they are at `nowMs`; those finished are done.
    void MoveTo(std::size_t pad, double nowMs);
    // The stand-in takes the pad's state: a reading when it changed.
    void Give(std::size_t pad, double nowMs);
    void Apply(const Step& step);
    // A step's own time, or this tick's for one that falls on it.
    double StepTimeMs(const Step& step, std::size_t tick) const;
    // The time of the pad's next reading at its rate; none without one.
    std::optional<double> NextReportMs(std::size_t pad) const;

    const Scenario& scenario_;
    FakeGameInputControl& gameInput_;
    const double pollsPerSecond_;
    std::vector<FakeDevice> devices_;
    std::vector<PadState> states_;
    std::vector<Motion> motions_;
    std::vector<std::size_t> connected_;  // the pads connected, in the order they came in
    // Each pad's rate of readings: from `fromMs` on, every 1000 / hz ms;
    // `made` of them so far. And when the player last made it a reading.
    struct Rate {
        double hz = 0.0;
        double fromMs = 0.0;
        std::uint64_t made = 0;
    };
    std::vector<Rate> rates_;
    std::vector<std::optional<double>> readingAtMs_;
    std::size_t nextStep_ = 0;
};
