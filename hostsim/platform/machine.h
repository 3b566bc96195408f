// The machine a field test ran on, as its file records it: the system's
// name, version and build.
#pragma once

#include <nlohmann/json.hpp>

nlohmann::json MachineRecord();
