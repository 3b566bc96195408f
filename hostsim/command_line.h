// The command lines of the simulator and of the live check program.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The simulator plays scenarios or runs live; the check program, shipped to
// game developers, only runs live.
enum class Program { Simulator, LiveCheck };

struct Options {
    bool live = false;      // whatever GameInput runtime the machine has, no scenario
    bool json = false;      // one JSON object a line instead of the readable form
    bool fast = false;      // no sleeping between polls; the output is the same
    double rate = 60.0;     // polls per second
    bool plainReports = false;  // "init" without the parameter that asks for extended reports
    bool frames = false;        // "init" asks for frame reports: extended ones with input frames
    bool backgroundInput = false;  // "init" asks for input while the process does not have the focus
    std::optional<double> seconds;            // live: how long to poll; until Ctrl+C when absent
    std::optional<std::string> scenarioPath;  // the default scenario beside the program when absent
    bool fieldTest = false;                   // the check program's guided field test
    std::optional<std::string> output;        // the field test's file; field-test.json in the current folder
    std::optional<double> stepSeconds;        // how long each step of the field test waits
    bool help = false;
};

// A command line the program cannot run; its text is the message.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options ParseCommandLine(const std::vector<std::string>& arguments, Program program = Program::Simulator);

// The program's name in its messages, and its usage text.
const char* ProgramName(Program program);
const char* Usage(Program program);
