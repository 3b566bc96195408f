// When a live run polls: each poll at its tick's time at the rate, as the
// page's frames come. The check program waits in real time and stops at
// Ctrl+C; a test drives the stand-in at each tick instead, and waits for nothing.
#pragma once

#include "platform/program.h"

#include <chrono>
#include <cstddef>
#include <thread>

class PollClock {
public:
    virtual ~PollClock() = default;
    // Waits until poll `tick` (1 the first) is due; false when the run is to
    // stop at once, before that poll.
    virtual bool WaitFor(std::size_t tick) = 0;
};

// Real time, from the first wait on; Ctrl+C stops (StopOnInterrupt).
class SteadyPollClock final : public PollClock {
public:
    explicit SteadyPollClock(double pollsPerSecond) : pollsPerSecond_(pollsPerSecond) {}

    bool WaitFor(std::size_t tick) override {
        if (Interrupted()) return false;
        if (!started_) {
            start_ = std::chrono::steady_clock::now();
            started_ = true;
        }
        std::this_thread::sleep_until(start_ +
                                      std::chrono::duration<double>(static_cast<double>(tick) / pollsPerSecond_));
        return !Interrupted();
    }

private:
    double pollsPerSecond_;
    bool started_ = false;
    std::chrono::steady_clock::time_point start_;
};
