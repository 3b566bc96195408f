// A module with no GameInput runtime beside it: "init" fails cleanly.
#include "debug_capture.h"
#include "module_loader.h"
#include "recording_host.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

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
        extension->HandlePageMessage("poll-gamepad-state", 0, nullptr, -1.0);
        extension->Shutdown();
    }
    const Lines once = {
        "HostLog(2, \"[GameInput] Failed to initialize GameInput (-2147024770)\")",
        "SendPageMessage(\"\", 1, [isOk:Boolean=0], 3)",
        R"(SendPageMessage("input-update", 1, [data:String="{"gamepads":[]}"], -1))",
    };
    Lines twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(host.Described(), twice);
}

}  // namespace
