// One run of the simulator: the command line, the scenario, the module
// loaded beside the program, and the page's side played to the end.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses: what went wrong with the run, not with the module.
inline constexpr int kRunCompleted = 0;
inline constexpr int kModuleUnavailable = 1;  // the module or its export could not be loaded
inline constexpr int kBadInput = 2;           // the command line or the scenario file

// Parses everything before anything runs: bad input leaves `out` untouched.
int RunHostSimulator(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
