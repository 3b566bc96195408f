/*
 * Runs the module against the GameInput runtime this machine has and turns a failed start into
 * advice. RunLive loads the entry, starts the extension, delivers "init", sends one poll message
 * per clock tick until the time is up or the clock ends the wait, and then calls Shutdown. Records
 * go to `out` and are also observed by a LiveDevices, whose connected count and summary feed the
 * messages. Those messages go to `err`, so prose stays apart from the records. A failed "init"
 * ends in StartFailureInWords, which joins the module's last error line with what the runtime
 * search finds.
 */
#include "live.h"

#include "exit_status.h"
#include "live_devices.h"
#include "standin/module_library.h"
#include "platform/loaded_runtime.h"
#include "platform/program.h"
#include "record_writer.h"
#include "simulated_host.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>

namespace {

#if defined(_WIN32)
constexpr char kProgramSuffix[] = ".exe";
// Where a player or a game's installer gets the runtime.
constexpr char kGetTheRuntime[] =
    "install Microsoft's GameInput redistributable, GameInputRedist.msi (in Microsoft's GameInput NuGet "
    "package, Microsoft.GameInput, and in Microsoft's public GameInput repository), as a game's installer does, "
    "or ship the runtime 4.0 or later as GameInputRedist.dll beside the application";
#else
constexpr char kProgramSuffix[] = "";
constexpr char kGetTheRuntime[] =
    "put libGameInputRedist.so, the project's GameInput stand-in, beside libzarvel-gameinput.so "
    "(natively it is the only runtime there is)";
#endif

// The result codes of a failed start that a player can meet, in words:
// what the code means and what to do about it.
struct StartFailure {
    std::uint32_t code;
    const char* meaning;
    const char* nextStep;  // null: get the runtime
    const char* meaningWithFile = nullptr;  // instead of `meaning` when a runtime file was found
};

constexpr StartFailure kStartFailures[] = {
    {0x8007007E, "no GameInput runtime was found on this machine", nullptr,
     "the runtime file, or a DLL it needs, could not be found or loaded"},
    {0x8007007F, "the GameInput runtime found is too old: it has no GameInputInitialize, which API version 3 needs",
     nullptr},
    {0x80004002, "the GameInput runtime found is too old: it does not offer API version 3", nullptr},
    {0x80070005, "access to the GameInput runtime's file was denied",
     "let the player read the runtime's file (its permissions, or security software that blocks it), or "
     "install the redistributable again as an administrator"},
    {0x800700C1, "a GameInput runtime file is not a 64-bit DLL (a 32-bit copy, or a damaged one)",
     "replace it with the 64-bit GameInputRedist.dll of the redistributable, or install GameInputRedist.msi again"},
};

// The result code at the end of a line such as "[GameInput] Failed to
// initialize GameInput (-2147024770)".
std::optional<std::uint32_t> ResultCodeOf(const std::string& line) {
    // The last "(" counts, so parentheses earlier in the line do no harm. As the line must also
    // end in ")", the length taken below cannot go under zero.
    const std::size_t open = line.rfind('(');
    if (open == std::string::npos || !line.ends_with(')')) return std::nullopt;
    const std::string digits = line.substr(open + 1, line.size() - open - 2);
    long long code = 0;
    // The range check keeps the narrowing below exact. A code printed unsigned, such as
    // 2147942526, is over INT32_MAX and gives none.
    if (std::sscanf(digits.c_str(), "%lld", &code) != 1 || code < INT32_MIN || code > INT32_MAX) return std::nullopt;
    // The log prints the code signed and the table holds it unsigned: -2147024770 becomes
    // 0x8007007E, the table's first entry.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(code));
}

bool IsFile(const std::string& utf8Path) {
    // With an error code passed in, a path that cannot be examined answers false instead of
    // throwing. The u8string makes the path be read as UTF-8 on Windows too.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end())),
                                            error);
}

}  // namespace

std::string StartFailureInWords(const std::string& name, const std::string& errorLine) {
    std::string text = name + ": \"init\" answered false: GameInput could not be started.\n";
    // The runtime files the search found when none could be loaded: the
    // code below is about one of them.
    bool fileFound = false;
    // With a runtime loaded, the failure is not about loading a file, so no file is listed and
    // fileFound stays false.
    if (!FindLoadedRuntime()) {
        for (const std::string& path : RuntimeFilesFound()) {
            text.append(name).append(": the GameInput runtime ").append(path).append(" could not be loaded.\n");
            fileFound = true;
        }
    }
    const std::optional<std::uint32_t> code = ResultCodeOf(errorLine);
    // Without a code at the end of the line there is nothing to explain, so the text ends with
    // what is known so far.
    if (!code) return text;
    char number[40];
    // The longest result, "-2147483648 (0x80000000)", is 24 characters and fits with its
    // terminator.
    std::snprintf(number, sizeof number, "%" PRId32 " (0x%08" PRIX32 ")", static_cast<std::int32_t>(*code), *code);
    const StartFailure* known = nullptr;
    for (const StartFailure& failure : kStartFailures) {
        if (failure.code == *code) known = &failure;
    }
    text.append(name).append(": ").append(number);
    if (known != nullptr) {
        // For 0x8007007E the file search decides the wording: with no file the runtime is missing,
        // with one it could not be loaded. The other entries have one meaning for both cases.
        const char* meaning = fileFound && known->meaningWithFile ? known->meaningWithFile : known->meaning;
        text.append(" means: ").append(meaning).append(".\n");
        text.append(name).append(": next step: ").append(known->nextStep ? known->nextStep : kGetTheRuntime);
    } else {
        text.append(" is GameInput's own answer at the step the log line names.\n");
        text.append(name).append(": next step: ").append(kGetTheRuntime).append(
            " (the newest there is) and restart the machine; if it still fails, report the log line");
    }
    // Both branches above leave their "next step" line open, and this ending closes it.
    return text.append("; then run this check again.\n");
}

Record RuntimeRecord(const LoadedRuntime& runtime) {
    Record record = {{"kind", "runtime"}, {"t", 0.0}, {"path", runtime.path}, {"version", nullptr}};
    // "version" stays in the record as null when there is none, while "standIn" appears only when
    // true.
    if (runtime.version) record["version"] = *runtime.version;
    if (runtime.standIn) record["standIn"] = true;
    return record;
}

WrapperExtInitFunction LoadModuleBeside(Program program, const std::string& module, std::ostream& err) {
    const std::string name = ProgramName(program);
    // Checked before loading, so that a program copied out of its folder gets advice on where to
    // keep it instead of a loader error.
    if (!IsFile(module)) {
        const std::string moduleFile = module.substr(ProgramFolder().size());
        err << name << ": " << moduleFile << " is not in this program's folder (" << ProgramFolder() << "): keep "
            << name << kProgramSuffix << " in the folder of " << moduleFile << "\n";
        return nullptr;
    }
    std::string error;
    const WrapperExtInitFunction entry = LoadModuleEntry(module, error);
    if (entry == nullptr) err << name << ": " << error << "\n";
    return entry;
}

int RunLive(const Options& options, Program program, std::ostream& out, std::ostream& err) {
    SteadyPollClock clock(options.rate);
    return RunLive(options, program, out, err, clock);
}

int RunLive(const Options& options, Program program, std::ostream& out, std::ostream& err, PollClock& clock) {
    const std::string name = ProgramName(program);
    const WrapperExtInitFunction entry = LoadModuleBeside(program, ModuleBesideProgram(), err);
    if (entry == nullptr) return kModuleUnavailable;
    // Only a real device tells what GameInput gives a generic controller's axes.
    RecordWriter writer(out, options.json ? OutputForm::Json : OutputForm::Readable, true);
    // The module keeps the host until Shutdown, its last call, which ends this run.
    SimulatedHost host(writer);
    LiveDevices devices;
    // Observing starts before the extension does, so that a connection logged during the start or
    // "init" is counted.
    host.Observe([&](const Record& record) { devices.Take(record); });
    // Set before the module starts, so that a Ctrl+C from here on leaves the run to reach
    // Shutdown.
    StopOnInterrupt();
    host.SetTime(0.0);
    IExtension* extension = host.StartExtension(entry);
    if (extension == nullptr) {
        err << name << ": WrapperExtInit returned no extension\n";
        return kModuleUnavailable;
    }
    host.DeliverPageMessage(*extension, IdOf(PageMessage::Init), kInitAsyncId,
                            InitParams(options.plainReports, options.frames, options.backgroundInput));
    // None when no runtime was found; the reasons follow on the error stream.
    if (const std::optional<LoadedRuntime> runtime = FindLoadedRuntime()) host.Write(RuntimeRecord(*runtime));
    writer.Flush();
    // A refused "init" still gets its Shutdown, and the records are flushed before the explanation
    // is written.
    if (host.ReplyIsOk(kInitAsyncId) != true) {
        extension->Shutdown();
        writer.Flush();
        err << StartFailureInWords(name, host.LastErrorLine());
        return kInitFailed;
    }
    err << name << ": GameInput started; press buttons and move the sticks"
        << (options.seconds ? "" : ", Ctrl+C ends") << "\n";
    // Said once while none is connected, and again when the last one leaves.
    bool saidNone = false;
    // saidNone follows the current state, so a connection arms the message again: counts of 0, 0,
    // 1, 0 print it at the first and the fourth.
    const auto sayWhenNone = [&] {
        const bool none = devices.ConnectedCount() == 0;
        if (none && !saidNone) err << name << ": no controller connected yet; connect one or press Ctrl+C\n";
        saidNone = none;
    };
    // Asked once before the first poll, after "init" has had its chance to log the controllers
    // already there.
    sayWhenNone();

    // The last poll is the last one within the time.
    const std::size_t polls = options.seconds
                                  ? static_cast<std::size_t>(std::floor(*options.seconds * options.rate + 1e-9))
                                  : std::numeric_limits<std::size_t>::max();
    // Ticks count from 1, so 10 seconds at 60 polls per second gives polls 1 to 600. The 1e-9 in
    // the limit makes up for rounding: 0.29 seconds at 100 comes out just under 29 and would lose
    // its last poll. Without a time limit only the clock ends the loop.
    for (std::size_t tick = 1; tick <= polls && clock.WaitFor(tick); ++tick) {
        // The time comes from the tick number and not from a clock reading, so a late poll keeps
        // its planned time. It is set before the message so that the records of this poll carry
        // it.
        host.SetTime(PrintedTimeMs(tick, options.rate));
        host.DeliverPageMessage(*extension, IdOf(PageMessage::PollGamepadState), kPostAsyncId);
        // Flushed at every poll, so that a watcher sees the records as they come.
        writer.Flush();
        sayWhenNone();
    }
    // The summary is taken after this call, so anything the module logs while shutting down still
    // counts in it.
    extension->Shutdown();
    writer.Flush();
    // What was seen of each device, for a tester's report.
    const std::vector<std::string> summary = devices.Summary();
    if (summary.empty()) err << name << ": no controller was seen\n";
    for (const std::string& line : summary) err << name << ": " << line << "\n";
    return kRunCompleted;
}

