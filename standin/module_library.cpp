#include "module_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <vector>

#if defined(_WIN32)

namespace {

std::string Utf8(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), converted.data(), size, nullptr,
                        nullptr);
    return converted;
}

std::wstring Wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, converted.data(), size);
    return converted;
}

}  // namespace

std::string ProgramFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    path.resize(path.find_last_of(L"\\/") + 1);
    return Utf8(path);
}

WrapperExtInitFunction LoadModuleEntry(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    FARPROC entry = GetProcAddress(module, "WrapperExtInit");
    if (entry == nullptr) {
        error = path + " has no export WrapperExtInit";
        return nullptr;
    }
    return reinterpret_cast<WrapperExtInitFunction>(reinterpret_cast<void*>(entry));
}

#else

std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    const std::string file(path.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    return file.substr(0, file.rfind('/') + 1);
}

WrapperExtInitFunction LoadModuleEntry(const std::string& path, std::string& error) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        error = dlerror();
        return nullptr;
    }
    void* entry = dlsym(module, "WrapperExtInit");
    if (entry == nullptr) {
        error = path + " has no export WrapperExtInit";
        return nullptr;
    }
    return reinterpret_cast<WrapperExtInitFunction>(entry);
}

#endif

std::string ModuleBesideProgram() { return ProgramFolder() + GAMEINPUT_MODULE_FILE; }

std::string DrivenClockModuleBesideProgram() { return ProgramFolder() + GAMEINPUT_DRIVEN_CLOCK_MODULE_FILE; }
