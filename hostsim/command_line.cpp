#include "command_line.h"

#include "decimal.h"

namespace {

const char kSimulatorUsage[] =
    "usage: hostsim [--json] [--fast] [--rate POLLS_PER_SECOND] [--plain-reports | --frames] [--background-input]\n"
    "               [SCENARIO_FILE]\n"
    "       hostsim --live [--json] [--seconds N] [--rate POLLS_PER_SECOND] [--plain-reports | --frames]\n"
    "               [--background-input]\n"
    "  Runs the module as the host application does and prints what the page receives.\n"
    "  SCENARIO_FILE  timed steps of game controllers (default: scenarios/default.scenario beside the program)\n"
    "  --live         no scenario: the module finds the machine's own GameInput runtime\n"
    "  --seconds N    with --live, poll for N seconds (default: until Ctrl+C)\n"
    "  --json         one JSON object a line instead of the readable form\n"
    "  --fast         do not wait between polls (the output is the same)\n"
    "  --rate N       polls per second, 1 to 1000 (default 60)\n"
    "  --plain-reports  send \"init\" without asking for extended reports (gamepads alone, no kinds or USB ids)\n"
    "  --frames       ask for frame reports: every input frame between two polls, each shown at its own time\n"
    "  --background-input  ask for input while the window does not have the focus (\"init\" with a third true)\n"
    "  Exit status: 0 done, 1 module not loadable, 2 bad command line or scenario,\n"
    "  3 (--live) \"init\" answered false.\n";

const char kLiveCheckUsage[] =
    "usage: zarvel-gameinput-check [--seconds N] [--rate POLLS_PER_SECOND] [--json] [--plain-reports | --frames]\n"
    "                              [--background-input]\n"
    "       zarvel-gameinput-check --field-test [--output FILE] [--step-seconds N] [--rate POLLS_PER_SECOND]\n"
    "  Loads zarvel-gameinput.dll from this program's folder as the host application does,\n"
    "  starts GameInput and shows the game controllers: press buttons, move sticks; Ctrl+C ends.\n"
    "  --seconds N    poll for N seconds (default: until Ctrl+C)\n"
    "  --rate N       polls per second, 1 to 1000 (default 60)\n"
    "  --json         one JSON object a line instead of the readable form\n"
    "  --plain-reports  send \"init\" without asking for extended reports (gamepads alone, no kinds or USB ids)\n"
    "  --frames       ask for frame reports: a line for each reading that changes something between two polls,\n"
    "                 and one for a newer reading that changes nothing\n"
    "  --background-input  ask for input while this window does not have the focus\n"
    "  --field-test   lead a tester through every check, one prompt at a time, and write what it measured\n"
    "                 to one file to send back\n"
    "  --output FILE  the field test's file (default: field-test.json in the current folder)\n"
    "  --step-seconds N  how long each step of the field test waits, 1 to 600 (default 10)\n"
    "  Exit status: 0 GameInput started, 1 the DLL could not be loaded, 2 bad command line,\n"
    "  3 GameInput could not be started (the log line before says why, the lines after what to do),\n"
    "  4 the field test's file could not be written.\n";

constexpr double kMinRate = 1.0;
constexpr double kMaxRate = 1000.0;
constexpr double kMaxSeconds = 86400.0;  // a day, the longest a scenario runs too
constexpr double kMaxStepSeconds = 600.0;

// The number after an option, within [low, high] (`range` in words).
double NumberAfter(const std::vector<std::string>& arguments, std::size_t& at, double low, double high,
                   const std::string& unit, const std::string& range) {
    const std::string& option = arguments[at];
    if (at + 1 == arguments.size()) {
        throw UsageError(option + " needs a number of " + unit);
    }
    const std::string& value = arguments[++at];
    const std::optional<double> number = ParseDecimal(value);
    if (!number || *number < low || *number > high) {
        throw UsageError(option + " takes " + range + " " + unit + ", not '" + value + "'");
    }
    return *number;
}

}  // namespace

const char* ProgramName(Program program) {
    return program == Program::LiveCheck ? "zarvel-gameinput-check" : "hostsim";
}

const char* Usage(Program program) { return program == Program::LiveCheck ? kLiveCheckUsage : kSimulatorUsage; }

Options ParseCommandLine(const std::vector<std::string>& arguments, Program program) {
    Options options;
    options.live = program == Program::LiveCheck;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--json") {
            options.json = true;
        } else if (argument == "--live") {
            options.live = true;
        } else if (argument == "--fast" && program == Program::Simulator) {
            options.fast = true;
        } else if (argument == "--plain-reports") {
            options.plainReports = true;
        } else if (argument == "--frames") {
            options.frames = true;
        } else if (argument == "--background-input") {
            options.backgroundInput = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--rate") {
            options.rate = NumberAfter(arguments, at, kMinRate, kMaxRate, "polls per second", "1 to 1000");
        } else if (argument == "--seconds") {
            options.seconds = NumberAfter(arguments, at, 0.0, kMaxSeconds, "seconds", "0 to 86400");
        } else if (argument == "--field-test" && program == Program::LiveCheck) {
            options.fieldTest = true;
        } else if (argument == "--output" && program == Program::LiveCheck) {
            if (at + 1 == arguments.size()) throw UsageError("--output needs a file name");
            options.output = arguments[++at];
        } else if (argument == "--step-seconds" && program == Program::LiveCheck) {
            options.stepSeconds = NumberAfter(arguments, at, 1.0, kMaxStepSeconds, "seconds", "1 to 600");
        } else if ((argument.starts_with("-") && argument != "-") || program == Program::LiveCheck) {
            throw UsageError("unknown option '" + argument + "'");
        } else if (options.scenarioPath) {
            throw UsageError("one scenario file at a time ('" + *options.scenarioPath + "' and '" + argument + "')");
        } else {
            options.scenarioPath = argument;
        }
    }
    if (options.live && (options.fast || options.scenarioPath)) {
        throw UsageError("--live plays no scenario: no scenario file, no --fast");
    }
    if (options.plainReports && options.frames) {
        throw UsageError("--plain-reports and --frames ask for two forms of report: one of them");
    }
    if (options.plainReports && options.backgroundInput) {
        throw UsageError("--background-input comes with extended or frame reports, not --plain-reports");
    }
    if (!options.live && options.seconds) {
        throw UsageError("--seconds is for --live; a scenario ends at its end step");
    }
    if (!options.fieldTest && (options.output || options.stepSeconds)) {
        throw UsageError("--output and --step-seconds are for --field-test");
    }
    if (options.fieldTest && (options.json || options.plainReports || options.frames || options.backgroundInput ||
                              options.seconds)) {
        throw UsageError("--field-test asks for its own reports and takes its own time: no --json, --plain-reports, "
                         "--frames, --background-input or --seconds");
    }
    return options;
}
