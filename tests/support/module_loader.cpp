#include "module_loader.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <vector>

std::string ProgramFolder() {
#if defined(_WIN32)
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    std::wstring wide(path.data(), length);
    wide = wide.substr(0, wide.find_last_of(L"\\/") + 1);
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string folder(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), folder.data(), size, nullptr, nullptr);
    return folder;
#else
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    std::string file(path.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    return file.substr(0, file.rfind('/') + 1);
#endif
}

WrapperExtInitFunction LoadModuleEntry(const std::string& folder, std::string* error) {
    const std::string path = folder + GAMEINPUT_MODULE_FILE;
#if defined(_WIN32)
    const int size = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), size);
    HMODULE module = LoadLibraryW(wide.c_str());
    if (module == nullptr) {
        *error = "LoadLibraryW(" + path + ") failed with error " + std::to_string(GetLastError());
        return nullptr;
    }
    FARPROC entry = GetProcAddress(module, "WrapperExtInit");
    if (entry == nullptr) {
        *error = "no export WrapperExtInit in " + path;
        return nullptr;
    }
    return reinterpret_cast<WrapperExtInitFunction>(reinterpret_cast<void*>(entry));
#else
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        *error = dlerror();
        return nullptr;
    }
    void* entry = dlsym(module, "WrapperExtInit");
    if (entry == nullptr) {
        *error = "no export WrapperExtInit in " + path;
        return nullptr;
    }
    return reinterpret_cast<WrapperExtInitFunction>(entry);
#endif
}

IExtension* CreateExtension(WrapperExtInitFunction entry, IWrapperHost* host) {
    static auto* kept = new std::vector<IExtension*>;
    IExtension* extension = entry(host);
    kept->push_back(extension);
    return extension;
}

WrapperExtInitFunction ModuleEntry() {
    static std::string error;
    static const WrapperExtInitFunction entry = LoadModuleEntry(ProgramFolder(), &error);
    EXPECT_NE(entry, nullptr) << error;
    return entry;
}
