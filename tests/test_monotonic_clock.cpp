// The clock effects are timed by: a counter's ticks to microseconds, exact at
// every frequency a machine has and after any uptime; and the clock this
// build ships: steps below a millisecond, and read against the system's own
// (on Windows also against its uptime).
#include "gameinput/platform/monotonic_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

constexpr std::int64_t kDay = 86400;

TEST(ClockConversionTest, TicksBecomeWholeMicrosecondsRoundedDownAfterAnyUptime) {
    const struct {
        const char* name;
        std::int64_t ticks;
        std::int64_t frequency;
        std::int64_t microseconds;
    } cases[] = {
        {"the start", 0, 10000000, 0},
        {"a tenth of a microsecond at 10 MHz", 1, 10000000, 0},
        {"just under a microsecond", 9, 10000000, 0},
        {"a microsecond", 10, 10000000, 1},
        {"a microsecond and a half, rounded down", 15, 10000000, 1},
        {"a tick short of a second", 9999999, 10000000, 999999},
        {"a second and a half", 15000000, 10000000, 1500000},
        {"30 days and a fraction at 10 MHz", 30 * kDay * 10000000 + 1234567, 10000000, 2592000123456},
        {"the counter's last value at 10 MHz", INT64_MAX, 10000000, 922337203685477580},
        {"half a second at 3.579545 MHz", 1789772, 3579545, 499999},
        {"30 days and a fraction at 3.579545 MHz", 30 * kDay * 3579545 + 1000000, 3579545, 2592000279365},
        {"a second and a fraction at 2.992549163 GHz", 3000000123, 2992549163, 1002489},
        {"31 days and a tick short of a second at 2.992549163 GHz", 31 * kDay * 2992549163 + 2992549162,
         2992549163, 2678400999999},
        {"45 days and a tick short of a second at 19.2 MHz", 45 * kDay * 19200000 + 19199999, 19200000,
         3888000999999},
        {"nanoseconds, as the native clock counts them, just past a second", 1000000999, 1000000000, 1000000},
        {"nanoseconds after 400 days", 400 * kDay * 1000000000 + 999, 1000000000, 34560000000000},
        {"microseconds stay as they are", 2 * kDay * 1000000 + 7, 1000000, 172800000007},
        {"a counter of whole seconds", 123456789, 1, 123456789000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::MicrosecondsFromTicks(c.ticks, c.frequency), c.microseconds) << c.name;
    }
}

// Bounds wide enough for any machine, however loaded: at least half the
// sleep, at most twice what the system's clock saw around it. A clock in
// milliseconds, or one that moves in whole seconds, falls outside.
TEST(ShippedClockTest, AShortSleepReadsAsTheSystemsOwnClockSeesIt) {
    using std::chrono::steady_clock;
    constexpr std::int64_t kSleep = 100000;
    const steady_clock::time_point systemBefore = steady_clock::now();
    const std::int64_t before = platform::MonotonicMicroseconds();
    std::this_thread::sleep_for(std::chrono::microseconds(kSleep));
    const std::int64_t after = platform::MonotonicMicroseconds();
    const std::int64_t system =
        std::chrono::duration_cast<std::chrono::microseconds>(steady_clock::now() - systemBefore).count();
    EXPECT_GE(after - before, kSleep / 2);
    EXPECT_LE(after - before, 2 * system);
}

// The clock resolves microseconds, as the counters it reads do: read in a
// tight loop, it takes steps below a millisecond. A clock of the system's
// millisecond tick count (times 1000) steps by 1 to 16 ms and fails. The
// loop ends after 100 steps or 200 ms by the clock, whichever comes first.
TEST(ShippedClockTest, StepsByLessThanAMillisecond) {
    const std::int64_t start = platform::MonotonicMicroseconds();
    std::int64_t last = start;
    std::int64_t smallest = INT64_MAX;
    for (int steps = 0; steps < 100 && last - start < 200000;) {
        const std::int64_t now = platform::MonotonicMicroseconds();
        if (now == last) continue;
        smallest = std::min(smallest, now - last);
        last = now;
        ++steps;
    }
    EXPECT_LT(smallest, 1000) << "the smallest step, in microseconds";
}

#if defined(_WIN32)
// Two readings of one uptime: the system's own tick count in milliseconds
// and the shipped clock, which must read the whole 64-bit performance
// counter. Under Wine, where these tests run, both count the host's
// monotonic time from its boot, the counter at 10 MHz. A clock that kept the
// counter's low 32 bits alone would fall 429.5 s behind every 7 min 9.5 s of
// uptime, far beyond what two clocks of one uptime may disagree by: the tick
// count's steps of up to 16 ms, the readings' order on a busy machine, and
// two oscillators' rates (a thousandth, twice what a time service may slew).
TEST(ShippedClockTest, ReadsTheUptimeTheSystemsTickCountReads) {
    const auto before = static_cast<std::int64_t>(GetTickCount64());
    const std::int64_t clock = platform::MonotonicMicroseconds() / 1000;
    const auto after = static_cast<std::int64_t>(GetTickCount64());
    const std::int64_t tolerance = 1000 + after / 1000;
    EXPECT_GE(clock, before - tolerance) << "ms of uptime, by the tick count " << before << " to " << after;
    EXPECT_LE(clock, after + tolerance) << "ms of uptime, by the tick count " << before << " to " << after;
    if (after < 430000) {
        std::printf("the system has been up %lld ms: a counter cut to 32 bits shows only after 429,497 ms\n",
                    static_cast<long long>(after));
    }
}
#endif

}  // namespace
