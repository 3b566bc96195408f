#include "runtime_entry.h"
#include "utf8_windows.h"

#include <windows.h>

GameInputInitializeFunction LoadedRuntimeEntry(const LoadedRuntime& runtime) {
    // The module's own, by its full path: never one loaded now.
    HMODULE library = GetModuleHandleW(Wide(runtime.path).c_str());
    if (library == nullptr) return nullptr;
    return reinterpret_cast<GameInputInitializeFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "GameInputInitialize")));
}
