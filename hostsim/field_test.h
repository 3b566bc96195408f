// The check program's field test: the module loaded as a host loads it, a
// tester led through one short prompt at a time, and one file,
// field-test.json, that answers each belief about a real machine with a
// measurement and its raw numbers. Built on live mode and the module's own
// messages; what no report carries it reads, read only, from the runtime
// the module loaded (runtime_view.h). Its console and its time are handed
// in, so that a test plays the tester.
#pragma once

#include "poll_clock.h"
#include "tester_console.h"

#include <string>

struct FieldTestOptions {
    std::string output = "field-test.json";  // in the current folder unless a path says otherwise
    double rate = 60.0;                       // polls per second
    double stepSeconds = 10.0;                // how long a step waits for hands or an answer
    std::string module;                       // the module to load: the shipped one beside the program when empty
};

// The whole test; its exit status: 0 the file was written (whatever was
// found, no device and no runtime included), 1 the module could not be
// loaded, 3 "init" answered false (both written to the file too), 4 the
// file could not be written.
int RunFieldTest(const FieldTestOptions& options, TesterConsole& console, PollClock& clock);
