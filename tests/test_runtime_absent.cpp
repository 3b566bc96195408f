// A module with no usable GameInput runtime beside it, none at all or one
// without the entry: "init" fails cleanly, and fails again the same way at
// the next "init", which looks again.
#include "debug_capture.h"
#include "module_loader.h"
#include "recording_host.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using Lines = std::vector<std::string>;

// Whether a GameInput runtime stays loaded in the process.
bool RuntimeLoaded() {
#if defined(_WIN32)
    return GetModuleHandleW(L"GameInputRedist.dll") != nullptr || GetModuleHandleW(L"GameInput.dll") != nullptr;
#else
    const std::string path = ProgramFolder() + "libGameInputRedist.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) dlclose(library);  // the reference NOLOAD took
    return library != nullptr;
#endif
}

TEST(RuntimeAbsentTest, InitLogsTheSystemsCodeAndAnswersFalse) {
    debug_capture::Install();
    RecordingHost host;
    std::string error;
    const WrapperExtInitFunction entry = LoadModuleEntry(ModuleBesideProgram(), error);
    ASSERT_NE(entry, nullptr) << error;
    IExtension* extension = CreateExtension(entry, &host);
    ASSERT_NE(extension, nullptr);
    host.Clear();

    for (int attempt = 0; attempt < 2; ++attempt) {
        extension->HandlePageMessage("init", 0, nullptr, 3.0);
        EXPECT_FALSE(RuntimeLoaded()) << "after attempt " << attempt;
        extension->HandlePageMessage("poll-gamepad-state", 0, nullptr, -1.0);
        extension->Shutdown();
    }
    const Lines once = {
        "HostLog(2, \"[GameInput] Failed to initialize GameInput (" GAMEINPUT_INIT_RESULT ")\")",
        "SendPageMessage(\"\", 1, [isOk:Boolean=0], 3)",
        R"(SendPageMessage("input-update", 1, [data:String="{"gamepads":[]}"], -1))",
    };
    Lines twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(host.Described(), twice);
}

}  // namespace
