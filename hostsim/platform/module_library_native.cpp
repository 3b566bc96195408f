#include "platform/module_library.h"

#include <dlfcn.h>

const char kModuleFileName[] = GAMEINPUT_MODULE_FILE;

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
