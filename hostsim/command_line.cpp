#include "command_line.h"

#include "scenario.h"

const char kUsage[] =
    "usage: hostsim [--json] [--fast] [--rate POLLS_PER_SECOND] [--plain-reports] [SCENARIO_FILE]\n"
    "  Runs the module as the host application does and prints what the page receives.\n"
    "  SCENARIO_FILE  timed gamepad steps (default: scenarios/default.scenario beside the program)\n"
    "  --json         one JSON object a line instead of the readable form\n"
    "  --fast         do not wait between polls (the output is the same)\n"
    "  --rate N       polls per second, 1 to 1000 (default 60)\n"
    "  --plain-reports  send \"init\" without asking for extended reports (no USB ids)\n";

namespace {

constexpr double kMinRate = 1.0;
constexpr double kMaxRate = 1000.0;

}  // namespace

Options ParseCommandLine(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--json") {
            options.json = true;
        } else if (argument == "--fast") {
            options.fast = true;
        } else if (argument == "--plain-reports") {
            options.plainReports = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--rate") {
            if (at + 1 == arguments.size()) {
                throw UsageError("--rate needs a number of polls per second");
            }
            const std::string& value = arguments[++at];
            const std::optional<double> rate = ParseDecimal(value);
            if (!rate || *rate < kMinRate || *rate > kMaxRate) {
                throw UsageError("--rate takes 1 to 1000 polls per second, not '" + value + "'");
            }
            options.rate = *rate;
        } else if (argument.starts_with("-") && argument != "-") {
            throw UsageError("unknown option '" + argument + "'");
        } else if (options.scenarioPath) {
            throw UsageError("one scenario file at a time ('" + *options.scenarioPath + "' and '" + argument + "')");
        } else {
            options.scenarioPath = argument;
        }
    }
    return options;
}
