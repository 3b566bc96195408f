// What is printed on a gamepad's buttons, and its paddles: read once at
// connection from its gamepad info, shown in extended reports.
#include "case_names.h"
#include "module_fixture.h"
#include "standin/fake_gamepad_info.h"

#include <climits>

namespace {

using GamepadLabelTest = ModuleTest;

// An extended gamepad object at rest of the stand-in's ids, with `count`
// buttons (17, or 21 with paddles), those in `pressed` down, and the labels
// given: written by hand on purpose, as the texts below.
std::string LabelledPad(const std::string& labels, int count = 17, const std::string& pressed = "") {
    std::string text = R"({"axes":[0.0,-0.0,0.0,-0.0],"buttons":[)";
    for (int i = 0; i < count; ++i) {
        const bool down = i < static_cast<int>(pressed.size()) && pressed[static_cast<std::size_t>(i)] == '1';
        text.append(i ? "," : "").append(down ? R"({"pressed":true,"value":1.0})" : R"({"pressed":false,"value":0.0})");
    }
    return Report(text + R"(],"id":"Pad","index":0,)" + GamepadKindMembers(R"("labels":[)" + labels + "],") +
                  R"("productId":2834,"vendorId":1118,"vibrationEffects":["dual-rumble","trigger-rumble"]})");
}

// Every label field of a gamepad info holding `label`.
GameInputGamepadInfo AllFields(GameInputLabel label) {
    GameInputGamepadInfo info = kFakeXboxGamepadInfo;
    for (GameInputLabel* field : {&info.menuButtonLabel, &info.viewButtonLabel, &info.aButtonLabel, &info.bButtonLabel,
                                  &info.cButtonLabel, &info.xButtonLabel, &info.yButtonLabel, &info.zButtonLabel,
                                  &info.dpadUpLabel, &info.dpadDownLabel, &info.dpadLeftLabel, &info.dpadRightLabel,
                                  &info.leftShoulderButtonLabel, &info.rightShoulderButtonLabel,
                                  &info.leftThumbstickButtonLabel, &info.rightThumbstickButtonLabel}) {
        *field = label;
    }
    return info;
}

struct LabelValue {
    const char* name;
    GameInputLabel value;
    const char* text;
};
void PrintTo(const LabelValue& c, std::ostream* out) { *out << c.name; }

const LabelValue kLabelValues[] = {
    {"XboxA", 7, "A"},
    {"XboxB", 8, "B"},
    {"XboxX", 9, "X"},
    {"XboxY", 10, "Y"},
    {"IconCross", 78, "Cross"},
    {"IconCircle", 79, "Circle"},
    {"IconSquare", 80, "Square"},
    {"IconTriangle", 81, "Triangle"},
    {"XboxMenu", 4, "Menu"},
    {"XboxView", 5, "View"},
    {"XboxBack", 2, "Back"},
    {"XboxStart", 3, "Start"},
    {"Select", 98, "Select"},
    {"Start", 102, "Start"},
    {"Options", 103, "Options"},
    {"Share", 104, "Share"},
    {"Home", 95, "Home"},
    {"XboxLeftShoulder", 15, "LB"},
    {"XboxRightShoulder", 18, "RB"},
    {"XboxLeftStickButton", 17, "LS"},
    {"XboxRightStickButton", 20, "RS"},
    {"L1", 112, "L1"},
    {"R1", 118, "R1"},
    {"L3", 114, "L3"},
    {"R3", 120, "R3"},
    {"XboxDPadUp", 11, "Up"},
    {"XboxDPadDown", 12, "Down"},
    {"XboxDPadLeft", 13, "Left"},
    {"XboxDPadRight", 14, "Right"},
    {"ArrowUp", 61, "Up"},
    {"ArrowRight", 63, "Right"},
    {"ArrowDown", 65, "Down"},
    {"ArrowLeft", 67, "Left"},
    {"LetterA", 25, "A"}, {"LetterB", 26, "B"}, {"LetterC", 27, "C"}, {"LetterD", 28, "D"}, {"LetterE", 29, "E"},
    {"LetterF", 30, "F"}, {"LetterG", 31, "G"}, {"LetterH", 32, "H"}, {"LetterI", 33, "I"}, {"LetterJ", 34, "J"},
    {"LetterK", 35, "K"}, {"LetterL", 36, "L"}, {"LetterM", 37, "M"}, {"LetterN", 38, "N"}, {"LetterO", 39, "O"},
    {"LetterP", 40, "P"}, {"LetterQ", 41, "Q"}, {"LetterR", 42, "R"}, {"LetterS", 43, "S"}, {"LetterT", 44, "T"},
    {"LetterU", 45, "U"}, {"LetterV", 46, "V"}, {"LetterW", 47, "W"}, {"LetterX", 48, "X"}, {"LetterY", 49, "Y"},
    {"LetterZ", 50, "Z"},
    // Values without a text: none, unknown, and the others around the named ones.
    {"none", 0, ""},
    {"unknown", -1, ""},
    {"XboxGuide", 1, ""},
    {"between XboxView and XboxA", 6, ""},
    {"XboxLeftTrigger", 16, ""},
    {"XboxRightTrigger", 19, ""},
    {"XboxPaddle1", 21, ""},
    {"Number0", 51, ""},
    {"ArrowUpRight", 62, ""},
    {"IconHome", 76, ""},
    {"Guide", 96, ""},
    {"L2", 113, ""},
    {"PaddleRight2", 124, ""},
    {"beyond the last", 125, ""},
    {"the lowest int32", INT_MIN, ""},
    {"the highest int32", INT_MAX, ""},
};

class LabelValues : public ModuleTest, public ::testing::WithParamInterface<LabelValue> {};

TEST_P(LabelValues, EachLabelValueHasItsTextOnEveryButtonWithALabelField) {
    const LabelValue& c = GetParam();
    const FakeDevice pad = AddPad("P", 0x01, "Pad");
    const GameInputGamepadInfo info = AllFields(c.value);
    fake->SetGamepadInfo(pad, &info);
    fake->Connect(pad);
    InitExtended();
    Poll();
    const std::string t = std::string("\"") + c.text + "\"";
    // The triggers and the home button have no label field.
    EXPECT_EQ(Reports(), Lines{LabelledPad(t + "," + t + "," + t + "," + t + "," + t + "," + t + R"(,"","",)" + t + "," + t +
                                          "," + t + "," + t + "," + t + "," + t + "," + t + "," + t + R"(,"")")});
}

INSTANTIATE_TEST_SUITE_P(Values, LabelValues, ::testing::ValuesIn(kLabelValues), NamedCase());

struct PadInfo {
    const char* name;
    std::optional<GameInputGamepadInfo> info;  // none: no gamepad info at all
    GameInputGamepadState state;
    const char* labels;
    int buttons;
    const char* pressed;
};
void PrintTo(const PadInfo& c, std::ostream* out) { *out << c.name; }

GameInputGamepadInfo WithLayout(GameInputGamepadInfo info, std::uint32_t layout) {
    info.supportedLayout = layout;
    return info;
}

constexpr std::uint32_t kPaddles = 0x3C000000;   // right 1 0x10000000, right 2 0x20000000, left 1 0x04000000, left 2 0x08000000
constexpr std::uint32_t kMenuAndA = 0x00000005;  // menu 0x1, A 0x4

const PadInfo kPadInfos[] = {
    {"an xbox pad", kFakeXboxGamepadInfo, {kMenuAndA | kPaddles, 0, 0, 0, 0, 0, 0},
     R"("A","B","X","Y","LB","RB","","","View","Menu","LS","RS","Up","Down","Left","Right","")", 17,
     "10000000010000000"},
    {"a sony pad", kFakeSonyGamepadInfo, {},
     R"("Cross","Circle","Square","Triangle","L1","R1","","","Share","Options","L3","R3","Up","Down","Left","Right","")",
     17, ""},
    {"a nintendo pad", kFakeNintendoGamepadInfo, {},
     R"("B","A","Y","X","L","R","","","Select","Start","","","Up","Down","Left","Right","")", 17, ""},
    {"an elite pad", WithLayout(kFakeXboxGamepadInfo, 0x3FFF3FFF), {kMenuAndA | kPaddles, 0, 0, 0, 0, 0, 0},
     R"("A","B","X","Y","LB","RB","","","View","Menu","LS","RS","Up","Down","Left","Right","","P1","P2","P3","P4")", 21,
     "100000000100000001111"},
    {"an elite pad, the right paddles", WithLayout(kFakeXboxGamepadInfo, 0x3FFF3FFF), {0x30000000, 0, 0, 0, 0, 0, 0},
     R"("A","B","X","Y","LB","RB","","","View","Menu","LS","RS","Up","Down","Left","Right","","P1","P2","P3","P4")", 21,
     "000000000000000001100"},
    {"a two-paddle module", WithLayout(kFakeXboxGamepadInfo, 0x03FF3FFF | 0x14000000), {0x04000000, 0, 0, 0, 0, 0, 0},
     R"("A","B","X","Y","LB","RB","","","View","Menu","LS","RS","Up","Down","Left","Right","","P1","P2","P3","P4")", 21,
     "000000000000000000010"},
    {"a module with the left paddles alone", WithLayout(kFakeXboxGamepadInfo, 0x03FF3FFF | 0x0C000000),
     {0x08000000, 0, 0, 0, 0, 0, 0},
     R"("A","B","X","Y","LB","RB","","","View","Menu","LS","RS","Up","Down","Left","Right","","P1","P2","P3","P4")", 21,
     "000000000000000000001"},
    {"a pad without gamepad info", std::nullopt, {kMenuAndA | kPaddles, 0, 0, 0, 0, 0, 0},
     R"("","","","","","","","","","","","","","","","","")", 17, "10000000010000000"},
};

class PadInfos : public ModuleTest, public ::testing::WithParamInterface<PadInfo> {};

TEST_P(PadInfos, LabelsAndPaddlesComeFromTheGamepadInfo) {
    const PadInfo& c = GetParam();
    const FakeDevice pad = AddPad("P", 0x01, "Pad");
    fake->SetGamepadInfo(pad, c.info ? &*c.info : nullptr);
    fake->SetState(pad, c.state);
    fake->Connect(pad);
    InitExtended();
    Poll();
    EXPECT_EQ(Reports(), Lines{LabelledPad(c.labels, c.buttons, c.pressed)});
    Clear();
    Init();
    Poll();
    const std::string plain = Reports().at(0);
    EXPECT_EQ(plain.find("labels"), std::string::npos) << plain;
    EXPECT_EQ(nlohmann::json::parse(plain)["gamepads"][0]["buttons"].size(), 16u) << "plain: the sixteen alone";
}

INSTANTIATE_TEST_SUITE_P(Pads, PadInfos, ::testing::ValuesIn(kPadInfos), NamedCase());

TEST_F(GamepadLabelTest, LabelsAndPaddlesAreReadOnceAtConnection) {
    const FakeDevice pad = AddPad("P", 0x01, "Pad");
    fake->Connect(pad);
    InitExtended();
    Poll();
    const GameInputGamepadInfo elite = WithLayout(kFakeSonyGamepadInfo, 0x3FFF3FFF);
    fake->SetGamepadInfo(pad, &elite);
    Poll();
    fake->Disconnect(pad, 0);
    fake->Connect(pad);
    Poll();
    const std::string xbox = R"("A","B","X","Y","LB","RB","","","View","Menu","LS","RS","Up","Down","Left","Right","")";
    EXPECT_EQ(Reports(),
              (Lines{LabelledPad(xbox), LabelledPad(xbox),
                     LabelledPad(R"("Cross","Circle","Square","Triangle","L1","R1","","","Share","Options","L3","R3",)"
                                 R"("Up","Down","Left","Right","","P1","P2","P3","P4")",
                                 21)}));
}

TEST_F(GamepadLabelTest, OtherKindsGetNeitherLabelsNorAHomeButtonWhateverTheirRecordSays) {
    const FakeDevice wheel = AddPad("W", 0x01, "Wheel");
    fake->SetSupportedInput(wheel, GameInputKindRacingWheel | GameInputKindController);
    const GameInputGamepadInfo elite = WithLayout(kFakeSonyGamepadInfo, 0x3FFF3FFF);
    fake->SetGamepadInfo(wheel, &elite);
    fake->SetSupportedSystemButtons(wheel, GameInputSystemButtonGuide);
    fake->Connect(wheel);
    InitExtended();
    fake->SetSystemButtons(wheel, GameInputSystemButtonGuide);
    Poll();
    std::string buttons;
    for (int i = 0; i < 14; ++i) buttons.append(i ? "," : "").append(R"({"pressed":false,"value":0.0})");
    EXPECT_EQ(Reports(), Lines{Report(R"({"axes":[0.0,0.0,0.0,0.0,0.0],"buttons":[)" + buttons +
                                      R"(],"id":"Wheel","index":0,"kind":"racing-wheel","mapping":"","productId":2834,)"
                                      R"("vendorId":1118,"vibrationEffects":["dual-rumble","trigger-rumble"]})")});
}

}  // namespace
