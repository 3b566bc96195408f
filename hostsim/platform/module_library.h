// Loading the module as the host application does: by its full path, then
// its one export by name.
#pragma once

#include "platform/host_interface.h"

#include <string>

// The module's WrapperExtInit, or null with the reason in `error`.
WrapperExtInitFunction LoadModuleEntry(const std::string& path, std::string& error);

// The module's file name in this build (libzarvel-gameinput.so, zarvel-gameinput.dll).
extern const char kModuleFileName[];
