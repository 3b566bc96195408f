// Windows runtime lookup. GameInput may be installed in several places; of
// the copies that exist, the one with the newest file version that has the
// creation entry is loaded, as GameInput's own loader does. Every candidate
// is loaded by its full path, so that a DLL planted in the current directory
// or on PATH never stands in for the runtime.
#include "gameinput_runtime.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace platform {
namespace {

// RedistDir is read from each registry view: the redistributable's 32-bit
// installer writes it where a 64-bit process sees it only through the 32-bit
// view (WOW6432Node), and GameInput's own loader reads it there.
enum class Folder { Application, RedistDir32BitView, RedistDir64BitView, System };

struct CandidatePlace {
    Folder folder;
    const wchar_t* file;
};

// Where GameInput lives. With equal versions the earlier place is taken.
constexpr CandidatePlace kCandidatePlaces[] = {
    {Folder::Application, L"GameInputRedist.dll"},  // shipped beside the application
    {Folder::RedistDir32BitView, L"GameInputRedist.dll"},  // installed by the redistributable
    {Folder::RedistDir64BitView, L"GameInputRedist.dll"},  // set by hand
    {Folder::System, L"GameInputRedist.dll"},
    {Folder::System, L"GameInput.dll"},  // the system's own
};

GameInputResult ResultOf(DWORD error, GameInputResult otherwise) {
    return error == 0 ? otherwise : static_cast<GameInputResult>(HRESULT_FROM_WIN32(error));
}

// A drive path ("C:\...") or a UNC path ("\\server\..."): nothing that the
// current directory could complete.
bool IsFullPath(const std::wstring& path) {
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (path.size() >= 3 && path[1] == L':' && separator(path[2])) {
        return (path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z');
    }
    return path.size() >= 3 && separator(path[0]) && separator(path[1]);
}

std::wstring ApplicationFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The redistributable records its folder here; empty when it is not
// installed. Environment strings in a REG_EXPAND_SZ value are expanded.
// `view` is RRF_SUBKEY_WOW6432KEY or RRF_SUBKEY_WOW6464KEY.
std::wstring RedistFolder(DWORD view) {
    std::wstring folder(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD size = static_cast<DWORD>(folder.size() * sizeof(wchar_t));
        const LSTATUS status = RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\GameInput", L"RedistDir",
                                            RRF_RT_REG_SZ | view, nullptr, folder.data(), &size);
        if (status == ERROR_MORE_DATA) {
            folder.resize(size / sizeof(wchar_t) + 1);
            continue;
        }
        if (status != ERROR_SUCCESS) {
            break;
        }
        folder.resize(std::wcslen(folder.c_str()));
        return folder;
    }
    return {};
}

std::wstring SystemFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length == 0 || length >= folder.size()) {
        return {};
    }
    folder.resize(length);
    return folder;
}

std::wstring FolderPath(Folder folder) {
    switch (folder) {
    case Folder::Application: return ApplicationFolder();
    case Folder::RedistDir32BitView: return RedistFolder(RRF_SUBKEY_WOW6432KEY);
    case Folder::RedistDir64BitView: return RedistFolder(RRF_SUBKEY_WOW6464KEY);
    case Folder::System: return SystemFolder();
    }
    return {};
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

// Reading it maps the file as data and runs none of its code.
std::uint64_t FileVersion(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) {
        return 0;
    }
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
        return 0;
    }
    void* block = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", &block, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        return 0;
    }
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(block);
    if (info->dwSignature != 0xFEEF04BD) {
        return 0;
    }
    return (std::uint64_t{info->dwFileVersionMS} << 32) | info->dwFileVersionLS;
}

// A file without a version resource is 0: any versioned copy beats it.
std::vector<RuntimeCandidate> FindRuntimeCandidates() {
    std::vector<RuntimeCandidate> found;
    for (const CandidatePlace& place : kCandidatePlaces) {
        std::wstring folder = FolderPath(place.folder);
        if (!IsFullPath(folder)) {
            continue;  // also a relative RedistDir: it would name a folder of the current directory
        }
        if (folder.back() != L'\\' && folder.back() != L'/') {
            folder += L'\\';
        }
        std::wstring path = folder + place.file;
        if (IsFile(path)) {
            const std::uint64_t version = FileVersion(path);
            found.push_back({std::move(path), version});
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const RuntimeCandidate& a, const RuntimeCandidate& b) { return a.version > b.version; });
    return found;
}

namespace {

// Loads the newest candidate that has the creation entry and keeps it loaded.
// Null, with *failure set to the last failure, when none does.
GameInputInitializeFunction LoadRuntime(GameInputResult* failure) {
    *failure = kModuleNotFound;
    for (const RuntimeCandidate& candidate : FindRuntimeCandidates()) {
        // Its own dependencies, too, come only from its folder and the system folder.
        HMODULE library = LoadLibraryExW(candidate.path.c_str(), nullptr,
                                         LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (library == nullptr) {
            *failure = ResultOf(GetLastError(), kModuleNotFound);
            continue;
        }
        FARPROC entry = GetProcAddress(library, "GameInputInitialize");
        if (entry == nullptr) {
            // An older runtime that offers only an entry this module cannot use.
            *failure = ResultOf(GetLastError(), kProcedureNotFound);
            FreeLibrary(library);
            continue;
        }
        return reinterpret_cast<GameInputInitializeFunction>(reinterpret_cast<void*>(entry));
    }
    return nullptr;
}

}  // namespace

GameInputResult GameInputInitialize(const GameInputGuid& iid, void** object) {
    // Kept for the life of the process; a failed lookup is tried again at the next "init".
    static GameInputInitializeFunction runtimeEntry = nullptr;
    if (runtimeEntry == nullptr) {
        GameInputResult failure = kModuleNotFound;
        runtimeEntry = LoadRuntime(&failure);
        if (runtimeEntry == nullptr) {
            return failure;
        }
    }
    return runtimeEntry(&iid, object);
}

}  // namespace platform
