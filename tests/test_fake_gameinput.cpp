// The GameInput stand-in seen from below the module's declarations: the
// device record it hands out has the USB ids where the runtime's record has
// them, little-endian.
#include "module_fixture.h"

#include <array>

extern "C" GameInputResult GameInputInitialize(const GameInputGuid* iid, void** object);

namespace {

using FakeGameInputTest = ModuleTest;

// The raw bytes 0 to 3 of each connected device's record, as the runtime's
// enumeration hands the devices out.
std::vector<std::array<std::uint8_t, 4>> LeadingRecordBytes() {
    IGameInput* gameInput = nullptr;
    EXPECT_EQ(GameInputInitialize(&kIGameInputId, reinterpret_cast<void**>(&gameInput)), 0);
    std::vector<std::array<std::uint8_t, 4>> records;
    const auto callback = [](GameInputCallbackToken, void* context, IGameInputDevice* device, std::uint64_t,
                             GameInputDeviceStatus, GameInputDeviceStatus) {
        const GameInputDeviceInfo* info = nullptr;
        ASSERT_EQ(device->GetDeviceInfo(&info), 0);
        std::array<std::uint8_t, 4> bytes;
        std::memcpy(bytes.data(), info, bytes.size());
        static_cast<std::vector<std::array<std::uint8_t, 4>>*>(context)->push_back(bytes);
    };
    GameInputCallbackToken token = 0;
    EXPECT_EQ(gameInput->RegisterDeviceCallback(nullptr, GameInputKindGamepad, GameInputDeviceConnected,
                                                GameInputBlockingEnumeration, &records, callback, &token),
              0);
    gameInput->UnregisterCallback(token);
    gameInput->Release();
    return records;
}

TEST_F(FakeGameInputTest, UsbIdsLieAtOffsetsZeroAndTwoOfTheDeviceRecord) {
    const FakeDevice set = AddPad("S", 0x0a, "S");
    fake->Connect(AddPad("D", 0x0b, "D"));  // the stand-in's own ids, 045e:0b12
    fake->SetUsbIds(set, 0x054c, 0x0ce6);
    fake->Connect(set);
    EXPECT_EQ(LeadingRecordBytes(), (std::vector<std::array<std::uint8_t, 4>>{
                                        {0x5e, 0x04, 0x12, 0x0b},
                                        {0x4c, 0x05, 0xe6, 0x0c},
                                    }));
    EXPECT_EQ(Held(), "") << "the probe holds nothing";
}

}  // namespace
