// Loads the built module the way a host does and finds its export.
#pragma once

#include "platform/host_interface.h"

#include <string>

// The folder of the running test program, with a trailing separator.
std::string ProgramFolder();

// Loads the module file from the given folder (the program's own by default)
// and returns its WrapperExtInit, or null with the reason in *error.
WrapperExtInitFunction LoadModuleEntry(const std::string& folder, std::string* error);

// The module beside the test program; fails the calling test when it is missing.
WrapperExtInitFunction ModuleEntry();

// Calls the export and, as a host does, keeps the extension for the life of the
// process: the module never destroys it, and a leak check must see it held.
IExtension* CreateExtension(WrapperExtInitFunction entry, IWrapperHost* host);
