// Windows runtime lookup: GameInputRedist.dll beside the application, loaded
// by its full path so that nothing on the search path can stand in for it.
#include "gameinput_runtime.h"

#include <windows.h>

#include <string>

namespace platform {
namespace {

GameInputResult LastErrorAsResult() {
    const DWORD error = GetLastError();
    return error == 0 ? kModuleNotFound : static_cast<GameInputResult>(HRESULT_FROM_WIN32(error));
}

std::wstring ApplicationFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return L".";
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

}  // namespace

GameInputResult GameInputInitialize(const GameInputGuid& iid, void** object) {
    // Kept for the life of the process; a failed lookup is tried again at the next "init".
    static GameInputInitializeFunction runtimeEntry = nullptr;
    if (runtimeEntry == nullptr) {
        const std::wstring path = ApplicationFolder() + L"\\GameInputRedist.dll";
        HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (library == nullptr) {
            return LastErrorAsResult();
        }
        FARPROC entry = GetProcAddress(library, "GameInputInitialize");
        if (entry == nullptr) {
            const GameInputResult result = LastErrorAsResult();
            FreeLibrary(library);
            return result;
        }
        runtimeEntry = reinterpret_cast<GameInputInitializeFunction>(reinterpret_cast<void*>(entry));
    }
    return runtimeEntry(&iid, object);
}

}  // namespace platform
