// The runtime is one of GameInput's two file names; the module loads the
// one it chose by its full path, which the loader keeps as the module's name.
#include "loaded_runtime.h"
#include "utf8_windows.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

// Of the runtime's file names, the redistributable's first: should it load
// the system's GameInput.dll itself, the module still calls the redistributable.
constexpr const wchar_t* kRuntimeFiles[] = {L"GameInputRedist.dll", L"GameInput.dll"};

std::wstring PathOf(HMODULE library) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(library, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// "major.minor.build.revision" of the fixed part of the version resource.
std::optional<std::string> FileVersionText(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> data(size);
    void* block = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", &block, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        return std::nullopt;
    }
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(block);
    if (info->dwSignature != 0xFEEF04BD) return std::nullopt;
    char text[48];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned{HIWORD(info->dwFileVersionMS)},
                  unsigned{LOWORD(info->dwFileVersionMS)}, unsigned{HIWORD(info->dwFileVersionLS)},
                  unsigned{LOWORD(info->dwFileVersionLS)});
    return text;
}

}  // namespace

std::optional<std::string> FileVersionOf(const std::string& utf8Path) { return FileVersionText(Wide(utf8Path)); }

std::optional<LoadedRuntime> FindLoadedRuntime() {
    for (const wchar_t* file : kRuntimeFiles) {
        HMODULE library = GetModuleHandleW(file);
        if (library == nullptr) continue;
        const std::wstring path = PathOf(library);
        if (path.empty()) continue;
        return LoadedRuntime{Utf8(path), FileVersionText(path), false};
    }
    return std::nullopt;
}
