// One gamepad's state as the bytes of its object in the report.
#include "expected_texts.h"
#include "json_values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>

namespace {

constexpr const char* kReleased = R"({"pressed":false,"value":0.0})";
constexpr const char* kPressed = R"({"pressed":true,"value":1.0})";

// The expected object text, with every button released unless given; `ids`
// is what an extended object has between "index" and "vibrationEffects", and
// an extended one has `count` buttons, the home button (and paddles) after the sixteen.
std::string Pad(const std::string& axes, const std::map<int, std::string>& buttons, const std::string& id, int index,
                const std::string& ids = "", int count = 17) {
    std::string text = "{\"axes\":" + axes + ",\"buttons\":[";
    for (int position = 0; position < (ids.empty() ? 16 : count); ++position) {
        const auto given = buttons.find(position);
        text += (position ? "," : "") + (given != buttons.end() ? given->second : std::string(kReleased));
    }
    return text + "],\"id\":\"" + id + "\",\"index\":" + std::to_string(index) + "," + ids +
           "\"vibrationEffects\":[]}";
}

DeviceEntry Entry(const char* name, int index, std::uint16_t vendorId = 0x054c, std::uint16_t productId = 0x0ce6) {
    DeviceEntry entry;
    entry.displayName = name;
    entry.index = index;
    entry.vendorId = vendorId;
    entry.productId = productId;
    return entry;
}

std::string Encode(const DeviceEntry& entry, const GameInputGamepadState& state,
                   ReportForm form = ReportForm::Plain) {
    return ToJsonText(EncodeGamepad(entry, state, form));
}

// An entry's labels when nothing was read into it: one "" per button of an
// extended object without paddles.
const std::string kNoLabels = R"("labels":["","","","","","","","","","","","","","","","",""],)";

// The members an extended object adds for Entry's default ids.
const std::string kDefaultIds = GamepadKindMembers(kNoLabels) + "\"productId\":3302,\"vendorId\":1356,";

const char* kRest = "[0.0,-0.0,0.0,-0.0]";

TEST(GamepadEncodingTest, StatesGiveTheseBytes) {
    const float justBelowHalf = std::nextafter(0.5f, 0.0f);
    const struct {
        const char* name;
        GameInputGamepadState state;
        DeviceEntry entry;
        std::string text;
    } cases[] = {
        {"nothing held", {}, Entry("Pad", 0), Pad(kRest, {}, "Pad", 0)},
        {"trigger at exactly 0.5", {0, 0.5f, 0, 0, 0, 0, 0}, Entry("Pad", 0),
         Pad(kRest, {{6, R"({"pressed":true,"value":0.5})"}}, "Pad", 0)},
        {"trigger just below 0.5", {0, 0, justBelowHalf, 0, 0, 0, 0}, Entry("Pad", 0),
         Pad(kRest, {{7, R"({"pressed":false,"value":0.4999999701976776})"}}, "Pad", 0)},
        {"trigger at the float nearest 0.3", {0, 0.3f, 0, 0, 0, 0, 0}, Entry("Pad", 0),
         Pad(kRest, {{6, R"({"pressed":false,"value":0.30000001192092896})"}}, "Pad", 0)},
        {"triggers beyond range and NaN", {0, 1.5f, std::nanf(""), 0, 0, 0, 0}, Entry("Pad", 0),
         Pad(kRest, {{6, R"({"pressed":true,"value":1.5})"}, {7, R"({"pressed":false,"value":null})"}}, "Pad", 0)},
        {"Y up and down", {0, 0, 0, 0, 1.0f, 0, -1.0f}, Entry("Pad", 0), Pad("[0.0,-1.0,0.0,1.0]", {}, "Pad", 0)},
        {"negative zero Y reads plus zero", {0, 0, 0, -0.0f, -0.0f, 0, -0.0f}, Entry("Pad", 0),
         Pad("[-0.0,0.0,0.0,0.0]", {}, "Pad", 0)},
        {"X unchanged, widened exactly", {0, 0, 0, -0.1f, 0, 0.75f, 0}, Entry("Pad", 0),
         Pad("[-0.10000000149011612,-0.0,0.75,-0.0]", {}, "Pad", 0)},
        {"bits above 0x2000 change nothing", {0xFFFFC000u, 0, 0, 0, 0, 0, 0}, Entry("Pad", 0),
         Pad(kRest, {}, "Pad", 0)},
        {"index written as an integer", {}, Entry("Pad", 3), Pad(kRest, {}, "Pad", 3)},
        {"non-ASCII name unescaped", {}, Entry("Manette \xc3\xa9\xe2\x82\xac", 0),
         Pad(kRest, {}, "Manette \xc3\xa9\xe2\x82\xac", 0)},
        {"name with quote and control byte escaped", {}, Entry("a\"b\x01", 0), Pad(kRest, {}, "a\\\"b\\u0001", 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.entry, c.state), c.text) << c.name;
        // The same state in an extended object: the home button, released,
        // after the sixteen, the kind, labels and ids, and nothing else besides.
        std::string extended = c.text;
        extended.insert(extended.rfind("\"vibrationEffects\""), kDefaultIds);
        extended.insert(extended.find("],\"id\":"), std::string(",") + kReleased);
        EXPECT_EQ(Encode(c.entry, c.state, ReportForm::Extended), extended) << c.name;
    }
}

TEST(GamepadEncodingTest, ExtendedObjectsCarryBothIdsAsUnsignedSixteenBitIntegers) {
    const struct {
        std::uint16_t vendorId, productId;
        const char* ids;
    } rows[] = {
        {0x045e, 0x0b12, "\"productId\":2834,\"vendorId\":1118,"},
        {0x057e, 0x2009, "\"productId\":8201,\"vendorId\":1406,"},
        {0, 0, "\"productId\":0,\"vendorId\":0,"},              // unknown ids are still written
        {0x8000, 0xffff, "\"productId\":65535,\"vendorId\":32768,"},  // never read as signed
        {0x0001, 0x0100, "\"productId\":256,\"vendorId\":1,"},  // the two are not swapped
    };
    for (const auto& row : rows) {
        const DeviceEntry entry = Entry("Pad", 2, row.vendorId, row.productId);
        EXPECT_EQ(Encode(entry, {}, ReportForm::Extended), Pad(kRest, {}, "Pad", 2, GamepadKindMembers(kNoLabels) + row.ids))
            << row.ids;
        EXPECT_EQ(Encode(entry, {}, ReportForm::Plain), Pad(kRest, {}, "Pad", 2)) << row.ids;
    }
}

TEST(GamepadEncodingTest, EachFlagLightsItsOwnPosition) {
    // Flags and positions written by hand on purpose, not taken from kGamepadButtons, which they check.
    const struct {
        std::uint32_t flag;
        int position;
    } rows[] = {
        {0x0004, 0}, {0x0008, 1}, {0x0010, 2},  {0x0020, 3},  {0x0400, 4},  {0x0800, 5},  {0x0002, 8},
        {0x0001, 9}, {0x1000, 10}, {0x2000, 11}, {0x0040, 12}, {0x0080, 13}, {0x0100, 14}, {0x0200, 15},
    };
    for (const auto& row : rows) {
        GameInputGamepadState state{};
        state.buttons = row.flag;
        EXPECT_EQ(Encode(Entry("P", 0), state), Pad(kRest, {{row.position, kPressed}}, "P", 0)) << std::hex << row.flag;
    }
    GameInputGamepadState all{};
    all.buttons = 0x3FFF;
    std::map<int, std::string> pressed;
    for (const auto& row : rows) pressed[row.position] = kPressed;
    EXPECT_EQ(Encode(Entry("P", 0), all), Pad(kRest, pressed, "P", 0));
}

TEST(GamepadEncodingTest, TheHomeButtonIsPressedWhileTheGuideIsDownOrItsPressIsLatched) {
    const struct {
        const char* name;
        bool down;
        bool latched;
        bool pressed;
    } cases[] = {
        {"neither", false, false, false},
        {"down", true, false, true},
        {"pressed and released since the last report", false, true, true},
        {"down and latched", true, true, true},
    };
    for (const auto& c : cases) {
        DeviceEntry entry = Entry("Pad", 0);
        entry.guide.down = c.down;
        entry.guide.latched = c.latched;
        EXPECT_EQ(Encode(entry, {}, ReportForm::Extended),
                  Pad(kRest, {{16, c.pressed ? kPressed : kReleased}}, "Pad", 0, kDefaultIds))
            << c.name;
        EXPECT_EQ(Encode(entry, {}, ReportForm::Plain), Pad(kRest, {}, "Pad", 0)) << c.name << ": plain has no home button";
    }
}

TEST(GamepadEncodingTest, APadWithPaddlesHasThemAsButtons17To20InTheElitePadsOrder) {
    // Flags and positions written by hand on purpose: P1 right 1, P2 right 2, P3 left 1, P4 left 2.
    const struct {
        std::uint32_t flag;
        int position;
    } rows[] = {{0x10000000, 17}, {0x20000000, 18}, {0x04000000, 19}, {0x08000000, 20}};
    DeviceEntry elite = Entry("Elite", 1);
    elite.paddles = true;
    elite.labels[0] = "A";
    elite.labels[17] = "P1";
    elite.labels[20] = "P4";
    const std::string ids = GamepadKindMembers(R"("labels":["A","","","","","","","","","","","","","","","","","P1","","","P4"],)") +
                            "\"productId\":3302,\"vendorId\":1356,";
    for (const auto& row : rows) {
        GameInputGamepadState state{};
        state.buttons = row.flag;
        EXPECT_EQ(Encode(elite, state, ReportForm::Extended), Pad(kRest, {{row.position, kPressed}}, "Elite", 1, ids, 21))
            << std::hex << row.flag;
        EXPECT_EQ(Encode(elite, state, ReportForm::Plain), Pad(kRest, {}, "Elite", 1)) << "plain: the sixteen alone";
        // Without paddles the bits are nothing: seventeen buttons, all released.
        EXPECT_EQ(Encode(Entry("Pad", 1), state, ReportForm::Extended), Pad(kRest, {}, "Pad", 1, kDefaultIds))
            << std::hex << row.flag;
    }
}

TEST(GamepadEncodingTest, EncodeButtonTestsTheFlagAgainstTheWord) {
    EXPECT_EQ(ToJsonText(EncodeButton(0x5, 0x4)), kPressed);
    EXPECT_EQ(ToJsonText(EncodeButton(0x5, 0x2)), kReleased);
    EXPECT_EQ(ToJsonText(EncodeButton(0xFFFFFFFF, 0x80000000)), kPressed);
}

}  // namespace
