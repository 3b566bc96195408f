// The readable form, as a person watching the simulator reads it: a pad's
// first report in full, then one line per change, with the W3C standard
// button names; sticks and triggers where they come to rest or turn.
#include "standin/fake_gameinput_control.h"
#include "record_writer.h"
#include "report_text.h"
#include "scenario_run.h"
#include "simulation.h"

#include <gtest/gtest.h>

#include <source_location>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char kIdA[] = "256eb7004992db246db6ff4891da236cb5fe4790d9226bb4fd468fd8216ab3fc";
constexpr char kIdB[] = "4a93dc256eb7004992db246db6ff4891da236cb5fe4790d9226bb4fd468fd821";

// A standard pad's buttons, none pressed.
const std::string kNoButtons = ButtonsText(std::string(16, '0'));

// Each run starts from a stand-in without pads, as a process of its own would.
class ReadableOutput : public ::testing::Test {
protected:
    void SetUp() override { GetFakeGameInputControl()->Reset(); }
    void TearDown() override { GetFakeGameInputControl()->Reset(); }
};

// With extended reports, which show the other kinds; pad A is connected at 0
// as `kind`.
std::string ReadableKind(const std::string& kind, const std::string& steps,
                         std::source_location caller = std::source_location::current()) {
    return Readable(std::string("0 connect A ") + kIdA + " \"Pad\" kind " + kind + "\n" + steps, false, caller);
}

// The lines after pad 0's first report in full, up to the end of the run.
std::string Changes(const std::string& output) {
    const std::size_t first = output.find(" pad 0 {");
    return first == std::string::npos ? "(no first report)\n" : output.substr(output.find('\n', first) + 1);
}

// A scripted press and release, an instant stick move, a stick and a
// trigger moving over time, a disconnection and a new pad at the freed index.
TEST_F(ReadableOutput, ShowsAPadInFullThenOneLinePerChange) {
    const std::string scenario = std::string("0 connect A ") + kIdA + " \"Pad\"\n" +
                                 "100 press A a lb\n"
                                 "150 stick A left 0.5 0.25\n"
                                 "200 release A a\n"
                                 "250 press A up\n"
                                 "250 trigger A right 0.4 over 100\n"
                                 "400 stick A right 1 0 over 200\n"
                                 "700 stick A right -1 0 over 200\n"
                                 "900 stick A right 0.5 0.004\n"
                                 "1000 release A lb up\n"
                                 "1100 disconnect A\n"
                                 "1200 connect B " + kIdB + " \"Pad B\"\n"
                                 "1300 end\n";
    const std::string output = Readable(scenario);
    const std::string padA = R"({"axes":[0.0,-0.0,0.0,-0.0],"buttons":)" + kNoButtons +
                             R"(,"id":"Pad","index":0,"vibrationEffects":[]})";
    const std::string padB = R"({"axes":[0.0,-0.0,0.0,-0.0],"buttons":)" + kNoButtons +
                             R"(,"id":"Pad B","index":0,"vibrationEffects":[]})";
    EXPECT_EQ(output,
              "   0.000 host SetStartupOption 2\n"
              "   0.000 host SetComponentName zarvel-gameinput\n"
              "   0.000 log  info  [GameInput] Loaded extension\n"
              "   0.000 page -> init (async 1)\n"
              "   0.000 log  info  [GameInput] Device index 0 connected: 'Pad' (" + std::string(kIdA) + ")\n"
              "   0.000 log  info  [GameInput] Successfully initialized GameInput\n"
              "   0.000 page <- reply (async 1) isOk=true\n"
              "  50.000 pad 0 " + padA + "\n"
              " 100.000 pad 0 A down\n"
              " 100.000 pad 0 LB down\n"
              " 200.000 pad 0 A up\n"
              " 250.000 pad 0 dpad-up down\n"
              " 250.000 pad 0 left stick 0.50 -0.25\n"  // at rest: still in three reports
              " 450.000 pad 0 RT 0.40\n"
              " 700.000 pad 0 right stick 1.00 0.00\n"
              " 900.000 pad 0 right stick -0.50 0.00\n" // where it turned, as last read
              "1000.000 pad 0 LB up\n"
              "1000.000 pad 0 dpad-up up\n"
              "1000.000 pad 0 right stick 0.50 0.00\n"  // no "-0.00" for the nudge up
              "1100.000 log  info  [GameInput] Device index 0 disconnected: 'Pad' (" + std::string(kIdA) + ")\n"
              "1100.000 page <- gamepad-disconnected index=0\n"
              "1200.000 log  info  [GameInput] Device index 0 connected: 'Pad B' (" + std::string(kIdB) + ")\n"
              "1200.000 pad 0 " + padB + "\n");
}

// Each button of the standard layout by its W3C name, pressed and released
// (a trigger pulled all the way, where it rests shown too).
struct NamedButton {
    const char* steps;  // pad A is connected at 0
    const char* lines;  // after its first report
};

void PrintTo(const NamedButton& button, std::ostream* out) { *out << button.steps; }

// The names below are written by hand on purpose, not taken from the
// module's layout tables (gameinput/report_layouts.h), which they check.

class ReadableButton : public ReadableOutput, public ::testing::WithParamInterface<NamedButton> {};

TEST_P(ReadableButton, IsShownByItsName) {
    const std::string scenario = std::string("0 connect A ") + kIdA + " \"Pad\"\n" + GetParam().steps + "600 end\n";
    EXPECT_EQ(Changes(Readable(scenario)), GetParam().lines);
}

const NamedButton kStandardButtons[] = {
    {"100 press A a\n200 release A a\n", " 100.000 pad 0 A down\n 200.000 pad 0 A up\n"},
    {"100 press A b\n200 release A b\n", " 100.000 pad 0 B down\n 200.000 pad 0 B up\n"},
    {"100 press A x\n200 release A x\n", " 100.000 pad 0 X down\n 200.000 pad 0 X up\n"},
    {"100 press A y\n200 release A y\n", " 100.000 pad 0 Y down\n 200.000 pad 0 Y up\n"},
    {"100 press A lb\n200 release A lb\n", " 100.000 pad 0 LB down\n 200.000 pad 0 LB up\n"},
    {"100 press A rb\n200 release A rb\n", " 100.000 pad 0 RB down\n 200.000 pad 0 RB up\n"},
    {"100 trigger A left 1\n400 trigger A left 0\n",
     " 100.000 pad 0 LT down\n 200.000 pad 0 LT 1.00\n 400.000 pad 0 LT up\n 500.000 pad 0 LT 0.00\n"},
    {"100 trigger A right 1\n400 trigger A right 0\n",
     " 100.000 pad 0 RT down\n 200.000 pad 0 RT 1.00\n 400.000 pad 0 RT up\n 500.000 pad 0 RT 0.00\n"},
    {"100 press A view\n200 release A view\n", " 100.000 pad 0 view down\n 200.000 pad 0 view up\n"},
    {"100 press A menu\n200 release A menu\n", " 100.000 pad 0 menu down\n 200.000 pad 0 menu up\n"},
    {"100 press A ls\n200 release A ls\n", " 100.000 pad 0 LS down\n 200.000 pad 0 LS up\n"},
    {"100 press A rs\n200 release A rs\n", " 100.000 pad 0 RS down\n 200.000 pad 0 RS up\n"},
    {"100 press A up\n200 release A up\n", " 100.000 pad 0 dpad-up down\n 200.000 pad 0 dpad-up up\n"},
    {"100 press A down\n200 release A down\n", " 100.000 pad 0 dpad-down down\n 200.000 pad 0 dpad-down up\n"},
    {"100 press A left\n200 release A left\n", " 100.000 pad 0 dpad-left down\n 200.000 pad 0 dpad-left up\n"},
    {"100 press A right\n200 release A right\n",
     " 100.000 pad 0 dpad-right down\n 200.000 pad 0 dpad-right up\n"},
};

INSTANTIATE_TEST_SUITE_P(Standard, ReadableButton, ::testing::ValuesIn(kStandardButtons));

// In extended reports, the home button and an Elite pad's paddles by their
// names, and the labels in the pad's first report; written by hand on purpose.
TEST_F(ReadableOutput, ShowsTheHomeButtonThePaddlesAndTheLabelsOfAWholePad) {
    const std::string output = Readable(std::string("0 connect A ") + kIdA +
                                            " \"Pad\" usb 054c:0ce6 paddles labels sony\n"
                                            "100 press A home\n"
                                            "200 release A home\n"
                                            "300 press A p1 p2\n"
                                            "400 release A p1 p2\n"
                                            "400 press A p3 p4\n"
                                            "500 release A p3 p4\n"
                                            "600 end\n",
                                        false);
    EXPECT_EQ(output.substr(output.find("  50.000 pad 0 ")),
              "  50.000 pad 0 {\"axes\":[0.0,-0.0,0.0,-0.0],\"buttons\":" + ButtonsText(std::string(21, '0')) +
                  R"(,"id":"Pad","index":0,"kind":"gamepad","labels":["Cross","Circle","Square","Triangle","L1","R1",)"
                  R"("","","Share","Options","L3","R3","Up","Down","Left","Right","","P1","P2","P3","P4"],)"
                  R"("mapping":"standard","productId":3302,"vendorId":1356,"vibrationEffects":["dual-rumble",)"
                  R"("trigger-rumble"]})"
                  "\n"
                  " 100.000 pad 0 home down\n"
                  " 200.000 pad 0 home up\n"
                  " 300.000 pad 0 P1 down\n"
                  " 300.000 pad 0 P2 down\n"
                  " 400.000 pad 0 P1 up\n"
                  " 400.000 pad 0 P2 up\n"
                  " 400.000 pad 0 P3 down\n"
                  " 400.000 pad 0 P4 down\n"
                  " 500.000 pad 0 P3 up\n"
                  " 500.000 pad 0 P4 up\n");
}

// Lines of the same time keep their order however many a report has: an
// Elite pad's nineteen buttons pressed at once, in the layout's order.
TEST_F(ReadableOutput, KeepsTheOrderOfLinesOfOneTimeInALongReport) {
    const std::string output = Readable(std::string("0 connect A ") + kIdA + " \"Pad\" paddles\n" +
                                            "100 press A a b x y lb rb view menu ls rs up down left right home "
                                            "p1 p2 p3 p4\n"
                                            "200 end\n",
                                        false);
    std::string expected;
    for (const char* name : {"A", "B", "X", "Y", "LB", "RB", "view", "menu", "LS", "RS", "dpad-up", "dpad-down",
                             "dpad-left", "dpad-right", "home", "P1", "P2", "P3", "P4"}) {
        expected.append(" 100.000 pad 0 ").append(name).append(" down\n");
    }
    EXPECT_EQ(Changes(output), expected);
}

// Each button of the other kinds' layouts, by its name in the scenario and
// in the output. A generic controller of the standard layout's counts is
// still read by its kind: numbered buttons, no LT or RT.
struct KindButton {
    const char* kind;
    const char* press;
    const char* shown;
};

void PrintTo(const KindButton& button, std::ostream* out) { *out << button.kind << " " << button.press; }

class ReadableKindButton : public ReadableOutput, public ::testing::WithParamInterface<KindButton> {};

TEST_P(ReadableKindButton, IsShownByItsName) {
    const KindButton& button = GetParam();
    const std::string steps = std::string("100 press A ").append(button.press).append("\n200 release A ")
                                  .append(button.press).append("\n400 end\n");
    EXPECT_EQ(Changes(ReadableKind(button.kind, steps)),
              std::string(" 100.000 pad 0 ").append(button.shown).append(" down\n 200.000 pad 0 ")
                  .append(button.shown).append(" up\n"));
}

const KindButton kKindButtons[] = {
    {"racing-wheel", "a", "A"},
    {"racing-wheel", "b", "B"},
    {"racing-wheel", "x", "X"},
    {"racing-wheel", "y", "Y"},
    {"racing-wheel", "previous-gear", "previous-gear"},
    {"racing-wheel", "next-gear", "next-gear"},
    {"racing-wheel", "view", "view"},
    {"racing-wheel", "menu", "menu"},
    {"racing-wheel", "ls", "LS"},
    {"racing-wheel", "rs", "RS"},
    {"racing-wheel", "up", "dpad-up"},
    {"racing-wheel", "down", "dpad-down"},
    {"racing-wheel", "left", "dpad-left"},
    {"racing-wheel", "right", "dpad-right"},
    {"flight-stick", "fire-primary", "fire-primary"},
    {"flight-stick", "fire-secondary", "fire-secondary"},
    {"flight-stick", "a", "A"},
    {"flight-stick", "b", "B"},
    {"flight-stick", "x", "X"},
    {"flight-stick", "y", "Y"},
    {"flight-stick", "lb", "LB"},
    {"flight-stick", "rb", "RB"},
    {"flight-stick", "view", "view"},
    {"flight-stick", "menu", "menu"},
    {"arcade-stick", "action1", "action1"},
    {"arcade-stick", "action2", "action2"},
    {"arcade-stick", "action3", "action3"},
    {"arcade-stick", "action4", "action4"},
    {"arcade-stick", "action5", "action5"},
    {"arcade-stick", "action6", "action6"},
    {"arcade-stick", "special1", "special1"},
    {"arcade-stick", "special2", "special2"},
    {"arcade-stick", "view", "view"},
    {"arcade-stick", "menu", "menu"},
    {"arcade-stick", "up", "stick-up"},
    {"arcade-stick", "down", "stick-down"},
    {"arcade-stick", "left", "stick-left"},
    {"arcade-stick", "right", "stick-right"},
    {"controller 4 16 0", "0", "button 0"},
    {"controller 4 16 0", "7", "button 7"},
    {"controller 4 16 0", "15", "button 15"},
    {"controller 0 40 0", "31", "button 31"},  // the last of the 32 a report shows
};

INSTANTIATE_TEST_SUITE_P(OtherKinds, ReadableKindButton, ::testing::ValuesIn(kKindButtons));

// Each axis of the other kinds by its name, where it comes to rest, turns
// and rests again; a generic controller's by number, as the report gives it
// (2v - 1 of GameInput's 0 to 1), also at the standard or a racing wheel's
// counts.
struct KindSteps {
    const char* kind;
    const char* steps;  // pad A is connected at 0 as `kind`; the run ends at 1000
    const char* lines;  // after its first report
};

void PrintTo(const KindSteps& row, std::ostream* out) { *out << row.kind << ": " << row.steps; }

class ReadableKindSteps : public ReadableOutput, public ::testing::WithParamInterface<KindSteps> {};

TEST_P(ReadableKindSteps, ShowLines) {
    EXPECT_EQ(Changes(ReadableKind(GetParam().kind, std::string(GetParam().steps) + "1000 end\n")), GetParam().lines);
}

const KindSteps kAxes[] = {
    {"racing-wheel", "100 axis A wheel -1 over 300\n450 axis A wheel 0.5 over 200\n",
     " 500.000 pad 0 wheel -1.00\n 750.000 pad 0 wheel 0.50\n"},  // where it turned, then where it rests
    {"racing-wheel", "100 axis A throttle 0.8\n", " 200.000 pad 0 throttle 0.80\n"},
    {"racing-wheel", "100 axis A brake 1\n", " 200.000 pad 0 brake 1.00\n"},
    {"racing-wheel", "100 axis A clutch 0.25\n", " 200.000 pad 0 clutch 0.25\n"},
    {"racing-wheel", "100 axis A handbrake 0.6\n", " 200.000 pad 0 handbrake 0.60\n"},
    {"flight-stick", "100 axis A roll -0.25\n", " 200.000 pad 0 roll -0.25\n"},
    {"flight-stick", "100 axis A pitch 0.75\n", " 200.000 pad 0 pitch 0.75\n"},
    {"flight-stick", "100 axis A yaw -1\n", " 200.000 pad 0 yaw -1.00\n"},
    {"flight-stick", "100 axis A throttle 0.3 over 200\n", " 400.000 pad 0 throttle 0.30\n"},
    {"controller 3 0 0", "100 axis A 0 0\n100 axis A 2 0.9\n",
     " 200.000 pad 0 axis 0 -1.00\n 200.000 pad 0 axis 2 0.80\n"},
    {"controller 4 16 0", "100 axis A 3 1\n", " 200.000 pad 0 axis 3 1.00\n"},
    {"controller 5 14 0", "100 axis A 0 0.75\n", " 200.000 pad 0 axis 0 0.50\n"},
};

INSTANTIATE_TEST_SUITE_P(Axes, ReadableKindSteps, ::testing::ValuesIn(kAxes));

// A hat shows its direction at every change, from a flight stick's switch
// step or its four bits (two that no hat can say together are its centre),
// and from a generic controller's switches, after its axes; several are
// numbered.
const KindSteps kHats[] = {
    {"flight-stick",
     "100 switch A hat up\n150 switch A hat up-right\n200 switch A hat right\n250 switch A hat down-right\n"
     "300 switch A hat down\n350 switch A hat down-left\n400 switch A hat left\n450 switch A hat up-left\n"
     "500 switch A hat centre\n",
     " 100.000 pad 0 hat up\n 150.000 pad 0 hat up-right\n 200.000 pad 0 hat right\n 250.000 pad 0 hat down-right\n"
     " 300.000 pad 0 hat down\n 350.000 pad 0 hat down-left\n 400.000 pad 0 hat left\n 450.000 pad 0 hat up-left\n"
     " 500.000 pad 0 hat centre\n"},
    {"flight-stick",
     "100 press A hat-up\n150 press A hat-right\n200 release A hat-up\n250 press A hat-left\n"
     "300 release A hat-right\n350 press A hat-down\n400 press A hat-up\n450 release A hat-left hat-down\n",
     " 100.000 pad 0 hat up\n 150.000 pad 0 hat up-right\n 200.000 pad 0 hat right\n 250.000 pad 0 hat centre\n"
     " 300.000 pad 0 hat left\n 350.000 pad 0 hat down-left\n 400.000 pad 0 hat centre\n 450.000 pad 0 hat up\n"},
    {"controller 2 2 1",
     "100 switch A 0 up\n150 switch A 0 up-right\n200 switch A 0 right\n250 switch A 0 down-right\n"
     "300 switch A 0 down\n350 switch A 0 down-left\n400 switch A 0 left\n450 switch A 0 up-left\n"
     "500 switch A 0 centre\n",
     " 100.000 pad 0 hat up\n 150.000 pad 0 hat up-right\n 200.000 pad 0 hat right\n 250.000 pad 0 hat down-right\n"
     " 300.000 pad 0 hat down\n 350.000 pad 0 hat down-left\n 400.000 pad 0 hat left\n 450.000 pad 0 hat up-left\n"
     " 500.000 pad 0 hat centre\n"},
    {"controller 1 0 2", "100 switch A 1 left\n100 axis A 0 0.25\n200 switch A 0 down\n",
     " 100.000 pad 0 hat 1 left\n 200.000 pad 0 axis 0 -0.50\n 200.000 pad 0 hat 0 down\n"},
    {"controller 0 3 1", "100 switch A 0 up\n150 press A 2\n200 switch A 0 right\n",
     " 100.000 pad 0 hat up\n 150.000 pad 0 button 2 down\n 200.000 pad 0 hat right\n"},
};

INSTANTIATE_TEST_SUITE_P(Hats, ReadableKindSteps, ::testing::ValuesIn(kHats));

// Where the noise ends and a motion counts: a small move is shown where it
// rests, jitter within 0.01 is not, a slow ramp shows as its end alone, a
// reversal, however slow, where it turned, and a corner where it was taken.
TEST_F(ReadableOutput, ShowsSmallMovesRampsAndTurnsWhereTheyEnd) {
    const std::string scenario = std::string("0 connect A ") + kIdA + " \"Pad\"\n" +
                                 "100 stick A left 0.05 0\n"         // a small move
                                 "400 stick A left 0.058 0\n"        // jitter around it
                                 "450 stick A left 0.043 0\n"
                                 "500 stick A left 0.052 0\n"
                                 "600 trigger A left 0.12 over 1000\n"  // 0.006 a poll
                                 "1800 trigger A right 0.3 over 500\n"   // up 0.03 a poll,
                                 "2310 trigger A right 0.22 over 500\n"  // back 0.008 a poll
                                 "3000 stick A right 0.5 0 over 250\n"   // a corner,
                                 "3310 stick A right 0.5 0.5 over 250\n" // a poll's pause in it
                                 "3800 end\n";
    EXPECT_EQ(Changes(Readable(scenario)), " 200.000 pad 0 left stick 0.05 0.00\n"
                                           "1700.000 pad 0 LT 0.12\n"
                                           "2400.000 pad 0 RT 0.30\n"  // back by more than 0.01 by now
                                           "2900.000 pad 0 RT 0.22\n"
                                           "3350.000 pad 0 right stick 0.50 0.00\n"
                                           "3700.000 pad 0 right stick 0.50 -0.50\n");
}

// A corner is a change of direction by more than 45 degrees: a stick that
// goes right, pauses a poll, then goes on at 50 degrees shows where it
// turned; at 40 degrees it does not.
struct Corner {
    const char* name;
    const char* second;  // the second leg, from 0.5 0 at 410
    const char* lines;
};

void PrintTo(const Corner& corner, std::ostream* out) { *out << corner.second; }

class ReadableCorner : public ReadableOutput, public ::testing::WithParamInterface<Corner> {};

TEST_P(ReadableCorner, IsShownBeyond45DegreesOnly) {
    const std::string scenario = std::string("0 connect A ") + kIdA + " \"Pad\"\n" +
                                 "100 stick A left 0.5 0 over 250\n" + GetParam().second + "1000 end\n";
    EXPECT_EQ(Changes(Readable(scenario)), GetParam().lines);
}

const Corner kCorners[] = {
    {"At50Degrees", "410 stick A left 0.8 0.36 over 250\n",
     " 450.000 pad 0 left stick 0.50 0.00\n 800.000 pad 0 left stick 0.80 -0.36\n"},
    {"At40Degrees", "410 stick A left 0.86 0.3 over 250\n", " 800.000 pad 0 left stick 0.86 -0.30\n"},
};

INSTANTIATE_TEST_SUITE_P(Corners, ReadableCorner, ::testing::ValuesIn(kCorners),
                         [](const auto& info) { return std::string(info.param.name); });

// A pad that leaves is forgotten: another of the same name at its index,
// between two polls, is shown in full, not as the first one's changes.
TEST_F(ReadableOutput, ShowsAPadThatTakesAFreedIndexInFull) {
    const std::string scenario = std::string("0 connect A ") + kIdA + " \"Pad\"\n" +
                                 "100 press A a\n"
                                 "100 stick A left 0.5 0\n"
                                 "300 disconnect A\n"
                                 "300 connect B " + kIdB + " \"Pad\"\n"
                                 "300 stick B left -0.3 0\n"
                                 "500 end\n";
    EXPECT_EQ(Changes(Readable(scenario)),
              " 100.000 pad 0 A down\n"
              " 200.000 pad 0 left stick 0.50 0.00\n"
              " 300.000 log  info  [GameInput] Device index 0 disconnected: 'Pad' (" + std::string(kIdA) + ")\n"
              " 300.000 page <- gamepad-disconnected index=0\n"
              " 300.000 log  info  [GameInput] Device index 0 connected: 'Pad' (" + std::string(kIdB) + ")\n"
              " 300.000 pad 0 {\"axes\":[-0.30000001192092896,-0.0,0.0,-0.0],\"buttons\":" + kNoButtons +
              ",\"id\":\"Pad\",\"index\":0,\"vibrationEffects\":[]}\n");
}

// The readable lines of these records; `live` as live mode writes them.
std::string Written(const std::vector<Record>& records, bool live = false) {
    std::ostringstream out;
    RecordWriter writer(out, OutputForm::Readable, live);
    for (const Record& record : records) writer.Write(record);
    return out.str();
}

Record Update(double t, const std::string& data) {
    return {{"kind", "message"}, {"t", t}, {"id", "input-update"}, {"asyncId", -1.0},
            {"params", {{{"name", "data"}, {"type", "String"}, {"value", data}}}}};
}

// What the module or the simulator may add later is shown, not lost: pad
// members, reports of another shape and record kinds the writer does not know.
TEST_F(ReadableOutput, ShowsWhatItDoesNotKnow) {
    const std::string pad = R"("axes":[0.0,0.0,0.0,0.0],"buttons":)" + kNoButtons + R"(,"id":"P","index":1,)";
    const std::string first = "{" + pad + R"("productId":2834,"vendorId":1118})";
    const std::string second = "{" + pad + R"("productId":2834,"vendorId":1119})";
    EXPECT_EQ(Written({Update(1, R"({"gamepads":[)" + first + "]}"), Update(2, R"({"gamepads":[)" + second + "]}"),
                       Update(3, R"({"gamepads":[{"index":1,"axes":[0.5]}]})"), Update(4, "not JSON"),
                       {{"kind", "tremor"}, {"t", 5.0}, {"index", 0}, {"low", 1.0}}}),
              "   1.000 pad 1 " + first + "\n" +
              "   2.000 pad 1 vendorId 1119\n"
              "   3.000 page <- input-update {\"gamepads\":[{\"index\":1,\"axes\":[0.5]}]}\n"
              "   4.000 page <- input-update not JSON\n"
              "   5.000 tremor {\"index\":0,\"low\":1.0}\n");
}

// Live, a generic controller's axes also show as GameInput gave them (the
// report's 2v - 1 taken back to v), which only a real device can confirm:
// after its first report and in each axis line; other kinds' axes and hats
// are as in the simulator.
TEST_F(ReadableOutput, ShowsWhatGameInputGaveForAGenericControllersAxesLive) {
    const auto pad = [](int index, const std::string& kind, const std::string& axes, std::size_t buttons) {
        return R"({"axes":)" + axes + R"(,"buttons":)" + ButtonsText(std::string(buttons, '0')) +
               R"(,"id":"P","index":)" + std::to_string(index) + R"(,"kind":")" + kind + R"(","mapping":""})";
    };
    const auto report = [&](double t, const std::string& joystick, const std::string& wheel) {
        return Update(t, R"({"gamepads":[)" + pad(2, "racing-wheel", wheel, 14) + "," +
                             pad(3, "controller", joystick, 2) + "]}");
    };
    const std::string centred = "[0.0,0.0,0.0,0.0,0.0]";
    const std::string turned = "[-0.5,0.800000011920929,0.0,0.0,0.0]";
    const std::vector<Record> records = {
        report(1, "[0.0,1.2857142857142858]", centred),
        report(2, "[-0.3999999761581421,-1.0]", turned),
        report(3, "[-0.3999999761581421,-1.0]", turned),
        report(4, "[-0.3999999761581421,-1.0]", turned),
    };
    const std::string first = "   1.000 pad 2 " + pad(2, "racing-wheel", centred, 14) + "\n   1.000 pad 3 " +
                              pad(3, "controller", "[0.0,1.2857142857142858]", 2) + "\n";
    const std::string firstLive = "   1.000 pad 2 " + pad(2, "racing-wheel", centred, 14) +
                                  "\n   1.000 pad 2 sensors none\n   1.000 pad 3 " +
                                  pad(3, "controller", "[0.0,1.2857142857142858]", 2) + "\n   1.000 pad 3 sensors none\n";
    EXPECT_EQ(Written(records, true), firstLive +
                                          "   1.000 pad 3 GameInput axes 0.5\n"  // where they rest
                                          "   2.000 pad 3 hat up\n"
                                          "   4.000 pad 2 wheel -0.50\n"
                                          "   4.000 pad 2 throttle 0.80\n"
                                          "   4.000 pad 3 axis 0 -0.40 (GameInput 0.3)\n");
    EXPECT_EQ(Written(records), first +
                                    "   2.000 pad 3 hat up\n"
                                    "   4.000 pad 2 wheel -0.50\n"
                                    "   4.000 pad 2 throttle 0.80\n"
                                    "   4.000 pad 3 axis 0 -0.40\n");
}

// A generic controller with hats and buttons but no axes: every axis of its
// reports is a hat, the first too, in the simulator and live (where nothing
// of GameInput's axes is shown, as it has none).
struct HatsOnly {
    const char* name;
    bool live;
    const char* axes[3];  // in three reports
    const char* lines;    // after the first report in full
};

void PrintTo(const HatsOnly& row, std::ostream* out) { *out << row.name; }

class ReadableHatsOnly : public ReadableOutput, public ::testing::WithParamInterface<HatsOnly> {};

TEST_P(ReadableHatsOnly, ShowsTheFirstHatAsAHat) {
    const HatsOnly& row = GetParam();
    const auto pad = [&](std::size_t at, const char* buttons) {
        return R"({"axes":)" + std::string(row.axes[at]) + R"(,"buttons":)" + ButtonsText(buttons) +
               R"(,"id":"J","index":0,"kind":"controller","mapping":""})";
    };
    const std::vector<Record> records = {
        Update(1, R"({"gamepads":[)" + pad(0, "000") + "]}"),
        Update(2, R"({"gamepads":[)" + pad(1, "010") + "]}"),
        Update(3, R"({"gamepads":[)" + pad(2, "010") + "]}"),
    };
    EXPECT_EQ(Written(records, row.live), "   1.000 pad 0 " + pad(0, "000") + "\n" + row.lines);
}

const HatsOnly kHatsOnly[] = {
    {"OneHat", false, {"[1.2857142857142858]", "[-1.0]", "[-0.4285714285714286]"},
     "   2.000 pad 0 button 1 down\n   2.000 pad 0 hat up\n   3.000 pad 0 hat right\n"},
    {"OneHatLive", true, {"[1.2857142857142858]", "[-1.0]", "[-0.4285714285714286]"},
     "   1.000 pad 0 sensors none\n   2.000 pad 0 button 1 down\n   2.000 pad 0 hat up\n   3.000 pad 0 hat right\n"},
    {"TwoHats", false,
     {"[1.2857142857142858,1.2857142857142858]", "[-1.0,1.2857142857142858]", "[-1.0,0.7142857142857142]"},
     "   2.000 pad 0 button 1 down\n   2.000 pad 0 hat 0 up\n   3.000 pad 0 hat 1 left\n"},
    {"TwoHatsLive", true,
     {"[1.2857142857142858,1.2857142857142858]", "[-1.0,1.2857142857142858]", "[-1.0,0.7142857142857142]"},
     "   1.000 pad 0 sensors none\n   2.000 pad 0 button 1 down\n   2.000 pad 0 hat 0 up\n   3.000 pad 0 hat 1 left\n"},
};

INSTANTIATE_TEST_SUITE_P(GenericControllers, ReadableHatsOnly, ::testing::ValuesIn(kHatsOnly),
                         [](const auto& info) { return std::string(info.param.name); });

// Frame reports (--frames): steps between two polls at their own times, a
// pad that reports at a rate, each frame's presses and releases at its time.
// Polls every 50 ms; pad A reports every 4 ms from 100 ms on.
TEST_F(ReadableOutput, ShowsEachFrameAtItsOwnTimeBeforeTheCurrentState) {
    const std::string scenario = std::string("0 connect A ") + kIdA + " \"Pad\"\n" +
                                 "100 reports A 250 Hz\n"
                                 "105 press A a\n"
                                 "107 release A a\n"
                                 "120 press A b\n"
                                 "160 press A x\n"  // the current state at 200, no frame
                                 "300 end\n";
    EXPECT_EQ(Changes(RunScenario(scenario, {"--frames"})),
              " 105.000 pad 0 A down\n"
              " 107.000 pad 0 A up\n"
              " 120.000 pad 0 B down\n"
              " 160.000 pad 0 X down\n");
}

// A stick and a trigger that move over many frames are judged at the
// reports, as without frames: shown where they come to rest, at a report's
// time, never at every reading on their way; a press still at its frame's.
TEST_F(ReadableOutput, JudgesSticksAndTriggersOfAFrameReportAtTheReports) {
    const std::string scenario = std::string("0 connect A ") + kIdA + " \"Pad\"\n" +
                                 "100 reports A 250 Hz\n"
                                 "110 stick A left 1 0 over 100\n"
                                 "110 trigger A right 0.6 over 100\n"
                                 "300 stick A right -0.5 0.5\n"
                                 "500 end\n";
    const std::string analog = " 350.000 pad 0 left stick 1.00 0.00\n"
                               " 350.000 pad 0 RT 0.60\n"
                               " 400.000 pad 0 right stick -0.50 -0.50\n";
    EXPECT_EQ(Changes(RunScenario(scenario, {"--frames"})), " 196.000 pad 0 RT down\n" + analog);
    GetFakeGameInputControl()->Reset();  // a run of its own, as a process would be
    EXPECT_EQ(Changes(RunScenario(scenario, {})), " 200.000 pad 0 RT down\n" + analog);
}

// No reading holds the home button: a frame shows it as its report does, so
// it is shown at the poll's time (150), never at a frame's (105 or 110).
TEST_F(ReadableOutput, ShowsTheHomeButtonOfAFrameReportAtThePollsTime) {
    const std::string scenario = std::string("0 connect A ") + kIdA + " \"Pad\"\n" +
                                 "100 reports A 250 Hz\n"
                                 "105 press A a\n"
                                 "110 release A a\n"
                                 "140 press A home\n"
                                 "300 end\n";
    EXPECT_EQ(Changes(RunScenario(scenario, {"--frames"})),
              " 105.000 pad 0 A down\n"
              " 110.000 pad 0 A up\n"
              " 150.000 pad 0 home down\n");
}

// What frame reports carry, as JSON: the 4 ms readings of a pad that
// reports at a rate, and steps at their own times, timestamped by them.
TEST_F(ReadableOutput, APadThatReportsAtARateMakesAReadingAtEachOfItsTimes) {
    const std::string scenario = std::string("0 connect A ") + kIdA + " \"Pad\"\n" +
                                 "100 reports A 250 Hz\n"
                                 "105 press A a\n"
                                 "107 release A a\n"
                                 "130 reports A 0 Hz\n"
                                 "200 end\n";
    const std::string json = RunScenario(scenario, {"--frames", "--json"});
    std::vector<std::string> reports;
    std::istringstream lines(json);
    for (std::string line; std::getline(lines, line);) {
        const Record record = Record::parse(line);
        if (record.value("id", "") == "input-update") reports.push_back(record["params"][0]["value"].get<std::string>());
    }
    ASSERT_GE(reports.size(), 3u);
    const Record at150 = Record::parse(reports[2]);  // the polls at 50, 100 and 150
    EXPECT_EQ(at150["now"], 150000);
    const Record& pad = at150["gamepads"][0];
    std::string frames;
    for (const Record& frame : pad["frames"]) {
        frames += std::to_string(frame["timestamp"].get<std::uint64_t>()) + (frame["buttons"][0]["pressed"] ? "+ " : "- ");
    }
    EXPECT_EQ(frames, "105000+ 107000- ") << "the readings at 104, 108 ... 128 change nothing";
    EXPECT_EQ(pad["timestamp"], 128000) << "its last reading, before the rate ended";
    EXPECT_EQ(pad["framesLost"], false);
}

// The frames of a frame report at their times on the poll's clock, lost
// frames marked, the frames' members never shown as changes; live also a
// line per frame and per newer reading that changes nothing.
TEST_F(ReadableOutput, ShowsFramesOfAFrameReportAtTheirTimesAndMarksLostOnes) {
    const auto pad = [](const std::string& buttons, const std::string& frames, bool lost, int timestamp) {
        return R"({"axes":[0.0,-0.0,0.0,-0.0],"buttons":)" + ButtonsText(buttons) + R"(,"frames":)" + frames +
               R"(,"framesLost":)" + (lost ? "true" : "false") + R"(,"id":"P","index":0,"kind":"gamepad","mapping":"standard","productId":2834,"timestamp":)" +
               std::to_string(timestamp) + R"(,"vendorId":1118,"vibrationEffects":[]})";
    };
    const auto frame = [](const std::string& buttons, int timestamp) {
        return R"({"axes":[0.0,-0.0,0.0,-0.0],"buttons":)" + ButtonsText(buttons) +
               R"(,"timestamp":)" + std::to_string(timestamp) + "}";
    };
    const std::string none(16, '0');
    const std::string a = "1" + std::string(15, '0');
    const std::string b = "01" + std::string(14, '0');
    const auto report = [](double t, const std::string& pads, int now) {
        return Update(t, R"({"gamepads":[)" + pads + R"(],"now":)" + std::to_string(now) + "}");
    };
    // "now" is GameInput's clock, 1000 ms ahead of the poll's.
    const std::vector<Record> records = {
        report(100, pad(none, "[]", false, 1000000), 1100000),
        report(150, pad(b, "[" + frame(a, 1105000) + "," + frame(none, 1110000) + "]", false, 1140000), 1150000),
        report(200, pad(b, "[]", true, 1190000), 1200000),
        report(250, pad(b, "[]", false, 1230000), 1250000),
    };
    const std::string first = "100.000 pad 0 " + pad(none, "[]", false, 1000000) + "\n";
    EXPECT_EQ(Written(records), " " + first +
                                    " 105.000 pad 0 A down\n"
                                    " 110.000 pad 0 A up\n"
                                    " 150.000 pad 0 B down\n"
                                    " 200.000 pad 0 frames lost\n");
    EXPECT_EQ(Written(records, true), " " + first +
                                          " 100.000 pad 0 sensors none\n"
                                          " 105.000 pad 0 frame\n"
                                          " 105.000 pad 0 A down\n"
                                          " 110.000 pad 0 frame\n"
                                          " 110.000 pad 0 A up\n"
                                          " 150.000 pad 0 B down\n"
                                          " 200.000 pad 0 frames lost\n"
                                          " 230.000 pad 0 unchanged reading\n");
}

// A pad's motion: its angular velocity where it starts and stops (and
// turns), in frame reports how far it turned once it stops, its tilt and
// orientation where they come to rest. Polls every 50 ms; the pad's sensors
// report every 4 ms, so the sum of its turns is exact to two decimals.
TEST_F(ReadableOutput, ShowsTheMotionOfAPadWhereItStartsStopsAndTurnsAndHowFarItTurned) {
    const std::string scenario = std::string("0 connect A ") + kIdA + " \"Pad\" sensors accelerometer gyroscope orientation\n" +
                                 "0 reports A 250 Hz\n"
                                 "200 turn A 0 -3.14 0\n"
                                 "700 turn A 0 0 0\n"
                                 "800 tilt A 0 0.7071 0.7071\n"
                                 "800 orientation A 0.7071 0.7071 0 0\n"
                                 "1000 end\n";
    const std::string tiltAndOrientation = " 900.000 pad 0 tilt 0.00 0.71 0.71 g\n"
                                           " 900.000 pad 0 orientation 0.71 0.71 0.00 0.00\n";
    EXPECT_EQ(Changes(RunScenario(scenario, {"--frames"})),
              " 200.000 pad 0 turning 0.00 -3.14 0.00 rad/s\n"
              " 700.000 pad 0 turning 0.00 0.00 0.00 rad/s\n"
              " 700.000 pad 0 turned 0.00 -1.57 0.00 rad\n" + tiltAndOrientation);
    GetFakeGameInputControl()->Reset();  // as a process of its own
    EXPECT_EQ(Changes(Readable(scenario, false)),
              " 200.000 pad 0 turning 0.00 -3.14 0.00 rad/s\n"
              " 700.000 pad 0 turning 0.00 0.00 0.00 rad/s\n" + tiltAndOrientation)
        << "extended reports without frames have no rotation";
    GetFakeGameInputControl()->Reset();
    EXPECT_EQ(Changes(Readable(scenario)), "") << "plain reports have no motion";
}

// Live, after a pad's first extended report, which sensors its reports
// show; a poll without motion and lost turns marked, in the simulator too.
TEST_F(ReadableOutput, ShowsEachPadsSensorsLiveAndMarksMotionNullAndLostTurns) {
    const auto pad = [](int index, const std::string& motion) {
        return R"({"axes":[0.0,-0.0,0.0,-0.0],"buttons":)" + kNoButtons + R"(,"id":"P","index":)" +
               std::to_string(index) + R"(,"kind":"gamepad","mapping":"standard")" + motion + "}";
    };
    const std::string still = R"(,"motion":{"acceleration":[0.0,1.0,0.0],"angularVelocity":[0.0,0.0,0.0],)"
                              R"("orientation":null,"rotation":[0.0,0.0,0.0],"rotationLost":false,"timestamp":0})";
    const std::string lost = R"(,"motion":{"acceleration":[0.0,1.0,0.0],"angularVelocity":[0.0,0.0,0.0],)"
                             R"("orientation":null,"rotation":[0.0,0.0,0.0],"rotationLost":true,"timestamp":0})";
    const auto report = [&](double t, const std::string& motion) {
        return Update(t, R"({"gamepads":[)" + pad(0, motion) + "," + pad(1, "") + "]}");
    };
    const std::vector<Record> records = {report(1, still), report(2, ",\"motion\":null"), report(3, lost)};
    const std::string first = "   1.000 pad 0 " + pad(0, still) + "\n";
    const std::string second = "   1.000 pad 1 " + pad(1, "") + "\n";
    EXPECT_EQ(Written(records, true), first +
                                          "   1.000 pad 0 sensors accelerometer gyroscope\n" + second +
                                          "   1.000 pad 1 sensors none\n"
                                          "   2.000 pad 0 motion null\n"
                                          "   3.000 pad 0 rotation lost\n");
    EXPECT_EQ(Written(records), first + second +
                                    "   2.000 pad 0 motion null\n"
                                    "   3.000 pad 0 rotation lost\n");
}

// A frame with fewer axes or buttons than its pad is no frame of it: the
// whole report is written as it came, and nothing of the frame is read.
struct ShortFrame {
    const char* name;
    const char* axes;
    std::size_t buttons;
};

void PrintTo(const ShortFrame& row, std::ostream* out) { *out << row.name; }

class ReadableShortFrame : public ReadableOutput, public ::testing::WithParamInterface<ShortFrame> {};

TEST_P(ReadableShortFrame, IsWrittenAsAReportItCannotRead) {
    const auto pad = [](const std::string& frames) {
        return R"({"axes":[0.0,0.0,0.0,0.0,1.2857142857142858],"buttons":)" + ButtonsText(std::string(10, '0')) +
               R"(,"frames":)" + frames + R"(,"framesLost":false,"id":"F","index":0,"kind":"flight-stick",)"
               R"("mapping":"","productId":1,"timestamp":1000,"vendorId":2,"vibrationEffects":[]})";
    };
    const std::string frame = R"({"axes":)" + std::string(GetParam().axes) + R"(,"buttons":)" +
                              ButtonsText(std::string(GetParam().buttons, '1')) + R"(,"timestamp":1000})";
    const std::string first = R"({"gamepads":[)" + pad("[]") + R"(],"now":1000})";
    const std::string second = R"({"gamepads":[)" + pad("[" + frame + "]") + R"(],"now":1000})";
    EXPECT_EQ(Written({Update(1, first), Update(2, second)}),
              "   1.000 pad 0 " + pad("[]") + "\n   2.000 page <- input-update " + second + "\n");
}

const ShortFrame kShortFrames[] = {
    {"FourAxesOfFive", "[0.0,0.0,0.0,-1.0]", 10},  // the hat, the fifth, missing
    {"NineButtonsOfTen", "[0.0,0.0,0.0,0.0,-1.0]", 9},
};

INSTANTIATE_TEST_SUITE_P(FlightStick, ReadableShortFrame, ::testing::ValuesIn(kShortFrames),
                         [](const auto& info) { return std::string(info.param.name); });

// One line per SetRumbleState, the trigger motors only when either is set;
// a value missing or of another type reads as 0.
TEST_F(ReadableOutput, ShowsEachRumbleOnOneLine) {
    const auto rumble = [](double t, Record motors) {
        motors["kind"] = "rumble";
        motors["t"] = t;
        return motors;
    };
    EXPECT_EQ(Written({rumble(1, {{"index", 1}, {"low", 1.0}, {"high", 0.5}, {"leftTrigger", 0.0}, {"rightTrigger", 0.0}}),
                       rumble(2, {{"index", 0}, {"low", 0.25}, {"high", 0.0}, {"leftTrigger", 0.0}, {"rightTrigger", 1.0}}),
                       rumble(3, {{"index", 0}, {"low", "loud"}})}),
              "   1.000 pad 1 rumble low 1.00 high 0.50\n"
              "   2.000 pad 0 rumble low 0.25 high 0.00 left 0.00 right 1.00\n"
              "   3.000 pad 0 rumble low 0.00 high 0.00\n");
}

// The runtime live mode found, on one line: its path with the version of its
// version resource, or that it has none, or (natively) that it is the stand-in.
TEST_F(ReadableOutput, ShowsTheRuntimeOnOneLine) {
    const auto runtime = [](const char* path, Record version, bool standIn) {
        Record record = {{"kind", "runtime"}, {"t", 0.0}, {"path", path}, {"version", version}};
        if (standIn) record["standIn"] = true;
        return record;
    };
    EXPECT_EQ(Written({runtime("C:\\Windows\\System32\\GameInput.dll", "10.0.26100.4061", false),
                       runtime("D:\\Game\\GameInputRedist.dll", nullptr, false),
                       runtime("/opt/game/libGameInputRedist.so", nullptr, true)}),
              "   0.000 runtime C:\\Windows\\System32\\GameInput.dll, file version 10.0.26100.4061\n"
              "   0.000 runtime D:\\Game\\GameInputRedist.dll, without a version resource\n"
              "   0.000 runtime /opt/game/libGameInputRedist.so, the project's GameInput stand-in\n");
}

}  // namespace

// The window's focus, lost and back, marked at the poll's time. Under the
// default policy pad A reads at rest without the focus (its A seems released,
// B unseen) and as it is at the return; with --background-input, "init"
// asks for it and the pad goes on.
TEST_F(ReadableOutput, MarksTheFocusLostAndBackAndThePadShowsWhatThePolicyGives) {
    const std::string scenario = std::string("0 connect A ") + kIdA + " \"Pad\"\n" +
                                 "100 press A a\n"
                                 "200 focus lost\n"
                                 "300 press A b\n"
                                 "400 focus back\n"
                                 "500 end\n";
    const std::string start =
        "   0.000 host SetStartupOption 2\n"
        "   0.000 host SetComponentName zarvel-gameinput\n"
        "   0.000 log  info  [GameInput] Loaded extension\n";
    const std::string registered = std::string("   0.000 log  info  [GameInput] Device index 0 connected: 'Pad' (") +
                                   kIdA + ")\n"
                                   "   0.000 log  info  [GameInput] Successfully initialized GameInput\n"
                                   "   0.000 page <- reply (async 1) isOk=true\n";
    const std::string byDefault = RunScenario(scenario, {});
    EXPECT_EQ(byDefault.substr(0, byDefault.find("  50.000 pad 0 {")),
              start + "   0.000 page -> init [true] (async 1)\n" + registered);
    EXPECT_EQ(Changes(byDefault),
              " 100.000 pad 0 A down\n"
              " 200.000 focus lost\n"
              " 200.000 pad 0 A up\n"
              " 400.000 focus back\n"
              " 400.000 pad 0 A down\n"
              " 400.000 pad 0 B down\n");
    GetFakeGameInputControl()->Reset();  // each run as a process of its own
    const std::string inBackground = RunScenario(scenario, {"--background-input"});
    EXPECT_EQ(inBackground.substr(0, inBackground.find("  50.000 pad 0 {")),
              start + "   0.000 page -> init [true,false,true] (async 1)\n"
                      "   0.000 log  info  [GameInput] Background input enabled\n" + registered);
    EXPECT_EQ(Changes(inBackground),
              " 100.000 pad 0 A down\n"
              " 200.000 focus lost\n"
              " 300.000 pad 0 B down\n"
              " 400.000 focus back\n");
    GetFakeGameInputControl()->Reset();
    const std::string json = RunScenario(scenario, {"--json", "--frames", "--background-input"});
    EXPECT_NE(json.find("{\"asyncId\":1.0,\"id\":\"init\",\"kind\":\"page-sends\",\"params\":[true,true,true],\"t\":0.0}\n"),
              std::string::npos) << json;
    EXPECT_NE(json.find("{\"kind\":\"focus\",\"state\":\"lost\",\"t\":200.0}\n"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"kind\":\"focus\",\"state\":\"back\",\"t\":400.0}\n"), std::string::npos) << json;
}
