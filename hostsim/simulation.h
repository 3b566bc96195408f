// One run of the simulator: the command line, then a scenario played with
// the module loaded beside the program, or live mode.
#pragma once

#include "exit_status.h"

#include <ostream>
#include <string>
#include <vector>

// Parses everything before anything runs: bad input leaves `out` untouched.
int RunHostSimulator(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
