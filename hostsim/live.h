// Live mode: the module as a host runs it, with whatever GameInput runtime
// the machine has. No scenario and no stand-in: the page sends "init", then
// polls at the rate until the time is up or Ctrl+C, and the host shuts the
// module down. The check program shipped to game developers is this alone.
#pragma once

#include "command_line.h"
#include "poll_clock.h"

#include <ostream>
#include <string>
#include <vector>

#include "gameinput/platform/host_interface.h"
#include "platform/loaded_runtime.h"
#include "record_writer.h"

// Runs live with the options parsed already; `program` names it in messages.
// Polls in real time until the time is up or Ctrl+C, or as `clock` says.
int RunLive(const Options& options, Program program, std::ostream& out, std::ostream& err);
int RunLive(const Options& options, Program program, std::ostream& out, std::ostream& err, PollClock& clock);

// The module's entry, loaded from `module` as the host does; null, with
// what went wrong on `err` in words, when it cannot be.
WrapperExtInitFunction LoadModuleBeside(Program program, const std::string& module, std::ostream& err);

// What a failed start means and what to do next, one line each, from the
// module's last Error line; the runtime files that could not be loaded too.
std::string StartFailureInWords(const std::string& name, const std::string& errorLine);

// Which runtime the module loaded, written as the record after the reply to
// "init": what answered, or refused, is the first thing a report needs.
Record RuntimeRecord(const LoadedRuntime& runtime);

