#include "runtime_entry.h"

#include <dlfcn.h>

GameInputInitializeFunction LoadedRuntimeEntry(const LoadedRuntime& runtime) {
    // RTLD_NOLOAD: only the library already loaded; its count goes up, and it stays.
    void* library = dlopen(runtime.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return nullptr;
    return reinterpret_cast<GameInputInitializeFunction>(dlsym(library, "GameInputInitialize"));
}
