// A tester the test plays, for the field test in-process: each prompt it is
// shown, found by a part of its text, sets what it does at the polls that
// follow it, on the stand-in or at the console. Its polls wait for nothing:
// each sets the driven clock to its tick's time, as scenarios do.
#pragma once

#include "field_test.h"
#include "standin/driven_clock.h"

#include <cmath>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScriptedTester final : public TesterConsole, public PollClock {
public:
    using Act = std::function<void()>;
    // What to do this many polls after the prompt.
    struct Timed {
        std::size_t polls;
        Act act;
    };

    explicit ScriptedTester(double pollsPerSecond) : pollsPerSecond_(pollsPerSecond) {}

    // The next prompt holding `part` that no rule has taken yet takes this one.
    void On(std::string part, std::vector<Timed> acts) { rules_.push_back({std::move(part), std::move(acts), false}); }
    // An act that types a line, as a tester does at the console ("" is Enter).
    Act Type(std::string line) {
        return [this, line = std::move(line)] { typed_.push_back(line); };
    }
    // No standard input: closed from the start.
    void CloseInput() { closed_ = true; }

    void Say(const std::string& line) override {
        said.push_back(line);
        if (!line.starts_with("[")) return;
        for (Rule& rule : rules_) {
            if (rule.taken || line.find(rule.part) == std::string::npos) continue;
            rule.taken = true;
            for (const Timed& timed : rule.acts) due_.push_back({tick_ + timed.polls, timed.act});
            return;
        }
    }
    std::optional<std::string> TakeLine() override {
        if (typed_.empty()) return std::nullopt;
        std::string line = std::move(typed_.front());
        typed_.pop_front();
        return line;
    }
    bool Closed() override { return closed_ && typed_.empty(); }

    bool WaitFor(std::size_t tick) override {
        tick_ = tick;
        SetDrivenClock(MicrosecondsAt(tick));
        // In the order they were set, each once its poll has come.
        for (std::size_t at = 0; at < due_.size();) {
            if (due_[at].first > tick) {
                ++at;
                continue;
            }
            const Act act = due_[at].second;
            due_.erase(due_.begin() + static_cast<std::ptrdiff_t>(at));
            act();
        }
        return true;
    }

    std::int64_t MicrosecondsAt(std::size_t tick) const {
        return std::llround(static_cast<double>(tick) * 1e6 / pollsPerSecond_);
    }
    std::size_t Tick() const { return tick_; }

    std::vector<std::string> said;  // every line the field test showed

private:
    struct Rule {
        std::string part;
        std::vector<Timed> acts;
        bool taken;
    };
    double pollsPerSecond_;
    std::size_t tick_ = 0;
    std::vector<Rule> rules_;
    std::vector<std::pair<std::size_t, Act>> due_;
    std::deque<std::string> typed_;
    bool closed_ = false;
};
