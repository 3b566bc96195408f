// The creation entry of the GameInput runtime the module loaded, found in
// this process without loading anything: the field test makes a GameInput
// object of its own with it, to read what no report carries.
#pragma once

#include "gameinput/platform/gameinput_interface.h"
#include "loaded_runtime.h"

#include <optional>
#include <string>

// Null when the runtime is not in this process or has no such export.
GameInputInitializeFunction LoadedRuntimeEntry(const LoadedRuntime& runtime);
