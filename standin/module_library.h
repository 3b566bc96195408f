// Loading the module as the host application does: by its full path, then
// its one export by name. Shared by the tests, the host simulator and the
// benchmark.
#pragma once

#include "gameinput/platform/host_interface.h"

#include <string>

// The folder of the running program, in UTF-8, with a trailing separator.
std::string ProgramFolder();

// The module beside the running program, under this build's file name
// (libzarvel-gameinput.so, zarvel-gameinput.dll).
std::string ModuleBesideProgram();
// Its variant whose clock is the driven one (driven_clock.h), for tests and
// scenarios whose time must not be the machine's; built beside the module
// whether or not the tests are.
std::string DrivenClockModuleBesideProgram();

// The module's WrapperExtInit, or null with the reason in `error`.
WrapperExtInitFunction LoadModuleEntry(const std::string& path, std::string& error);
