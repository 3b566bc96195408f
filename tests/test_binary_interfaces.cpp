// The virtual slots our declarations call, checked against the slot numbers
// of the runtime's and the host's binary interfaces. Each object here is laid
// out as such a binary object is: a pointer to a table of plain functions.
// Each function records its slot; extra arguments in registers or on the
// caller's stack are ignored by both x64 calling conventions.
#include "gameinput/platform/gameinput_interface.h"
#include "gameinput/platform/host_interface.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>

namespace {

int calledSlot = -1;

template <int Slot>
std::intptr_t RecordSlot(void*) {
    calledSlot = Slot;
    return 0;
}

template <std::size_t... Slots>
constexpr std::array<void*, sizeof...(Slots)> SlotTable(std::index_sequence<Slots...>) {
    return {reinterpret_cast<void*>(&RecordSlot<static_cast<int>(Slots)>)...};
}

template <std::size_t Count>
struct BinaryObject {
    static inline const std::array<void*, Count> table = SlotTable(std::make_index_sequence<Count>{});
    const void* const* vtable = table.data();

    template <typename Interface>
    Interface* As() {
        return reinterpret_cast<Interface*>(this);
    }
};

template <typename Call>
int SlotOf(Call call) {
    calledSlot = -1;
    call();
    return calledSlot;
}

TEST(BinaryInterfaceTest, GameInputOperationsCallTheirRuntimeSlots) {
    BinaryObject<21> object;
    auto* gameInput = object.As<IGameInput>();
    auto* dispatcher = object.As<IGameInputDispatcher>();
    auto* device = object.As<IGameInputDevice>();
    auto* reading = object.As<IGameInputReading>();
    GameInputCallbackToken token = 0;
    GameInputGamepadState state{};
    const GameInputDeviceInfo* info = nullptr;
    IGameInputDispatcher* created = nullptr;

    EXPECT_EQ(SlotOf([&] { gameInput->AddRef(); }), 1);
    EXPECT_EQ(SlotOf([&] { gameInput->Release(); }), 2);
    EXPECT_EQ(SlotOf([&] { gameInput->GetCurrentTimestamp(); }), 3);
    EXPECT_EQ(SlotOf([&] { gameInput->GetCurrentReading(GameInputKindGamepad, device, &reading); }), 4);
    IGameInputReading* next = nullptr;
    EXPECT_EQ(SlotOf([&] { gameInput->GetNextReading(reading, GameInputKindGamepad, device, &next); }), 5);
    EXPECT_EQ(SlotOf([&] {
                  gameInput->RegisterDeviceCallback(nullptr, GameInputKindGamepad, GameInputDeviceConnected,
                                                    GameInputBlockingEnumeration, nullptr, nullptr, &token);
              }),
              8);
    EXPECT_EQ(SlotOf([&] {
                  gameInput->RegisterSystemButtonCallback(nullptr, GameInputSystemButtonGuide, nullptr, nullptr, &token);
              }),
              9);
    EXPECT_EQ(SlotOf([&] { gameInput->UnregisterCallback(token); }), 12);
    EXPECT_EQ(SlotOf([&] { gameInput->CreateDispatcher(&created); }), 13);
    EXPECT_EQ(SlotOf([&] { gameInput->SetFocusPolicy(GameInputEnableBackgroundInput); }), 16);
    EXPECT_EQ(SlotOf([&] { dispatcher->Dispatch(1000); }), 3);
    EXPECT_EQ(SlotOf([&] { device->GetDeviceInfo(&info); }), 3);
    const GameInputRumbleParams rumble{};
    EXPECT_EQ(SlotOf([&] { device->SetRumbleState(&rumble); }), 9);
    EXPECT_EQ(SlotOf([&] { reading->GetGamepadState(&state); }), 18);
    GameInputArcadeStickState arcade{};
    GameInputFlightStickState flight{};
    GameInputRacingWheelState wheel{};
    GameInputSensorsState sensors{};
    float axes[1];
    bool buttons[1];
    GameInputSwitchPosition switches[1];
    IGameInputDevice* owner = nullptr;
    const std::pair<int, std::function<void()>> readingSlots[] = {
        {3, [&] { reading->GetInputKind(); }},
        {4, [&] { reading->GetTimestamp(); }},
        {5, [&] { reading->GetDevice(&owner); }},
        {6, [&] { reading->GetControllerAxisCount(); }},
        {7, [&] { reading->GetControllerAxisState(1, axes); }},
        {8, [&] { reading->GetControllerButtonCount(); }},
        {9, [&] { reading->GetControllerButtonState(1, buttons); }},
        {10, [&] { reading->GetControllerSwitchCount(); }},
        {11, [&] { reading->GetControllerSwitchState(1, switches); }},
        {15, [&] { reading->GetSensorsState(&sensors); }},
        {16, [&] { reading->GetArcadeStickState(&arcade); }},
        {17, [&] { reading->GetFlightStickState(&flight); }},
        {19, [&] { reading->GetRacingWheelState(&wheel); }},
    };
    for (const auto& [slot, call] : readingSlots) {
        EXPECT_EQ(SlotOf(call), slot);
    }
    EXPECT_EQ(SlotOf([&] { reading->Release(); }), 2);
}

TEST(BinaryInterfaceTest, HostOperationsCallTheirSlotsInTheHostsTable) {
    BinaryObject<11> object;
    auto* host = object.As<IWrapperHost>();
    // The host's first, second, sixth and eleventh places.
    EXPECT_EQ(SlotOf([&] { host->SetComponentName("x"); }), 0);
    EXPECT_EQ(SlotOf([&] { host->SendPageMessage("", 0, nullptr, -1.0); }), 1);
    EXPECT_EQ(SlotOf([&] { host->SetStartupOption(2); }), 5);
    EXPECT_EQ(SlotOf([&] { host->HostLog(LogLevel::Info, "x"); }), 10);
}

}  // namespace
