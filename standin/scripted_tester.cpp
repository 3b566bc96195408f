#include "scripted_tester.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

namespace standin {
namespace {

bool started = false;
StandInTesterDispatchedFunction dispatched = nullptr;

#if defined(_WIN32)
constexpr wchar_t kLibrary[] = L"standin-tester.dll";

std::string Utf8(const std::wstring& text) {
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, converted.data(), size, nullptr, nullptr);
    return converted;
}

// The script's path, and the library's two entries from the stand-in's own folder.
bool Load(std::string& script, StandInTesterStartFunction& start) {
    wchar_t value[32768];
    const DWORD length = GetEnvironmentVariableW(L"GAMEINPUT_STANDIN_TESTER", value, 32768);
    if (length == 0 || length >= 32768) return false;
    script = Utf8(std::wstring(value, length));
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&started), &self)) {
        return false;
    }
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size())));
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + kLibrary;
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) return false;
    start = reinterpret_cast<StandInTesterStartFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "StandInTesterStart")));
    dispatched = reinterpret_cast<StandInTesterDispatchedFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "StandInTesterDispatched")));
    return start != nullptr && dispatched != nullptr;
}
#else
constexpr char kLibrary[] = "libstandin-tester.so";

bool Load(std::string& script, StandInTesterStartFunction& start) {
    const char* value = std::getenv("GAMEINPUT_STANDIN_TESTER");
    if (value == nullptr || *value == '\0') return false;
    script = value;
    Dl_info self{};
    if (dladdr(&started, &self) == 0 || self.dli_fname == nullptr) return false;
    std::string path = self.dli_fname;
    path = path.substr(0, path.rfind('/') + 1) + kLibrary;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    start = reinterpret_cast<StandInTesterStartFunction>(dlsym(library, "StandInTesterStart"));
    dispatched = reinterpret_cast<StandInTesterDispatchedFunction>(dlsym(library, "StandInTesterDispatched"));
    return start != nullptr && dispatched != nullptr;
}
#endif

}  // namespace

void StartScriptedTester(FakeGameInputControl& control) {
    if (started) return;
    started = true;
    std::string script;
    StandInTesterStartFunction start = nullptr;
    if (!Load(script, start)) {
        dispatched = nullptr;
        if (!script.empty()) std::fprintf(stderr, "GameInput stand-in: no tester library for %s\n", script.c_str());
        return;
    }
    if (start(&control, script.c_str()) != 0) dispatched = nullptr;
}

void ScriptedTesterDispatched() {
    if (dispatched != nullptr) dispatched();
}

}  // namespace standin
