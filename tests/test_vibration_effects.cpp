// "play-effect" and "reset-effects": rumble set and stopped at host calls on
// the driven clock, one reply per request, zeros before any reference goes.
#include "module_fixture.h"

#include <bit>
#include <sstream>

namespace {

constexpr double kAsync = 7.0;
const std::string kRumbleA = "A.SetRumbleState(1, 0.5, 0, 0)";
const std::string kStillA = "A.SetRumbleState(0, 0, 0, 0)";

std::string Reply(const char* result, double asyncId = kAsync) {
    const bool ok = std::string(result) != "invalid-parameter";
    return std::string("SendPageMessage(\"\", 2, [isOk:Boolean=") + (ok ? "1" : "0") + ", result:String=\"" +
           result + "\"], " + DescribeNumber(std::bit_cast<std::uint64_t>(asyncId)) + ")";
}

// Pads A and B (all four motors) connected and input started at 1000 ms.
class VibrationTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        a = AddPad("A", 0x0a, "Pad A");
        b = AddPad("B", 0x0b, "Pad B");
        fake->Connect(a);
        fake->Connect(b);
        At(1000);
        Init();
        Clear();
    }
    void Play(const Params& params, double asyncId = kAsync) { Send("play-effect", params, asyncId); }
    void Reset(double index, double asyncId) { Send("reset-effects", {NumberParam(index)}, asyncId); }
    void PollAt(double milliseconds) {
        At(milliseconds);
        Poll();
    }
    // A 1000 ms dual-rumble on A, strong 1 and weak 0.5, from 1000 ms.
    void Rumble() {
        Play({NumberParam(0), StringParam("dual-rumble"), NumberParam(1000), NumberParam(0), NumberParam(1),
              NumberParam(0.5)});
    }

    static std::string Milliseconds(double at) {
        std::ostringstream text;
        text.precision(10);
        text << at;
        return text.str();
    }
    // The traffic since the last call of this, each line tagged with the call it came at.
    Lines Tagged(const std::string& call) {
        Lines tagged;
        const Lines all = Traffic();
        for (; tagSeen < all.size(); ++tagSeen) tagged.push_back(call + ": " + all[tagSeen]);
        return tagged;
    }
    void Clear() {
        ModuleTest::Clear();
        tagSeen = 0;
    }

    FakeDevice a = 0;
    FakeDevice b = 0;
    std::size_t tagSeen = 0;
};

TEST_F(VibrationTest, EffectsRumbleFromTheirStartAndStopAtTheFirstCallAtOrAfterTheirEnd) {
    const struct {
        const char* name;
        Params params;  // after the index 0
        std::vector<double> pollsAt;
        Lines traffic;
    } cases[] = {
        {"a dual-rumble drives the low and high motors only",
         {StringParam("dual-rumble"), NumberParam(100), NumberParam(0), NumberParam(1), NumberParam(0.5),
          NumberParam(0.75), NumberParam(1)},
         {1050, 1099.999, 1100, 1150},
         {"play: " + kRumbleA, "1100: " + kStillA, "1100: " + Reply("complete")}},
        {"a trigger-rumble drives all four",
         {StringParam("trigger-rumble"), NumberParam(100), NumberParam(0), NumberParam(0.5), NumberParam(0.25),
          NumberParam(0.75), NumberParam(1)},
         {1100},
         {"play: A.SetRumbleState(0.5, 0.25, 0.75, 1)", "1100: " + kStillA, "1100: " + Reply("complete")}},
        {"a start delay waits, and the duration counts from the call that started it",
         {StringParam("dual-rumble"), NumberParam(100), NumberParam(50), NumberParam(1), NumberParam(0.5)},
         {1049, 1060, 1159, 1160},
         {"1060: " + kRumbleA, "1160: " + kStillA, "1160: " + Reply("complete")}},
        {"a duration of 0 completes at once without rumble",
         {StringParam("dual-rumble"), NumberParam(0), NumberParam(100), NumberParam(1), NumberParam(1)},
         {1200},
         {"play: " + Reply("complete")}},
        {"parameters left off count as 0",
         {StringParam("trigger-rumble")},
         {1001},
         {"play: " + Reply("complete")}},
        {"a negative duration is clamped to 0",
         {StringParam("dual-rumble"), NumberParam(-5), NumberParam(0), NumberParam(1)},
         {1001},
         {"play: " + Reply("complete")}},
        {"a duration beyond 5 s is clamped to 5 s, a negative delay to 0",
         {StringParam("dual-rumble"), NumberParam(9000), NumberParam(-100), NumberParam(1), NumberParam(0.5)},
         {5999.999, 6000},
         {"play: " + kRumbleA, "6000: " + kStillA, "6000: " + Reply("complete")}},
        {"a delay beyond 5 s is clamped to 5 s",
         {StringParam("dual-rumble"), NumberParam(10), NumberParam(1e300), NumberParam(1), NumberParam(0.5)},
         {5999.999, 6000, 6010},
         {"6000: " + kRumbleA, "6010: " + kStillA, "6010: " + Reply("complete")}},
        {"a duration of less than a microsecond still ends at a later call only",
         {StringParam("dual-rumble"), NumberParam(0.0001), NumberParam(0), NumberParam(1), NumberParam(0.5)},
         {1000, 1000.001},
         {"play: " + kRumbleA, "1000.001: " + kStillA, "1000.001: " + Reply("complete")}},
        {"magnitudes 0 and 1 and -0 are in range",
         {StringParam("trigger-rumble"), NumberParam(10), NumberParam(0), NumberParam(0), NumberParam(1),
          NumberParam(-0.0), NumberParam(1)},
         {1010},
         {"play: A.SetRumbleState(0, 1, -0, 1)", "1010: " + kStillA, "1010: " + Reply("complete")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Params params = {NumberParam(0)};
        params.insert(params.end(), c.params.begin(), c.params.end());
        Play(params);
        Lines traffic = Tagged("play");
        for (const double at : c.pollsAt) {
            PollAt(at);
            const Lines more = Tagged(Milliseconds(at));
            traffic.insert(traffic.end(), more.begin(), more.end());
        }
        EXPECT_EQ(traffic, c.traffic);
    }
}

}  // namespace
