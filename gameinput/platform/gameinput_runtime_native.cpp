// Native (non-Windows) runtime lookup: the runtime is the library
// libGameInputRedist.so in the module's own folder. Only the test stand-in
// and the host simulator provide one.
#include "gameinput_runtime.h"

#include <dlfcn.h>

#include <string>

namespace platform {
namespace {

std::string OwnFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr) {
        return ".";
    }
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

GameInputResult GameInputInitialize(const GameInputGuid& iid, void** object) {
    // Kept for the life of the process; a failed lookup is tried again at the next "init".
    static GameInputInitializeFunction runtimeEntry = nullptr;
    if (runtimeEntry == nullptr) {
        const std::string path = OwnFolder() + "/libGameInputRedist.so";
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return kModuleNotFound;
        }
        void* entry = dlsym(library, "GameInputInitialize");
        if (entry == nullptr) {
            dlclose(library);
            return kProcedureNotFound;
        }
        runtimeEntry = reinterpret_cast<GameInputInitializeFunction>(entry);
    }
    return runtimeEntry(&iid, object);
}

}  // namespace platform
