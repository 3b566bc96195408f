// Live mode: the module as a host runs it, with whatever GameInput runtime
// the machine has. No scenario and no stand-in: the page sends "init", then
// polls at the rate until the time is up or Ctrl+C, and the host shuts the
// module down. The check program shipped to game developers is this alone.
#pragma once

#include "command_line.h"

#include <ostream>
#include <string>
#include <vector>

// Runs live with the options parsed already; `program` names it in messages.
int RunLive(const Options& options, Program program, std::ostream& out, std::ostream& err);

// The check program's whole run, from its command line.
int RunLiveCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
