/*
 * Turns a command line into one of three outcomes: the usage text, a live run or the guided field
 * test. Parsing comes first and throws on options that conflict, so the code after it only picks a
 * branch.
 */
#include "check_program.h"

#include "command_line.h"
#include "exit_status.h"
#include "field_test.h"
#include "live.h"
#include "platform/program.h"

int RunLiveCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    Options options;
    try {
        options = ParseCommandLine(arguments, Program::LiveCheck);
    } catch (const UsageError& error) {
        err << ProgramName(Program::LiveCheck) << ": " << error.what() << "\n" << Usage(Program::LiveCheck);
        return kBadInput;
    }
    if (options.help) {
        out << Usage(Program::LiveCheck);
        return kRunCompleted;
    }
    if (!options.fieldTest) return RunLive(options, Program::LiveCheck, out, err);
    FieldTestOptions field;
    // An absent option leaves the default of FieldTestOptions in place, so no default is repeated
    // here.
    if (options.output) field.output = *options.output;
    if (options.stepSeconds) field.stepSeconds = *options.stepSeconds;
    field.rate = options.rate;
    StopOnInterrupt();
    const std::unique_ptr<TesterConsole> console = StandardConsole(out);
    SteadyPollClock clock(options.rate);
    return RunFieldTest(field, *console, clock);
}
