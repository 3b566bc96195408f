// The GameInput stand-in seen from below the module's declarations: the
// device record it hands out has the USB ids where the runtime's record has
// them, little-endian.
#include "module_fixture.h"

#include <array>

extern "C" GameInputResult GameInputInitialize(const GameInputGuid* iid, void** object);

namespace {

using FakeGameInputTest = ModuleTest;

using RecordBytes = std::vector<std::array<std::uint8_t, 4>>;

// The raw bytes 0 to 3 of each connected device's record, as the runtime's
// enumeration hands the devices out; a failure says which call failed.
::testing::AssertionResult LeadingRecordBytes(RecordBytes& records) {
    IGameInput* gameInput = nullptr;
    if (const GameInputResult result = GameInputInitialize(&kIGameInputId, reinterpret_cast<void**>(&gameInput));
        result != 0) {
        return ::testing::AssertionFailure() << "GameInputInitialize answered " << result;
    }
    struct Probe {
        RecordBytes& records;
        GameInputResult infoResult = 0;
    } probe{records};
    const auto callback = [](GameInputCallbackToken, void* context, IGameInputDevice* device, std::uint64_t,
                             GameInputDeviceStatus, GameInputDeviceStatus) {
        auto& into = *static_cast<Probe*>(context);
        const GameInputDeviceInfo* info = nullptr;
        if (const GameInputResult result = device->GetDeviceInfo(&info); result != 0) {
            into.infoResult = result;
            return;
        }
        std::array<std::uint8_t, 4> bytes;
        std::memcpy(bytes.data(), info, bytes.size());
        into.records.push_back(bytes);
    };
    GameInputCallbackToken token = 0;
    const GameInputResult registered = gameInput->RegisterDeviceCallback(
        nullptr, GameInputKindGamepad, GameInputDeviceConnected, GameInputBlockingEnumeration, &probe, callback, &token);
    gameInput->UnregisterCallback(token);
    gameInput->Release();
    if (registered != 0) return ::testing::AssertionFailure() << "RegisterDeviceCallback answered " << registered;
    if (probe.infoResult != 0) return ::testing::AssertionFailure() << "GetDeviceInfo answered " << probe.infoResult;
    return ::testing::AssertionSuccess();
}

TEST_F(FakeGameInputTest, UsbIdsLieAtOffsetsZeroAndTwoOfTheDeviceRecord) {
    const FakeDevice set = AddPad("S", 0x0a, "S");
    fake->Connect(AddPad("D", 0x0b, "D"));  // the stand-in's own ids, 045e:0b12
    fake->SetUsbIds(set, 0x054c, 0x0ce6);
    fake->Connect(set);
    RecordBytes records;
    ASSERT_TRUE(LeadingRecordBytes(records));
    EXPECT_EQ(records, (RecordBytes{
                           {0x5e, 0x04, 0x12, 0x0b},
                           {0x4c, 0x05, 0xe6, 0x0c},
                       }));
    EXPECT_EQ(Held(), "") << "the probe holds nothing";
}

}  // namespace
