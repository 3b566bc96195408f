// Finding and starting the GameInput runtime. The module imports no GameInput
// library, so it loads on machines without one; the runtime is looked up the
// first time "init" needs it and stays loaded for the life of the process.
#pragma once

#include "gameinput_interface.h"

#include <string>
#include <vector>

namespace platform {

// Result codes for the two ways the lookup can fail, as Windows reports them.
inline constexpr GameInputResult kModuleNotFound = static_cast<GameInputResult>(0x8007007E);
inline constexpr GameInputResult kProcedureNotFound = static_cast<GameInputResult>(0x8007007F);

// Loads the runtime on first use and calls its own GameInputInitialize.
// A missing library or export answers a negative result and touches *object not.
GameInputResult GameInputInitialize(const GameInputGuid& iid, void** object);

// The runtime files the lookup finds, in the order it tries them, as full
// paths in UTF-8: for a program that reports on the lookup (the check
// program names those that could not be loaded). The module never calls it.
std::vector<std::string> RuntimeCandidates();

}  // namespace platform
