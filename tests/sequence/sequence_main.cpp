// Drives the module and the reference model with the same seeded random
// sequences of steps and compares, after every step, what the host and
// GameInput saw and which references are held. A failure prints the seed,
// the shortest failing prefix and a shorter sequence that still fails.
//
//   gameinput_sequence_tests [--seed=N] [--sequences=N]
//
// Sequence i of a run has the seed N+i, so --seed=<printed seed> --sequences=1
// replays a failure alone.
#include "model.h"
#include "module_driver.h"
#include "module_loader.h"
#include "steps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Fixed defaults make a run without arguments repeat the same sequences.
constexpr std::uint64_t kDefaultSeed = 20240611;
constexpr std::uint64_t kDefaultSequences = 3000;

// Both sides' observations after one step: the expected fields come from the model, the actual
// ones from the module. Faults have no expected side, because a single one is already a mismatch.
struct Mismatch {
    std::size_t step;  // 0 is loading; step k is steps[k - 1]
    std::vector<std::string> expected;
    std::vector<std::string> actual;
    std::string expectedHeld;
    std::string actualHeld;
    std::vector<std::string> faults;
    std::string expectedRumbling;
    std::string actualRumbling;
};

// Must run exactly once after each step, because taking the transcripts consumes them on both
// sides. The initializers follow the order of Mismatch's fields, which have types too alike for
// the compiler to notice a swap.
std::optional<Mismatch> Compare(std::size_t step, Model& model, ModuleDriver& module) {
    Mismatch found{step,
                   model.TakeTranscript(),
                   module.TakeTranscript(),
                   model.HeldReferences(),
                   module.HeldReferences(),
                   module.Faults(),
                   model.RumblingPads(),
                   module.RumblingPads()};
    if (found.expected == found.actual && found.expectedHeld == found.actualHeld && found.faults.empty() &&
        found.expectedRumbling == found.actualRumbling) {
        return std::nullopt;
    }
    return found;
}

// Runs the steps on a fresh extension and model; the first step whose
// observations differ ends the run.
std::optional<Mismatch> Run(WrapperExtInitFunction entry, const std::vector<PoolDevice>& devices,
                            const std::vector<Step>& steps) {
    // A fresh model and a fresh driver make each run start from the same state. The comparison
    // numbered 0 covers what loading alone did, before the first step is applied.
    Model model(devices);
    model.Load();
    ModuleDriver module(entry, devices);
    if (auto mismatch = Compare(0, model, module)) return mismatch;
    for (std::size_t at = 0; at < steps.size(); ++at) {
        model.Apply(steps[at]);
        module.Apply(steps[at]);
        // Counting from 1 makes the reported step equal to the number of steps needed to reach the
        // mismatch, which Report uses as the length of the prefix.
        if (auto mismatch = Compare(at + 1, model, module)) return mismatch;
    }
    return std::nullopt;
}

// Drops single steps for as long as the rest still fails.
std::vector<Step> Reduce(WrapperExtInitFunction entry, const std::vector<PoolDevice>& devices,
                         std::vector<Step> steps) {
    // Passes repeat until a whole one drops nothing, since removing one step can make another
    // needless. In the end no single step can go, though a pair together still might. Any mismatch
    // counts as failing, even one unlike the first.
    for (bool dropped = true; dropped;) {
        dropped = false;
        // Going from the end keeps the lower indices valid after an erase.
        for (std::size_t at = steps.size(); at-- > 0;) {
            std::vector<Step> shorter = steps;
            shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(at));
            if (Run(entry, devices, shorter)) {
                steps = std::move(shorter);
                dropped = true;
            }
        }
    }
    return steps;
}

// A transcript line with the bytes a terminal would garble written as \xNN.
std::string Shown(const std::string& line) {
    std::string text;
    for (const char c : line) {
        // Without the cast a byte such as 0xe9 could be a negative char and would be printed with
        // leading ff digits.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

void PrintSteps(const char* title, const std::vector<Step>& steps, const std::vector<PoolDevice>& devices) {
    std::printf("%s (%zu steps after loading):\n", title, steps.size());
    for (std::size_t at = 0; at < steps.size(); ++at) {
        // Numbered from 1 to match Mismatch::step, where 0 stands for loading.
        std::printf("  %3zu. %s\n", at + 1, DescribeStep(steps[at], devices).c_str());
    }
}

void PrintMismatch(const Mismatch& mismatch) {
    // A line diff of the step's transcript: "-" the model only, "+" the module only.
    const std::vector<std::string>& a = mismatch.expected;
    const std::vector<std::string>& b = mismatch.actual;
    // common[i][j] is the length of the longest common subsequence of a from i on and b from j on.
    // The extra row and column stay 0 for the empty tails, and the table is filled from the end
    // because each cell needs its later neighbours.
    std::vector<std::vector<std::size_t>> common(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    std::printf("at step %zu (- expected by the model, + done by the module):\n", mismatch.step);
    // Walks the table forwards and skips the side that keeps more lines in common. For a = {x, y}
    // and b = {y}, common[0][1] is 0 and common[1][0] is 1, so x is printed with "-" and y as
    // common. On a tie the "+" line comes first.
    for (std::size_t i = 0, j = 0; i < a.size() || j < b.size();) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            std::printf("    %s\n", Shown(a[i++]).c_str());
            ++j;
        } else if (j < b.size() && (i == a.size() || common[i][j + 1] >= common[i + 1][j])) {
            std::printf("  + %s\n", Shown(b[j++]).c_str());
        } else {
            std::printf("  - %s\n", Shown(a[i++]).c_str());
        }
    }
    if (mismatch.expectedHeld != mismatch.actualHeld) {
        std::printf("  * references expected held: \"%s\"\n    actually held:             \"%s\"\n",
                    mismatch.expectedHeld.c_str(), mismatch.actualHeld.c_str());
    }
    if (mismatch.expectedRumbling != mismatch.actualRumbling) {
        std::printf("  * pads expected rumbling: \"%s\"\n    actually rumbling:       \"%s\"\n",
                    mismatch.expectedRumbling.c_str(), mismatch.actualRumbling.c_str());
    }
    for (const std::string& fault : mismatch.faults) std::printf("  * GameInput fault: %s\n", fault.c_str());
}

void Report(WrapperExtInitFunction entry, const Sequence& sequence, const Mismatch& first, const char* program) {
    std::printf("FAILED: sequence with seed %llu differs from the model at step %zu of %zu\n",
                static_cast<unsigned long long>(sequence.seed), first.step, sequence.steps.size());
    std::printf("replay: %s --seed=%llu --sequences=1\n", program, static_cast<unsigned long long>(sequence.seed));
    std::printf("devices:\n");
    for (const PoolDevice& device : sequence.devices) std::printf("  %s\n", DescribeDevice(device).c_str());

    // Steps after the mismatch cannot have caused it. A mismatch while loading has step 0 and
    // gives an empty prefix.
    const std::vector<Step> prefix(sequence.steps.begin(),
                                   sequence.steps.begin() + static_cast<std::ptrdiff_t>(first.step));
    // This rerun happens in the same process, after the earlier sequences, and must fail again
    // before reducing makes sense.
    const std::optional<Mismatch> again = Run(entry, sequence.devices, prefix);
    if (!again) {
        std::printf("the prefix alone does not fail: the module's behaviour depends on more than the steps\n");
        PrintMismatch(first);
        return;
    }
    PrintSteps("shortest failing prefix", prefix, sequence.devices);
    PrintMismatch(*again);
    const std::vector<Step> reduced = Reduce(entry, sequence.devices, prefix);
    if (reduced.size() < prefix.size()) {
        PrintSteps("still failing with fewer steps", reduced, sequence.devices);
        // Reduce keeps a shorter list only if its run failed, which is what this dereference
        // relies on.
        PrintMismatch(*Run(entry, sequence.devices, reduced));
    }
}

// The name includes its "=". False means another option, no digits, or something after them; the
// value may already be overwritten by then, as "--seed=12x" stores 12, so the caller must stop.
bool ParseCount(const char* arg, const char* name, std::uint64_t* value) {
    const std::size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0) return false;
    char* end = nullptr;
    *value = std::strtoull(arg + length, &end, 10);
    return end != arg + length && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = kDefaultSeed;
    std::uint64_t sequences = kDefaultSequences;
    for (int i = 1; i < argc; ++i) {
        if (!ParseCount(argv[i], "--seed=", &seed) && !ParseCount(argv[i], "--sequences=", &sequences)) {
            std::fprintf(stderr, "usage: %s [--seed=N] [--sequences=N]\n", argv[0]);
            // Exit status 2 means that nothing was compared, 1 that a sequence differed, and 0
            // that all agreed.
            return 2;
        }
    }
    std::string error;
    // The module is loaded once, and every run creates its own extension from this one entry
    // point.
    const WrapperExtInitFunction entry = LoadModuleEntry(DrivenClockModuleBesideProgram(), error);
    if (entry == nullptr) {
        std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
        return 2;
    }
    for (std::uint64_t i = 0; i < sequences; ++i) {
        const Sequence sequence = GenerateSequence(seed + i);
        // The first failing sequence ends the program, so the seeds after it are not tried.
        if (const std::optional<Mismatch> mismatch = Run(entry, sequence.devices, sequence.steps)) {
            Report(entry, sequence, *mismatch, argv[0]);
            return 1;
        }
    }
    std::printf("%llu sequences from seed %llu agree with the model\n", static_cast<unsigned long long>(sequences),
                static_cast<unsigned long long>(seed));
    return 0;
}
