// The simulator's command line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct Options {
    bool json = false;      // one JSON object a line instead of the readable form
    bool fast = false;      // no sleeping between polls; the output is the same
    double rate = 60.0;     // polls per second
    bool plainReports = false;  // "init" without the parameter that asks for extended reports
    std::optional<std::string> scenarioPath;  // the default scenario beside the program when absent
    bool help = false;
};

// A command line the simulator cannot run; its text is the message.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options ParseCommandLine(const std::vector<std::string>& arguments);

extern const char kUsage[];
