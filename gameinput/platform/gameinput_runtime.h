// Finding and starting the GameInput runtime. The module imports no GameInput
// library, so it loads on machines without one; the runtime is looked up the
// first time "init" needs it and stays loaded for the life of the process.
#pragma once

#include "gameinput_interface.h"

#if defined(_WIN32)
#include <cstdint>
#include <string>
#include <vector>
#endif

namespace platform {

// Result codes for the two ways the lookup can fail, as Windows reports them.
inline constexpr GameInputResult kModuleNotFound = static_cast<GameInputResult>(0x8007007E);
inline constexpr GameInputResult kProcedureNotFound = static_cast<GameInputResult>(0x8007007F);

// Loads the runtime on first use and calls its own GameInputInitialize.
// A missing library or export answers a negative result and touches *object not.
GameInputResult GameInputInitialize(const GameInputGuid& iid, void** object);

#if defined(_WIN32)
// A copy of the runtime where the lookup looks: its full path and the file
// version of its version resource, major part highest (0 without one).
struct RuntimeCandidate {
    std::wstring path;
    std::uint64_t version;
};

// The copies that exist now, in the order the lookup tries them: newest
// first. It loads the first that has the creation entry, keeps it, and
// frees each it tried before; so the check program tells from these which
// one the module holds.
std::vector<RuntimeCandidate> FindRuntimeCandidates();

// The file version of a file's version resource, major part highest; 0 when
// it has none (the check program reads the module's too).
std::uint64_t FileVersion(const std::wstring& path);
#endif

}  // namespace platform
