// The reports' memory: an arena that grows, is handed back at the end of a
// poll, and is used again by the next.
#include "gameinput/json_arena.h"
#include "json_values.h"
#include "module_fixture.h"

#include <cstdio>

namespace {

TEST(JsonArenaTest, TheNextScopeReusesTheMemoryInOneBlock) {
    JsonArena arena;
    {
        const JsonArena::Scope scope(arena);
        for (int i = 0; i < 100; ++i) arena.Allocate(1024);  // several blocks
    }
    const JsonArena::Scope scope(arena);
    const auto* first = static_cast<const char*>(arena.Allocate(1024));
    for (int i = 1; i < 100; ++i) {
        ASSERT_EQ(static_cast<const char*>(arena.Allocate(1024)), first + i * 1024) << "allocation " << i;
    }
}

TEST(JsonArenaTest, AnArenaOfOneBlockHandsOutTheSameMemoryEveryScope) {
    JsonArena arena;
    const void* first = nullptr;
    {
        const JsonArena::Scope scope(arena);
        first = arena.Allocate(1024);
    }
    for (int round = 0; round < 3; ++round) {
        const JsonArena::Scope scope(arena);
        ASSERT_EQ(arena.Allocate(1024), first) << "scope " << round + 2;
    }
}

TEST(JsonArenaTest, AnInnerScopeOfTheSameArenaGivesNothingBack) {
    // As when a host answers a message from inside SendPageMessage.
    JsonArena arena;
    JsonArena::Scope outer(arena);
    JsonValue& kept = outer.Keep<JsonValue>(JsonValue::array({"a text too long for the inline buffer", 1.5}));
    {
        const JsonArena::Scope inner(arena);
        EXPECT_EQ(JsonArena::Current(), &arena);
    }
    const JsonValue after = JsonValue::array({"another text too long for the inline buffer", 2.5});
    EXPECT_EQ(ToJsonText(kept), R"(["a text too long for the inline buffer",1.5])");
    EXPECT_EQ(ToJsonText(after), R"(["another text too long for the inline buffer",2.5])");
}

using ArenaPollTest = ModuleTest;

TEST_F(ArenaPollTest, ReportsThatOutgrowTheFirstBlockStayExactPollAfterPoll) {
    const auto report = [](int pads) {
        std::string text;
        for (int i = 0; i < pads; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "Pad %02d", i + 1);
            text.append(i ? "," : "").append(RestingPad(id, i));
        }
        return Report(text);
    };
    constexpr int kPads = 48;  // some 200 KB of values: several blocks at first
    std::vector<FakeDevice> devices;
    for (int i = 0; i < kPads; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Pad %02d", i + 1);
        devices.push_back(AddPad(name, static_cast<std::uint8_t>(i + 1), name));
        fake->Connect(devices.back());
    }
    Init();
    Clear();
    Poll();
    Poll();
    Poll();
    for (int i = kPads / 2; i < kPads; ++i) fake->Disconnect(devices[i], 0);
    Poll();
    EXPECT_EQ(Reports(), (Lines{report(kPads), report(kPads), report(kPads), report(kPads / 2)}));
}

}  // namespace
