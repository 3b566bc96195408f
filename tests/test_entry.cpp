// Loading the module and the host's four operations on the extension.
#include "module_fixture.h"

namespace {

using EntryTest = ModuleTest;

TEST_F(EntryTest, AnnouncesItselfWithTheFirstThreeHostCalls) {
    EXPECT_EQ(host->Described(), (Lines{
                                     "SetStartupOption(2)",
                                     "SetComponentName(\"zarvel-gameinput\")",
                                     "HostLog(0, \"[GameInput] Loaded extension\")",
                                 }));
    EXPECT_EQ(debug_capture::Lines(), std::vector<std::u16string>{u"[GameInput] Loaded extension\n"});
    EXPECT_EQ(FakeCalls(*fake), Lines{}) << "no GameInput work before \"init\"";
}

TEST_F(EntryTest, EachCallCreatesItsOwnExtension) {
    RecordingHost other;
    WrapperExtInitFunction entry = nullptr;
    ASSERT_TRUE(ModuleEntry(entry));
    IExtension* second = CreateExtension(entry, &other);
    EXPECT_NE(second, extension);
    EXPECT_EQ(other.calls.size(), 3u);
    EXPECT_EQ(host->calls.size(), 3u) << "the first extension's host heard nothing more";
}

TEST_F(EntryTest, ShutdownWithoutInputMakesNoCallAtAll) {
    Clear();
    extension->Shutdown();
    extension->Shutdown();
    EXPECT_EQ(host->Described(), Lines{});
    EXPECT_EQ(FakeCalls(*fake), Lines{});
    EXPECT_TRUE(debug_capture::Lines().empty());
}

TEST_F(EntryTest, HostHandleAndNotificationsChangeNothing) {
    AddPad("A", 0x11, "Pad A");
    fake->Connect(0);
    Init(3.0);
    Poll();
    extension->Shutdown();
    const Lines withoutCalls = host->Described();

    // The same steps with them, on another extension, give the same host calls.
    RecordingHost* otherHost = nullptr;
    IExtension* other = nullptr;
    ASSERT_TRUE(LoadExtension(otherHost, other));
    other->SetHostHandle(nullptr);
    other->OnHostNotification();
    other->HandlePageMessage("init", 0, nullptr, 3.0);
    other->SetHostHandle(reinterpret_cast<void*>(~std::uintptr_t{0}));
    other->OnHostNotification();
    other->HandlePageMessage("poll-gamepad-state", 0, nullptr, -1.0);
    other->Shutdown();
    other->OnHostNotification();
    EXPECT_EQ(otherHost->Described(), withoutCalls);
}

}  // namespace
