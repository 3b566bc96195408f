// Connections and disconnections keep the registry; indices are the lowest free.
#include "gameinput/device_registry.h"
#include "module_fixture.h"

#include <nlohmann/json.hpp>

namespace {

class RegistryTest : public ModuleTest {
protected:
    // The registry as the page sees it: the last report's gamepads as "id:index", in order.
    std::string RegistryInReport() {
        Poll();
        const auto reports = Reports();
        if (reports.empty()) return "(no report)";
        std::string text;
        const nlohmann::json report = nlohmann::json::parse(reports.back());
        for (const auto& pad : report["gamepads"]) {
            text.append(text.empty() ? "" : " ").append(pad["id"].get<std::string>()).append(":").append(std::to_string(pad["index"].get<int>()));
        }
        return text;
    }
};

TEST_F(RegistryTest, EachGamepadTakesTheLowestFreeIndexAndJoinsAtTheEnd) {
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (std::uint8_t i = 0; i < 7; ++i) AddPad(names[i], static_cast<std::uint8_t>(0xa0 + i), names[i]);
    Init();
    const struct {
        bool connect;
        FakeDevice pad;
        const char* registry;
        int index;  // in the step's log line
    } steps[] = {
        {true, 0, "A:0", 0},
        {true, 1, "A:0 B:1", 1},
        {false, 0, "B:1", 0},
        {true, 2, "B:1 C:0", 0},  // takes the freed index, behind B
        {true, 3, "B:1 C:0 D:2", 2},
        {true, 4, "B:1 C:0 D:2 E:3", 3},
        {false, 3, "B:1 C:0 E:3", 2},
        {true, 5, "B:1 C:0 E:3 F:2", 2},  // 0, 1 and 3 in use: 2
        {true, 6, "B:1 C:0 E:3 F:2 G:4", 4},  // then 4
    };
    for (const auto& step : steps) {
        Clear();
        if (step.connect) {
            fake->Connect(step.pad);
        } else {
            fake->Disconnect(step.pad, 0);
        }
        const std::uint8_t fill = static_cast<std::uint8_t>(0xa0 + step.pad);
        EXPECT_EQ(RegistryInReport(), step.registry);
        ASSERT_FALSE(host->LogLines().empty()) << step.registry;
        EXPECT_EQ(host->LogLines()[0], step.connect ? ConnectedLine(step.index, names[step.pad], fill)
                                                    : DisconnectedLine(step.index, names[step.pad], fill));
    }
}

TEST_F(RegistryTest, ADisconnectionIsLoggedThenAnnouncedWhenReportedThenReleased) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->Connect(a);
    Init();
    Poll();  // A reports state
    Clear();
    fake->Disconnect(a, 0);
    Poll();
    EXPECT_EQ(host->Described(), (Lines{
                                     "HostLog(0, \"" + DisconnectedLine(0, "Pad A", 0x0a) + "\")",
                                     "SendPageMessage(\"gamepad-disconnected\", 1, [index:Number=0], -1)",
                                     R"(SendPageMessage("input-update", 1, [data:String="{"gamepads":[]}"], -1))",
                                 }));
    EXPECT_LE(host->calls[1].stamp, FakeCallAt("A.Release")) << "announced before the reference went";
    EXPECT_EQ(Held(), "gameInput1=1 dispatcher1=1");
}

TEST_F(RegistryTest, AGamepadThatNeverReportedLeavesWithoutAnnouncement) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    fake->SetDeviceResult(a, FakeOperation::GetCurrentReading, -5);
    fake->Connect(a);
    Init();
    Poll();  // its reading fails, so it never reported
    Clear();
    fake->Disconnect(a, 0);
    Poll();
    EXPECT_EQ(host->Messages(), (Lines{R"(SendPageMessage("input-update", 1, [data:String="{"gamepads":[]}"], -1))"}));
    EXPECT_EQ(host->LogLines(), (Lines{DisconnectedLine(0, "Pad A", 0x0a)}));
    EXPECT_EQ(Held(), "gameInput1=1 dispatcher1=1");
}

TEST_F(RegistryTest, TheConnectedBitAloneDecides) {
    const FakeDevice a = AddPad("A", 0x0a, "A");
    const FakeDevice b = AddPad("B", 0x0b, "B");
    fake->Connect(a);
    fake->Connect(b);
    Init();
    Clear();
    fake->Disconnect(a, GameInputDeviceConnected | 0x6);  // still connected: ignored, already registered
    fake->Disconnect(b, 0xFFFFFFFE);                        // every bit but connected: a disconnection
    EXPECT_EQ(RegistryInReport(), "A:0");
    EXPECT_EQ(host->LogLines(), (Lines{DisconnectedLine(1, "B", 0x0b)}));
}

TEST_F(RegistryTest, RepeatedConnectionsAndUnknownDisconnectionsChangeNothing) {
    const FakeDevice a = AddPad("A", 0x0a, "A");
    const FakeDevice stranger = AddPad("S", 0x05, "S");
    fake->Connect(a);
    Init();
    Clear();
    fake->Connect(a);
    fake->Disconnect(stranger, 0);
    EXPECT_EQ(RegistryInReport(), "A:0");
    EXPECT_EQ(host->LogLines(), Lines{});
    EXPECT_EQ(Held(), "A=1 gameInput1=1 dispatcher1=1") << "one reference, taken once";
}

TEST_F(RegistryTest, DeviceInformationNotToBeHadIgnoresTheCallback) {
    const FakeDevice a = AddPad("A", 0x0a, "A");
    const FakeDevice b = AddPad("B", 0x0b, "B");
    fake->Connect(a);
    Init();
    fake->SetDeviceResult(a, FakeOperation::GetDeviceInfo, static_cast<GameInputResult>(0x80004005));
    fake->SetDeviceResult(b, FakeOperation::GetDeviceInfo, static_cast<GameInputResult>(0x80004005));
    Clear();
    fake->Disconnect(a, 0);  // stays registered
    fake->Connect(b);        // never registered
    // The entry stays with its reference; every poll tries to read it, and
    // the runtime fails a device that has left.
    EXPECT_EQ(RegistryInReport(), "");
    const std::string line = "[GameInput] Device callback: failed to obtain device info, ignoring device (-2147467259)";
    const std::string unread = "[GameInput] GetCurrentReading() failed for device 'A' (-2088108031)";
    EXPECT_EQ(host->LogLines(), (Lines{line, line, unread}));
    EXPECT_EQ(Held(), "A=1 gameInput1=1 dispatcher1=1");
    Clear();
    EXPECT_EQ(RegistryInReport(), "");
    EXPECT_EQ(host->LogLines(), Lines{unread});
}

// No callback is registered after Shutdown: the next "init"'s enumeration
// finds what left. Each entry it does not announce leaves as at a
// disconnection, in registry order, before the "init" succeeds; one whose
// device it announces stays, whether or not its information can be read.
TEST_F(RegistryTest, PadsUnpluggedWhileInputWasStoppedLeaveAtTheNextInit) {
    const FakeDevice a = AddPad("A", 0x0a, "Pad A");
    const FakeDevice b = AddPad("B", 0x0b, "Pad B");
    const FakeDevice c = AddPad("C", 0x0c, "Pad C");
    for (const FakeDevice pad : {a, b, c}) fake->Connect(pad);
    Init();
    Poll();  // all three report
    extension->Shutdown();
    fake->Disconnect(a, 0);
    fake->Disconnect(c, 0);
    fake->SetDeviceResult(b, FakeOperation::GetDeviceInfo, static_cast<GameInputResult>(0x80004005));
    Clear();
    Init(2.0);
    EXPECT_EQ(Traffic(), (Lines{
                             "GameInputInitialize({20efc1c7-5d9a-43ba-b26f-b807fa48609c})",
                             "gameInput2.CreateDispatcher",
                             "gameInput2.RegisterDeviceCallback(null, 0x00040000, 0x00000001, 2, context, callback)",
                             "callback(B, 0x00000001)",
                             "B.GetDeviceInfo",
                             "HostLog(2, \"[GameInput] Device callback: failed to obtain device info, ignoring device "
                             "(-2147467259)\")",
                             "HostLog(0, \"" + DisconnectedLine(0, "Pad A", 0x0a) + "\")",
                             "SendPageMessage(\"gamepad-disconnected\", 1, [index:Number=0], -1)",
                             "A.Release",
                             "HostLog(0, \"" + DisconnectedLine(2, "Pad C", 0x0c) + "\")",
                             "SendPageMessage(\"gamepad-disconnected\", 1, [index:Number=2], -1)",
                             "C.Release",
                             "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                             "SendPageMessage(\"\", 1, [isOk:Boolean=1], 2)",
                         }));
    EXPECT_EQ(Held(), "B=1 gameInput2=1 dispatcher2=1");
    fake->SetDeviceResult(b, FakeOperation::GetDeviceInfo, 0);
    EXPECT_EQ(RegistryInReport(), "Pad B:1") << "the pad that stayed keeps its index";
}

// The runtime may hand out a new object for a pad plugged in again while no
// callback was registered: its old entry leaves as above, and the new object
// connects after it, with the lowest free index, before the "init" succeeds.
// The pad is not lost until it is plugged in once more.
TEST_F(RegistryTest, APadPluggedInAgainAsANewObjectWhileInputWasStoppedComesBackAtTheNextInit) {
    const FakeDevice before = AddPad("A", 0x0a, "Pad A");
    const FakeDevice stays = AddPad("B", 0x0b, "Pad B");
    fake->Connect(before);
    fake->Connect(stays);
    Init();
    Poll();  // both report
    extension->Shutdown();
    fake->Disconnect(before, 0);
    const FakeDevice again = AddPad("A2", 0x0a, "Pad A");  // the same id, another object
    fake->Connect(again);
    Clear();
    Init(2.0);
    EXPECT_EQ(Traffic(), (Lines{
                             "GameInputInitialize({20efc1c7-5d9a-43ba-b26f-b807fa48609c})",
                             "gameInput2.CreateDispatcher",
                             "gameInput2.RegisterDeviceCallback(null, 0x00040000, 0x00000001, 2, context, callback)",
                             "callback(B, 0x00000001)",
                             "B.GetDeviceInfo",
                             "callback(A2, 0x00000001)",
                             "A2.GetDeviceInfo",
                             "A2.AddRef",
                             "HostLog(0, \"" + DisconnectedLine(0, "Pad A", 0x0a) + "\")",
                             "SendPageMessage(\"gamepad-disconnected\", 1, [index:Number=0], -1)",
                             "A.Release",
                             "A2.GetDeviceInfo",
                             "A2.AddRef",
                             "HostLog(0, \"" + ConnectedLine(0, "Pad A", 0x0a) + "\")",
                             "A2.Release",
                             "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                             "SendPageMessage(\"\", 1, [isOk:Boolean=1], 2)",
                         }));
    EXPECT_EQ(Held(), "B=1 A2=1 gameInput2=1 dispatcher2=1");
    EXPECT_EQ(RegistryInReport(), "Pad B:1 Pad A:0");
}

// A new object under a known id whose own object the enumeration announces
// too changes nothing: the entry stays, with its own object.
TEST_F(RegistryTest, ANewObjectBesideTheEntrysOwnChangesNothing) {
    const FakeDevice own = AddPad("A", 0x0a, "Pad A");
    fake->Connect(own);
    Init();
    Poll();
    const FakeDevice twin = AddPad("A2", 0x0a, "Pad A");
    fake->Connect(twin);
    Clear();
    Init(2.0);
    EXPECT_EQ(host->Described(), (Lines{
                                     "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                                     "SendPageMessage(\"\", 1, [isOk:Boolean=1], 2)",
                                 }));
    EXPECT_EQ(Held(), "A=1 gameInput2=1 dispatcher2=1");
    EXPECT_EQ(RegistryInReport(), "Pad A:0");
}

// A plain "init" registers for gamepads alone: a wheel that leaves under it
// is heard by nobody, and stays through plain "init"s, which do not
// enumerate wheels; the next extended "init" finds it gone. The pad that
// stays keeps its entry, index and reference.
TEST_F(RegistryTest, AWheelThatLeftUnderAPlainInitLeavesAtTheExtendedInitAfterIt) {
    const FakeDevice pad = AddPad("P", 0x0a, "Pad");
    const FakeDevice wheel = AddPad("W", 0x0b, "Wheel");
    fake->SetSupportedInput(wheel, GameInputKindRacingWheel | GameInputKindController);
    fake->Connect(pad);
    fake->Connect(wheel);
    InitExtended();
    Poll();  // both report
    Init(2.0);
    fake->Disconnect(wheel, 0);
    Poll();
    Clear();
    Init(3.0);
    EXPECT_EQ(host->Described(), (Lines{
                                     "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                                     "SendPageMessage(\"\", 1, [isOk:Boolean=1], 3)",
                                 }));
    EXPECT_EQ(Held(), "P=1 W=1 gameInput3=1 dispatcher3=1") << "a plain init leaves the wheel be";
    Clear();
    InitExtended(4.0);
    EXPECT_EQ(Traffic(), (Lines{
                             "gameInput3.UnregisterCallback(4)",  // tokens count on from the first init
                             "dispatcher3.Release",
                             "gameInput3.Release",
                             "GameInputInitialize({20efc1c7-5d9a-43ba-b26f-b807fa48609c})",
                             "gameInput4.CreateDispatcher",
                             "gameInput4.RegisterDeviceCallback(null, 0x0004000e, 0x00000001, 2, context, callback)",
                             "callback(P, 0x00000001)",
                             "P.GetDeviceInfo",
                             "HostLog(0, \"" + DisconnectedLine(1, "Wheel", 0x0b) + "\")",
                             "SendPageMessage(\"gamepad-disconnected\", 1, [index:Number=1], -1)",
                             "W.Release",
                             "gameInput4.RegisterSystemButtonCallback(null, 0x00000001, context, callback)",
                             "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                             "SendPageMessage(\"\", 1, [isOk:Boolean=1], 4)",
                         }));
    EXPECT_EQ(Held(), "P=1 gameInput4=1 dispatcher4=1");
    EXPECT_EQ(RegistryInReport(), "Pad:0");
}

TEST_F(RegistryTest, ADeviceWithoutADisplayNameGetsTheEmptyName) {
    fake->Connect(AddPad("A", 0x0a, nullptr));
    Init();
    EXPECT_EQ(host->LogLines().at(1), ConnectedLine(0, "", 0x0a));
    EXPECT_EQ(RegistryInReport(), ":0");
}

TEST_F(RegistryTest, ADisconnectionIsMatchedByTheIdTheDeviceGivesNow) {
    // Another device object with the same id counts as the same gamepad.
    const FakeDevice first = AddPad("A", 0x0a, "first");
    const FakeDevice again = AddPad("A2", 0x0a, "again");
    fake->Connect(first);
    Init();
    Clear();
    fake->Disconnect(again, 0);
    EXPECT_EQ(RegistryInReport(), "");
    EXPECT_EQ(host->LogLines(), (Lines{DisconnectedLine(0, "first", 0x0a)}));
    EXPECT_EQ(Held(), "gameInput1=1 dispatcher1=1") << "the reference taken on entry is the one released";
}

TEST(DeviceIdToHexTest, WritesEveryByteAsTwoLowercaseDigitsHighFirst) {
    AppLocalDeviceId id;
    for (int i = 0; i < 32; ++i) id.value[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(DeviceIdToHex(id), "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    for (auto& byte : id.value) byte = 0xAB;
    std::string abs;
    for (int i = 0; i < 32; ++i) abs += "ab";
    EXPECT_EQ(DeviceIdToHex(id), abs);
}

}  // namespace
