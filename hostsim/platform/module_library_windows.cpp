#include "platform/module_library.h"

#include <windows.h>

const char kModuleFileName[] = GAMEINPUT_MODULE_FILE;

WrapperExtInitFunction LoadModuleEntry(const std::string& path, std::string& error) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), size);
    HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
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
