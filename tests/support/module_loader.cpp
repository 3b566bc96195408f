#include "module_loader.h"

#include <gtest/gtest.h>

#include <vector>

IExtension* CreateExtension(WrapperExtInitFunction entry, IWrapperHost* host) {
    static auto* kept = new std::vector<IExtension*>;
    IExtension* extension = entry(host);
    kept->push_back(extension);
    return extension;
}

WrapperExtInitFunction ModuleEntry() {
    static std::string error;
    static const WrapperExtInitFunction entry = LoadModuleEntry(DrivenClockModuleBesideProgram(), error);
    EXPECT_NE(entry, nullptr) << error;
    return entry;
}
