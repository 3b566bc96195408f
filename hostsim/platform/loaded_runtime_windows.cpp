// The runtime is the module's: of the copies where its lookup looks, newest
// first, the first that is loaded here and has the creation entry. The module
// keeps that one and frees each it tried before, so another copy of either
// file name in the process (one the host application loaded for itself, or
// one the runtime loaded) is never taken for it.
#include "loaded_runtime.h"
#include "utf8_windows.h"

#include "gameinput/platform/gameinput_runtime.h"

#include <windows.h>

#include <cstdio>

namespace {

// The path the loader keeps for the module: what was loaded, as it was found.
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

// "major.minor.build.revision" of a file version, major part highest.
std::string VersionText(std::uint64_t version) {
    char text[48];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<unsigned>(version >> 48),
                  static_cast<unsigned>((version >> 32) & 0xFFFF), static_cast<unsigned>((version >> 16) & 0xFFFF),
                  static_cast<unsigned>(version & 0xFFFF));
    return text;
}

}  // namespace

std::optional<std::string> FileVersionOf(const std::string& utf8Path) {
    const std::uint64_t version = platform::FileVersion(Wide(utf8Path));
    return version != 0 ? std::optional<std::string>(VersionText(version)) : std::nullopt;
}

std::vector<std::string> RuntimeFilesFound() {
    std::vector<std::string> paths;
    for (const platform::RuntimeCandidate& candidate : platform::FindRuntimeCandidates()) {
        paths.push_back(Utf8(candidate.path));
    }
    return paths;
}

std::optional<LoadedRuntime> FindLoadedRuntime() {
    for (const platform::RuntimeCandidate& candidate : platform::FindRuntimeCandidates()) {
        const HMODULE library = GetModuleHandleW(candidate.path.c_str());
        if (library == nullptr || GetProcAddress(library, "GameInputInitialize") == nullptr) continue;
        std::optional<std::string> version;
        if (candidate.version != 0) version = VersionText(candidate.version);
        const std::wstring path = PathOf(library);
        return LoadedRuntime{Utf8(path.empty() ? candidate.path : path), version, false};
    }
    return std::nullopt;
}
