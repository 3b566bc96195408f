// Bad input stops the simulator before it loads the module: one line on the
// error stream naming the file and line, exit status 2, nothing on the output.
#include "scenario.h"
#include "scenario_run.h"
#include "simulation.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

namespace {

// Feeds hand-written input to the simulator's entry point and to its scenario parser and compares
// the results with expectations written out in tables. Input to be refused goes through RunWith,
// which gathers the exit status and both streams for exact comparison. Connect lines to be
// accepted go straight to ParseScenario, and the pad that comes out is compared field by field.
// WithPadA and WithEveryKind put connect lines ahead of a case's own steps, so the line numbers a
// case expects depend on how many lines those helpers write. The shipped scenario files are only
// loaded, not run.
constexpr char kIdA[] = "256eb7004992db246db6ff4891da236cb5fe4790d9226bb4fd468fd8216ab3fc";
// The ids must differ from one another, because a second pad with an id already in use is refused.
// This one is also the source of the malformed id: kIdB + 1 points past the first digit, which
// leaves 63 digits where 64 are needed.
constexpr char kIdB[] = "4a93dc256eb7004992db246db6ff4891da236cb5fe4790d9226bb4fd468fd821";
// C, D and E differ from each other in their first digit alone, which is enough to make them
// separate devices.
constexpr char kIdC[] = "c0ffee256eb7004992db246db6ff4891da236cb5fe4790d9226bb4fd468fd821";
// WithEveryKind gives this id to the arcade stick R, so a case built on that helper cannot connect
// another pad with it.
constexpr char kIdD[] = "d0ffee256eb7004992db246db6ff4891da236cb5fe4790d9226bb4fd468fd821";
// WithEveryKind gives this one to the generic controller J.
constexpr char kIdE[] = "e0ffee256eb7004992db246db6ff4891da236cb5fe4790d9226bb4fd468fd821";

// What one run leaves behind. The texts are copies, so they stay valid after the streams local to
// RunWith are gone.
struct Outcome {
    // The value RunHostSimulator returned, compared with kBadInput by the tests of refused input.
    int status;
    // The tests expect this to be empty, so even a partial record written before the refusal makes
    // a case fail.
    std::string out;
    // Compared as a whole, final newline included, so an extra line or a missing one fails as
    // surely as a wrong word.
    std::string err;
};

// Runs the simulator inside the test process, with string streams in place of the real output and
// error streams. The arguments start with the first real one; no program name goes before them.
Outcome RunWith(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    // The run has to be over before the streams are read, so its status is kept in a statement of
    // its own.
    const int status = RunHostSimulator(arguments, out, err);
    return {status, out.str(), err.str()};
}

// One refused scenario and the complaint expected for it. The message leaves out the file and
// line, which the test puts in front, since the path is known only once the file is written.
struct BadLine {
    // Serves as the test's name too, once its spaces and punctuation have become underscores. Two
    // labels that differ only in such characters would give the same name, which gtest does not
    // accept.
    const char* what;
    std::string text;  // the whole scenario; the bad line is the one named
    int line;          // 0: the error concerns the whole file
    std::string message;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of BadLine.
// Without it a failure would show the parameter as raw bytes instead of its label.
void PrintTo(const BadLine& bad, std::ostream* os) { *os << bad.what; }

// The pieces are joined into one text without a break, so a space between two words at a seam has
// to stand inside one of the pieces. Cases that break the step's form in different ways share it,
// such as labels given before the paddles and USB ids given without the word usb.
constexpr char kConnectUsage[] =
    "wrong arguments; the step is: connect PAD [ID [\"NAME\"] [usb VENDOR:PRODUCT] [kind KIND] [paddles] [labels STYLE] "
    "[sensors SENSOR... [apart]] [motors MOTOR...]] (the ID, 64 hexadecimal digits, the name, the USB ids, the kind, "
    "a gamepad's paddles and labels, the sensors and the motors at the pad's first connection only; KIND gamepad, "
    "racing-wheel, flight-stick, arcade-stick or controller AXES BUTTONS SWITCHES; STYLE xbox sony nintendo none; "
    "SENSOR accelerometer gyroscope compass orientation, apart: their readings kept apart from the pad's; MOTOR low "
    "high left-trigger right-trigger none)";
constexpr char kConnectAgain[] =
    "pad 'A' is known from line 1; connect it again without id, name, USB ids, kind, paddles, labels, sensors or "
    "motors";

// Pad A is connected at line 1 of every case.
std::string WithPadA(const std::string& rest) { return std::string("0 connect A ") + kIdA + " \"Pad\"\n" + rest; }

// And at lines 2 to 5 a racing wheel W, a flight stick F, an arcade stick R
// and a generic controller J of 3 axes, 8 buttons and a switch.
std::string WithEveryKind(const std::string& rest) {
    return WithPadA(std::string("0 connect W ") + kIdB + " kind racing-wheel\n" + "0 connect F " + kIdC +
                    " kind flight-stick\n" + "0 connect R " + kIdD + " kind arcade-stick\n" + "0 connect J " + kIdE +
                    " kind controller 3 8 1\n" + rest);
}

// The lists of names in these messages are written by hand on purpose, not
// taken from the module's layout tables that the scenario reader names them by.
const BadLine kBadLines[] = {
    {"unknown step", WithPadA("100 jump A\n200 end\n"), 2,
     "unknown step 'jump' (connect disconnect press release stick trigger axis switch fail succeed send reports "
     "turn tilt orientation focus play-effect reset-effects end)"},
    {"focus without its change", WithPadA("100 focus\n200 end\n"), 2, "wrong arguments; the step is: focus lost|back"},
    {"focus of another change", WithPadA("100 focus gone\n200 end\n"), 2, "unknown focus change 'gone' (lost back)"},
    {"focus of a pad", WithPadA("100 focus lost A\n200 end\n"), 2, "wrong arguments; the step is: focus lost|back"},
    {"reports at a rate beyond USB's", WithPadA("100 reports A 8001 Hz\n200 end\n"), 2,
     "a rate 8001 is outside 0 to 8000"},
    {"reports without its unit", WithPadA("100 reports A 250\n200 end\n"), 2,
     "wrong arguments; the step is: reports PAD RATE Hz (RATE 0 to 8000 readings a second, changed or not; 0 only "
     "at changes)"},
    {"reports in another unit", WithPadA("100 reports A 250 kHz\n200 end\n"), 2,
     "wrong arguments; the step is: reports PAD RATE Hz (RATE 0 to 8000 readings a second, changed or not; 0 only "
     "at changes)"},
    {"reports of an unknown pad", WithPadA("100 reports B 250 Hz\n200 end\n"), 2,
     "unknown pad 'B' (a pad is named by its first connect step)"},
    {"play-effect without its type", WithPadA("100 play-effect 0\n200 end\n"), 2,
     "wrong arguments; the step is: play-effect INDEX TYPE [DURATION [START_DELAY [STRONG [WEAK [LEFT [RIGHT]]]]]]"},
    {"play-effect with a magnitude that is no number", WithPadA("100 play-effect 0 dual-rumble 10 0 strong\n200 end\n"),
     2, "malformed number 'strong' for a strong magnitude"},
    {"reset-effects without an index", WithPadA("100 reset-effects\n200 end\n"), 2,
     "wrong arguments; the step is: reset-effects INDEX"},
    {"malformed time", WithPadA("1O0 press A a\n200 end\n"), 2,
     "malformed time '1O0' (milliseconds from the start, such as 500 or 1250.5)"},
    {"negative time", WithPadA("-5 press A a\n200 end\n"), 2,
     "malformed time '-5' (milliseconds from the start, such as 500 or 1250.5)"},
    {"time beyond a day", WithPadA("86400000.5 end\n"), 2,
     "time 86400000.5 is beyond a day (86400000 ms), the longest a scenario runs"},
    {"time out of order", WithPadA("100 press A a\n99.5 release A a\n200 end\n"), 3,
     "time 99.5 comes before the previous step's 100"},
    {"unknown pad", WithPadA("100 press Q a\n200 end\n"), 2,
     "unknown pad 'Q' (a pad is named by its first connect step)"},
    {"unknown button", WithPadA("100 press A a start\n200 end\n"), 2,
     "unknown button 'start' (a b x y lb rb view menu ls rs up down left right home p1 p2 p3 p4)"},
    {"paddle of a pad without paddles", WithPadA("100 press A home p1\n200 end\n"), 2,
     "pad 'A' has no paddles (its first connect step gives them: paddles)"},
    {"paddles of a racing wheel", WithPadA(std::string("100 connect B ") + kIdB + " kind racing-wheel paddles\n200 end\n"),
     2, "only a gamepad has paddles and labels; pad 'B' is a racing wheel"},
    {"labels of a generic controller",
     WithPadA(std::string("100 connect B ") + kIdB + " kind controller 1 2 0 labels sony\n200 end\n"), 2,
     "only a gamepad has paddles and labels; pad 'B' is a generic controller"},
    {"unknown labels", WithPadA(std::string("100 connect B ") + kIdB + " \"Pad B\" labels sega motors low\n200 end\n"), 2,
     "unknown labels 'sega' (xbox sony nintendo none)"},
    {"labels without a style", WithPadA(std::string("100 connect B ") + kIdB + " paddles labels\n200 end\n"), 2,
     "labels needs the style printed on the pad (xbox sony nintendo none)"},
    {"paddles without a gamepad info", WithPadA(std::string("100 connect B ") + kIdB + " paddles labels none\n200 end\n"),
     2, "paddles are in a gamepad info, which a pad of 'labels none' does not have"},
    {"labels before the paddles", WithPadA(std::string("100 connect B ") + kIdB + " labels sony paddles\n200 end\n"), 2,
     kConnectUsage},
    {"labels at a later connection", WithPadA("100 disconnect A\n150 connect A labels sony\n200 end\n"), 3,
     kConnectAgain},
    {"malformed number", WithPadA("100 stick A left 0.5 O.5\n200 end\n"), 2, "malformed number 'O.5' for a stick's Y"},
    {"number out of range", WithPadA("100 trigger A right 1.5 over 20\n200 end\n"), 2,
     "a trigger's value 1.5 is outside 0 to 1"},
    {"missing argument", WithPadA("100 stick A left 0.5\n200 end\n"), 2,
     "wrong arguments; the step is: stick PAD left|right X Y [over MS] (X and Y from -1 to 1, Y up)"},
    {"malformed duration", WithPadA("100 trigger A left 1 over soon\n200 end\n"), 2,
     "malformed number 'soon' for a duration"},
    {"malformed device id", WithPadA(std::string("100 connect B ") + (kIdB + 1) + " \"Pad B\"\n200 end\n"), 2,
     std::string("malformed device id '") + (kIdB + 1) + "' (64 hexadecimal digits)"},
    {"first connection without id", WithPadA("100 connect B\n200 end\n"), 2,
     "the first connection of pad 'B' needs its device id (64 hexadecimal digits)"},
    {"device id taken", WithPadA(std::string("100 connect B ") + kIdA + "\n200 end\n"), 2,
     "pad 'A' (line 1) has that device id already"},
    {"unterminated name", WithPadA(std::string("100 connect B ") + kIdB + " \"Pad B\n200 end\n"), 2,
     "a quoted text without its closing '\"'"},
    {"malformed USB ids", WithPadA(std::string("100 connect B ") + kIdB + " usb 45e:0b12\n200 end\n"), 2,
     "malformed USB ids '45e:0b12' (VENDOR:PRODUCT, four hexadecimal digits each, such as 045e:0b12)"},
    {"USB ids without their keyword", WithPadA(std::string("100 connect B ") + kIdB + " \"Pad B\" 045e:0b12\n200 end\n"),
     2,
     kConnectUsage},
    {"USB ids at a later connection", WithPadA("100 disconnect A\n150 connect A usb 045e:0b12\n200 end\n"), 3,
     kConnectAgain},
    {"connected twice", WithPadA("100 connect A\n200 end\n"), 2, "pad 'A' is already connected"},
    {"disconnected twice", WithPadA("100 disconnect A\n150 disconnect A\n200 end\n"), 3, "pad 'A' is not connected"},
    {"status with the connected flag", WithPadA("100 disconnect A 0x11\n200 end\n"), 2,
     "a disconnection's status cannot hold the connected flag 0x1"},
    {"unknown operation", WithPadA("100 fail GetState 0x80004005 A\n200 end\n"), 2,
     "unknown operation 'GetState' (GameInputInitialize CreateDispatcher RegisterDeviceCallback "
     "RegisterSystemButtonCallback GetDeviceInfo GetCurrentReading GetGamepadState GetRacingWheelState "
     "GetFlightStickState GetArcadeStickState GetNextReading GetSensorsState)"},
    {"the system-button registration with a pad", WithPadA("100 fail RegisterSystemButtonCallback -1 A\n200 end\n"), 2,
     "RegisterSystemButtonCallback is not a device's operation; name no pad"},
    {"result code that succeeds", WithPadA("100 fail CreateDispatcher 0x00000001\n200 end\n"), 2,
     "result code 0x00000001 is a success; a failure is negative (0x80000000 and up)"},
    {"malformed result code", WithPadA("100 fail CreateDispatcher 0x800040051\n200 end\n"), 2,
     "malformed result code '0x800040051' (such as 0x80004005 or -2147467259)"},
    {"device operation without pad", WithPadA("100 fail GetDeviceInfo -2147467259\n200 end\n"), 2,
     "GetDeviceInfo is a device's operation; name the pad"},
    {"runtime operation with pad", WithPadA("100 fail GameInputInitialize 0x80004005 A\n200 end\n"), 2,
     "GameInputInitialize is not a device's operation; name no pad"},
    {"unknown kind", WithPadA(std::string("100 connect B ") + kIdB + " \"Pad B\" kind steering-wheel\n200 end\n"), 2,
     "unknown kind 'steering-wheel' (gamepad racing-wheel flight-stick arcade-stick controller)"},
    {"counts of a kind with a layout", WithPadA(std::string("100 connect B ") + kIdB + " kind racing-wheel 1 2 3\n200 end\n"),
     2, "only a generic controller has counts; a racing wheel has its own layout"},
    {"generic controller without counts", WithPadA(std::string("100 connect B ") + kIdB + " kind controller\n200 end\n"), 2,
     "a generic controller needs its counts: kind controller AXES BUTTONS SWITCHES"},
    {"count beyond the stand-in's room",
     WithPadA(std::string("100 connect B ") + kIdB + " kind controller 3 65 1\n200 end\n"), 2,
     "malformed count of buttons '65' (0 to 64)"},
    {"count that is no number", WithPadA(std::string("100 connect B ") + kIdB + " kind controller -1 8 1\n200 end\n"), 2,
     "malformed count of axes '-1' (0 to 64)"},
    {"generic controller of nothing", WithPadA(std::string("100 connect B ") + kIdB + " kind controller 0 0 0\n200 end\n"),
     2, "a generic controller needs an axis, a button or a switch"},
    {"kind at a later connection", WithPadA("100 disconnect A\n150 connect A kind gamepad\n200 end\n"), 3,
     kConnectAgain},
    {"unknown motor", WithPadA(std::string("100 connect B ") + kIdB + " kind racing-wheel motors low bass\n200 end\n"),
     2, "unknown motor 'bass' (low high left-trigger right-trigger none)"},
    {"motor in quotes", WithPadA(std::string("100 connect B ") + kIdB + " motors \"low\"\n200 end\n"), 2,
     "unknown motor 'low' (low high left-trigger right-trigger none)"},
    {"motors without a motor", WithPadA(std::string("100 connect B ") + kIdB + " \"Pad B\" motors\n200 end\n"), 2,
     "motors needs the pad's motors (low high left-trigger right-trigger none)"},
    {"motor named twice", WithPadA(std::string("100 connect B ") + kIdB + " motors high low high\n200 end\n"), 2,
     "motor 'high' is named twice"},
    {"none among motors", WithPadA(std::string("100 connect B ") + kIdB + " motors low none\n200 end\n"), 2,
     "motors none stands alone: a pad without motors has no other"},
    {"motors before the kind", WithPadA(std::string("100 connect B ") + kIdB + " motors low kind racing-wheel\n200 end\n"),
     2, "unknown motor 'kind' (low high left-trigger right-trigger none)"},
    {"unknown sensor", WithPadA(std::string("100 connect B ") + kIdB + " sensors gyroscope magnetometer\n200 end\n"), 2,
     "unknown sensor 'magnetometer' (accelerometer gyroscope compass orientation)"},
    {"sensor named twice", WithPadA(std::string("100 connect B ") + kIdB + " sensors gyroscope compass gyroscope\n200 end\n"),
     2, "sensor 'gyroscope' is named twice"},
    {"sensors without a sensor", WithPadA(std::string("100 connect B ") + kIdB + " \"Pad B\" sensors apart motors low\n200 end\n"),
     2, "sensors needs the pad's sensors (accelerometer gyroscope compass orientation), then perhaps apart"},
    {"sensors after the motors", WithPadA(std::string("100 connect B ") + kIdB + " motors low sensors gyroscope\n200 end\n"),
     2, "unknown motor 'sensors' (low high left-trigger right-trigger none)"},
    {"sensors at a later connection", WithPadA("100 disconnect A\n150 connect A sensors gyroscope\n200 end\n"), 3,
     kConnectAgain},
    {"a turn of a pad without a gyroscope",
     WithPadA(std::string("100 connect B ") + kIdB + " sensors accelerometer\n150 turn B 0 1 0\n200 end\n"), 3,
     "pad 'B' has no gyroscope (its first connect step gives it: sensors gyroscope)"},
    {"a tilt of a pad without sensors", WithPadA("100 tilt A 0 1 0\n200 end\n"), 2,
     "pad 'A' has no accelerometer (its first connect step gives it: sensors accelerometer)"},
    {"an orientation of a pad without its sensor",
     WithPadA(std::string("100 connect B ") + kIdB + " sensors gyroscope compass\n150 orientation B 1 0 0 0\n200 end\n"), 3,
     "pad 'B' has no orientation (its first connect step gives it: sensors orientation)"},
    {"a turn of two axes", WithPadA("100 turn A 0 1\n200 end\n"), 2,
     "wrong arguments; the step is: turn PAD X Y Z (rad/s about the pad's axes from now on: X to its right, Y out of "
     "its face, Z out of its bottom edge toward the player; -100 to 100)"},
    {"an orientation of three numbers", WithPadA("100 orientation A 1 0 0\n200 end\n"), 2,
     "wrong arguments; the step is: orientation PAD W X Y Z (the pad's orientation quaternion from now on; -1 to 1)"},
    {"a turn too fast", WithPadA(std::string("100 connect B ") + kIdB + " sensors gyroscope\n150 turn B 0 -100.5 0\n200 end\n"),
     3, "a gyroscope's Y -100.5 is outside -100 to 100"},
    {"a tilt beyond 16 g",
     WithPadA(std::string("100 connect B ") + kIdB + " sensors accelerometer\n150 tilt B 17 0 0\n200 end\n"), 3,
     "an accelerometer's X 17 is outside -16 to 16"},
    {"a quaternion part that is no number",
     WithPadA(std::string("100 connect B ") + kIdB + " sensors orientation\n150 orientation B 1 x 0 0\n200 end\n"), 3,
     "malformed number 'x' for an orientation's X"},
    {"motors at a later connection", WithPadA("100 disconnect A\n150 connect A motors none\n200 end\n"), 3,
     kConnectAgain},
    {"racing wheel's unknown button", WithEveryKind("100 press W lb\n200 end\n"), 6,
     "unknown button 'lb' (a b x y previous-gear next-gear view menu ls rs up down left right)"},
    {"flight stick's unknown button", WithEveryKind("100 press F start\n200 end\n"), 6,
     "unknown button 'start' (fire-primary fire-secondary a b x y lb rb view menu hat-up hat-down hat-left "
     "hat-right)"},
    {"arcade stick's unknown button", WithEveryKind("100 release R a\n200 end\n"), 6,
     "unknown button 'a' (action1 action2 action3 action4 action5 action6 special1 special2 view menu up down left "
     "right)"},
    {"generic controller's button beyond its count", WithEveryKind("100 press J 7 8\n200 end\n"), 6,
     "unknown button '8' (pad 'J' has buttons 0 to 7)"},
    {"generic controller's button by a name", WithEveryKind("100 press J a\n200 end\n"), 6,
     "unknown button 'a' (pad 'J' has buttons 0 to 7)"},
    {"stick of a racing wheel", WithEveryKind("100 stick W left 0.5 0\n200 end\n"), 6,
     "pad 'W' is a racing wheel; stick steps are for gamepads, axis steps for its axes"},
    {"trigger of a flight stick", WithEveryKind("100 trigger F right 1\n200 end\n"), 6,
     "pad 'F' is a flight stick; trigger steps are for gamepads, axis steps for its axes"},
    {"axis of a gamepad", WithEveryKind("100 axis A wheel 0\n200 end\n"), 6,
     "pad 'A' is a gamepad: its sticks and triggers move by stick and trigger steps"},
    {"axis of an arcade stick", WithEveryKind("100 axis R wheel 0\n200 end\n"), 6,
     "pad 'R' is an arcade stick, which has no axes"},
    {"racing wheel's unknown axis", WithEveryKind("100 axis W roll 0\n200 end\n"), 6,
     "unknown axis 'roll' (wheel throttle brake clutch handbrake)"},
    {"flight stick's unknown axis", WithEveryKind("100 axis F wheel 0\n200 end\n"), 6,
     "unknown axis 'wheel' (roll pitch yaw throttle)"},
    {"generic controller's axis beyond its count", WithEveryKind("100 axis J 3 0.5\n200 end\n"), 6,
     "unknown axis '3' (pad 'J' has axes 0 to 2)"},
    {"wheel beyond -1 to 1", WithEveryKind("100 axis W wheel 1.5 over 100\n200 end\n"), 6,
     "the wheel's value 1.5 is outside -1 to 1"},
    {"pedal below 0", WithEveryKind("100 axis W brake -0.5\n200 end\n"), 6, "the brake's value -0.5 is outside 0 to 1"},
    {"flight stick's throttle beyond 1", WithEveryKind("100 axis F throttle 1.2\n200 end\n"), 6,
     "the throttle's value 1.2 is outside -1 to 1"},
    {"flight stick's throttle below -1", WithEveryKind("100 axis F throttle -1.5\n200 end\n"), 6,
     "the throttle's value -1.5 is outside -1 to 1"},
    {"generic controller's axis below 0, as GameInput gives none", WithEveryKind("100 axis J 0 -0.2\n200 end\n"), 6,
     "axis 0's value -0.2 is outside 0 to 1"},
    {"axis without its value", WithEveryKind("100 axis W wheel\n200 end\n"), 6,
     "wrong arguments; the step is: axis PAD AXIS VALUE [over MS] (AXIS by the names of the pad's kind, a generic "
     "controller's by number; VALUE in its range)"},
    {"switch of a racing wheel", WithEveryKind("100 switch W hat up\n200 end\n"), 6,
     "pad 'W' is a racing wheel, which has no switches"},
    {"flight stick's switch by a number", WithEveryKind("100 switch F 0 up\n200 end\n"), 6, "unknown switch '0' (hat)"},
    {"generic controller's switch beyond its count", WithEveryKind("100 switch J 1 up\n200 end\n"), 6,
     "unknown switch '1' (pad 'J' has only switch 0)"},
    {"unknown hat position", WithEveryKind("100 switch F hat north\n200 end\n"), 6,
     "unknown position 'north' (centre up up-right right down-right down down-left left up-left)"},
    {"step after the end", WithPadA("200 end\n\n300 press A a\n"), 4, "a step after the end step (line 2)"},
    {"no end", WithPadA("100 press A a  # and then?\n"), 0, "no end step: the scenario's last step is 'TIME end'"},
};

// Needs no set-up of its own: each case writes its scenario and makes its own run.
class BadScenarioLine : public ::testing::TestWithParam<BadLine> {};

// Takes one row through the whole program, from the file on disk to the error stream, so it covers
// the way an error is reported as well as the parser's wording.
TEST_P(BadScenarioLine, StopsBeforeTheModuleWithFileAndLine) {
    const BadLine& bad = GetParam();
    // The path that comes back is needed twice, as the argument of the run and as the start of the
    // expected error line.
    const std::string path = ScenarioFile("bad.scenario", bad.text);
    // With --fast a scenario that was accepted by mistake would not be waited out in real time,
    // which matters for the case whose end lies beyond a day.
    const Outcome run = RunWith({"--json", "--fast", path});
    const std::string where = bad.line > 0 ? path + ":" + std::to_string(bad.line) : path;
    // Tells a refusal from the other ways to end: by the usage text, 1 would mean that the module
    // could not be loaded and 0 that the scenario ran.
    EXPECT_EQ(run.status, kBadInput);
    // Equality rather than a search within the text: a second complaint about the same scenario,
    // or a log line beside it, would fail here.
    EXPECT_EQ(run.err, where + ": " + bad.message + "\n");
    // Holds although --json was asked for, so a program that reads the records gets no
    // half-finished output from a bad scenario.
    EXPECT_EQ(run.out, "");
}

// Makes one test of each row, so a failing row does not keep the others from running, and one row
// can be picked by its name with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Table, BadScenarioLine, ::testing::ValuesIn(kBadLines),
                         [](const ::testing::TestParamInfo<BadLine>& info) {
                             // A copy to be changed in place, since the label itself is constant.
                             std::string name = info.param.what;
                             for (char& c : name) {
                                 // gtest takes only letters, digits and underscores in a
                                 // parameter's name. "pedal below 0" becomes "pedal_below_0", and
                                 // the apostrophe in "racing wheel's unknown axis" becomes an
                                 // underscore as well. The cast is needed because std::isalnum is
                                 // undefined for a negative char.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             // Has to be unique within this table and not empty, or gtest stops
                             // when it registers the tests.
                             return name;
                         });

// The complaint concerns the file as a whole, so the path is followed by the message with no line
// number between them.
TEST(BadScenarioFile, MissingFileIsNamed) {
    // Writes a good file and then asks for a longer name beside it. The directory therefore
    // exists, and the missing file is the one thing that can go wrong.
    const std::string path = ScenarioFile("present.scenario", "0 end\n") + ".missing";
    // Neither --json nor --fast is given, so the refusal is also seen with the default options.
    const Outcome run = RunWith({path});
    EXPECT_EQ(run.status, kBadInput);
    EXPECT_EQ(run.err, path + ": cannot read the scenario file\n");
    EXPECT_EQ(run.out, "");
}

// The simulator's usage, written out here by hand: it follows every
// complaint about the command line.
constexpr char kSimulatorUsage[] =
    "usage: hostsim [--json] [--fast] [--rate POLLS_PER_SECOND] [--plain-reports | --frames] [--background-input]\n"
    "               [SCENARIO_FILE]\n"
    "       hostsim --live [--json] [--seconds N] [--rate POLLS_PER_SECOND] [--plain-reports | --frames]\n"
    "               [--background-input]\n"
    "  Runs the module as the host application does and prints what the page receives.\n"
    "  SCENARIO_FILE  timed steps of game controllers (default: scenarios/default.scenario beside the program)\n"
    "  --live         no scenario: the module finds the machine's own GameInput runtime\n"
    "  --seconds N    with --live, poll for N seconds (default: until Ctrl+C)\n"
    "  --json         one JSON object a line instead of the readable form\n"
    "  --fast         do not wait between polls (the output is the same)\n"
    "  --rate N       polls per second, 1 to 1000 (default 60)\n"
    "  --plain-reports  send \"init\" without asking for extended reports (gamepads alone, no kinds or USB ids)\n"
    "  --frames       ask for frame reports: every input frame between two polls, each shown at its own time\n"
    "  --background-input  ask for input while the window does not have the focus (\"init\" with a third true)\n"
    "  Exit status: 0 done, 1 module not loadable, 2 bad command line or scenario,\n"
    "  3 (--live) \"init\" answered false.\n";

// A command line the simulator refuses; SCENARIO stands for a good file.
struct BadArguments {
    // Handed to gtest as it stands, unlike the labels of BadLine, so it may hold only letters,
    // digits and underscores and has to be unique in the table.
    const char* name;
    // In the order they would be typed. An argument that is exactly "SCENARIO" is replaced by the
    // path of a real file before the run.
    std::vector<std::string> arguments;
    // The complaint without the program's name before it and the usage after it, which the test
    // adds. "SCENARIO" may stand anywhere in it, even inside quotes.
    std::string message;
};

// Prints the row's text before the path is filled in, so a failure report shows "SCENARIO" where
// the run had a path.
void PrintTo(const BadArguments& bad, std::ostream* os) { *os << bad.message; }

// One row of kBadArguments for each test; the good scenario file is written by the test body and
// not by the fixture.
class BadCommandLine : public ::testing::TestWithParam<BadArguments> {};

// Fills the real path into both the arguments and the expected message, then compares the whole
// error text, usage included.
TEST_P(BadCommandLine, IsNamedWithTheUsage) {
    // An end step is all a scenario needs, so the file gives no reason for a refusal and the error
    // has to come from the command line. It is written for every row, also for those that do not
    // name it.
    const std::string path = ScenarioFile("good.scenario", "0 end\n");
    // Copied because the parameter is constant and the placeholders are replaced in place.
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        // The whole argument has to match, so options and their values pass through unchanged.
        if (argument == "SCENARIO") argument = path;
    }
    std::string message = GetParam().message;
    // Replaces the 8 letters of the placeholder until no more are found; the message of
    // TwoScenarios takes two turns. Each search starts again from the front, so the loop ends only
    // if the path does not itself contain "SCENARIO". It has to run before the usage is appended,
    // because the usage holds "SCENARIO_FILE", which must stay as it is.
    for (std::size_t at; (at = message.find("SCENARIO")) != std::string::npos;) message.replace(at, 8, path);
    const Outcome run = RunWith(arguments);
    EXPECT_EQ(run.status, kBadInput);
    // The complaint takes one line and the usage follows at once, with no blank line between. A
    // change to the program's usage text therefore has to be made in kSimulatorUsage too, or every
    // row fails.
    EXPECT_EQ(run.err, "hostsim: " + message + "\n" + kSimulatorUsage);
    EXPECT_EQ(run.out, "");
}

// Covers single options and pairs that exclude each other. RateWithoutNumber puts --rate last, so
// that no argument is left to be its number, while "-1" after --seconds is read as the value and
// refused by its range, not as an unknown option. PlainReportsWithFrames gives --frames first
// although the message names it second: the wording does not follow the order typed.
const BadArguments kBadArguments[] = {
    {"RateZero", {"--rate", "0", "SCENARIO"}, "--rate takes 1 to 1000 polls per second, not '0'"},
    {"RateWithoutNumber", {"SCENARIO", "--rate"}, "--rate needs a number of polls per second"},
    {"UnknownOption", {"--slow", "SCENARIO"}, "unknown option '--slow'"},
    {"TwoScenarios", {"SCENARIO", "SCENARIO"}, "one scenario file at a time ('SCENARIO' and 'SCENARIO')"},
    {"LiveWithScenario", {"--live", "SCENARIO"}, "--live plays no scenario: no scenario file, no --fast"},
    {"LiveFast", {"--live", "--fast"}, "--live plays no scenario: no scenario file, no --fast"},
    {"SecondsWithoutLive", {"--seconds", "5", "SCENARIO"}, "--seconds is for --live; a scenario ends at its end step"},
    {"NegativeSeconds", {"--live", "--seconds", "-1"}, "--seconds takes 0 to 86400 seconds, not '-1'"},
    {"SecondsWithoutNumber", {"--live", "--seconds"}, "--seconds needs a number of seconds"},
    {"PlainReportsWithFrames", {"--frames", "--plain-reports", "SCENARIO"},
     "--plain-reports and --frames ask for two forms of report: one of them"},
    {"PlainReportsInTheBackground", {"--plain-reports", "--background-input", "SCENARIO"},
     "--background-input comes with extended or frame reports, not --plain-reports"},
};

// The prefix Table may be used again here, because gtest joins it with the suite's name and the
// two suites differ.
INSTANTIATE_TEST_SUITE_P(Table, BadCommandLine, ::testing::ValuesIn(kBadArguments),
                         [](const auto& info) { return std::string(info.param.name); });

// A connect step's name, kind, a generic controller's counts and USB ids,
// given or left to the stand-in's own.
struct Connection {
    // Used unchanged as the gtest name, and unique within its own table.
    const char* name;
    // The connect step alone, without a newline; the test adds that and the end step.
    std::string line;
    // Empty when the line gives no name. That is not the same as an empty name: std::nullopt
    // compares unequal to an optional holding "".
    std::optional<std::string> displayName;
    // The defaults here and below let a row stop after the last field it cares about. A row that
    // sets a later field has to fill in those before it, which is why the FlightStick row spells
    // out both fake ids to reach its kind.
    std::uint16_t vendorId = kFakeVendorId;
    std::uint16_t productId = kFakeProductId;
    ControllerKind kind = ControllerKind::Gamepad;
    // Stay 0 except for a generic controller, whose line gives them in this order: "kind
    // controller 3 12 1" is expected as 3 axes, 12 buttons and 1 switch.
    std::uint32_t axes = 0, buttons = 0, switches = 0;
};

// Shows the step itself in a failure report, which says more than the short name does.
void PrintTo(const Connection& connection, std::ostream* os) { *os << connection.line; }

// Instantiated twice, with the prefixes UsbIds and Kinds. The plain TEST cases further down bear
// the same suite name but do not use this fixture; the prefixes keep the two sorts apart when
// gtest registers them.
class ScenarioConnect : public ::testing::TestWithParam<Connection> {};

// Checks every field of the row, also those its line leaves out, so a clause that spills over into
// another field shows up: a line with USB ids alone must still give a gamepad with all counts 0.
TEST_P(ScenarioConnect, GivesWhatItsLineSays) {
    const Connection& c = GetParam();
    // The text goes to the parser directly, with no file written and no run made. The end step is
    // needed because a scenario without one is refused.
    const Scenario scenario = ParseScenario(c.line + "\n1 end\n", "connect.scenario");
    // Has to stop the test on failure, since the next line would index an empty vector if no pad
    // had been made.
    ASSERT_EQ(scenario.pads.size(), 1u);
    const PadDefinition& pad = scenario.pads[0];
    EXPECT_EQ(pad.displayName, c.displayName);
    // The ids are compared as numbers, so the case of the digits in the line plays no part: "054C"
    // has to give 0x054c.
    EXPECT_EQ(pad.vendorId, c.vendorId);
    EXPECT_EQ(pad.productId, c.productId);
    EXPECT_EQ(pad.kind, c.kind);
    EXPECT_EQ(pad.axes, c.axes);
    EXPECT_EQ(pad.buttons, c.buttons);
    EXPECT_EQ(pad.switches, c.switches);
}

// Has to be defined above the tables that use it: objects at namespace scope in one source file
// are initialised in the order of their definitions, and a table placed earlier would read a
// string not yet constructed.
const std::string kConnectA = std::string("0 connect A ") + kIdA;

// The USB ids, or the stand-in's own.
const Connection kUsbIds[] = {
    {"IdAlone", kConnectA, std::nullopt},
    {"Name", kConnectA + " \"Pad\"", "Pad"},
    {"NameAndIds", kConnectA + " \"Pad\" usb 054C:0ce6", "Pad", 0x054c, 0x0ce6},
    {"IdsWithoutName", kConnectA + " usb 057e:2009", std::nullopt, 0x057e, 0x2009},
    {"NameUsb", kConnectA + " usb usb 0000:ffff", "usb", 0x0000, 0xffff},  // a name may be "usb" too
};

// The prefix has to differ from that of the other table on this suite, or the two sets of tests
// would clash.
INSTANTIATE_TEST_SUITE_P(UsbIds, ScenarioConnect, ::testing::ValuesIn(kUsbIds),
                         [](const auto& info) { return std::string(info.param.name); });

// The kind at the first connection, last on its line; a gamepad without one.
const Connection kKinds[] = {
    {"NoKind", kConnectA + " \"Pad\"", "Pad"},
    {"Gamepad", kConnectA + " kind gamepad", std::nullopt},
    {"RacingWheel", kConnectA + " \"Wheel\" usb 046d:c262 kind racing-wheel", "Wheel", 0x046d, 0xc262,
     ControllerKind::RacingWheel},
    {"FlightStick", kConnectA + " kind flight-stick", std::nullopt, kFakeVendorId, kFakeProductId,
     ControllerKind::FlightStick},
    {"Controller", kConnectA + " usb 0079:0006 kind controller 3 12 1", std::nullopt, 0x0079, 0x0006,
     ControllerKind::Controller, 3, 12, 1},
    {"ControllerOfAxesAlone", kConnectA + " kind controller 64 0 0", std::nullopt, kFakeVendorId, kFakeProductId,
     ControllerKind::Controller, 64, 0, 0},
    {"NameKind", kConnectA + " kind kind arcade-stick", "kind", kFakeVendorId, kFakeProductId,
     ControllerKind::ArcadeStick},  // a name may be "kind"
};

// Runs the same test body over the second table, so a field added to the comparison there is
// checked for these rows as well.
INSTANTIATE_TEST_SUITE_P(Kinds, ScenarioConnect, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The motors at the first connection, last on its line; without them what
// such a device commonly has (the expected bits written out by hand).
TEST(ScenarioConnect, GivesTheMotorsOrTheKindsCommonOnes) {
    // Begins with the space that parts the id from the pad's name, so the rows can join it
    // straight onto "0 connect A".
    const std::string id = std::string(" ") + kIdA;
    const struct {
        std::string line;
        std::optional<std::string> name;
        // A sum of bits, so the order in the line does not matter: "right-trigger low" gives 8 + 1
        // = 0x9, and all four in mixed order give 0xF. Without a motors clause the value depends
        // on the kind: 0xF for a gamepad, 0x3 for a wheel or a stick, 0x0 for a generic
        // controller. "motors none" gives 0x0 even for a gamepad.
        std::uint32_t motors;  // low 1, high 2, left trigger 4, right trigger 8
    } cases[] = {
        {"0 connect A" + id + " \"Pad\"", "Pad", 0xF},
        {"0 connect A" + id + " kind racing-wheel", std::nullopt, 0x3},
        {"0 connect A" + id + " kind flight-stick", std::nullopt, 0x3},
        {"0 connect A" + id + " kind arcade-stick", std::nullopt, 0x3},
        {"0 connect A" + id + " kind controller 3 8 1", std::nullopt, 0x0},
        {"0 connect A" + id + " \"Pad\" motors none", "Pad", 0x0},
        {"0 connect A" + id + " motors right-trigger low", std::nullopt, 0x9},
        {"0 connect A" + id + " usb 046d:c262 kind racing-wheel motors left-trigger high right-trigger low", std::nullopt,
         0xF},
        {"0 connect A" + id + " kind controller 2 4 0 motors high", std::nullopt, 0x2},
        {"0 connect A" + id + " motors motors low", "motors", 0x1},  // a name may be "motors"
        {"0 connect A" + id + " \"motors\"", "motors", 0xF},
    };
    // The rows share one test here, so each check carries its line to tell which row failed.
    for (const auto& c : cases) {
        const Scenario scenario = ParseScenario(c.line + "\n1 end\n", "connect.scenario");
        // Ends the whole test and not just this row when it fails, so the rows after it go
        // unchecked in that run.
        ASSERT_EQ(scenario.pads.size(), 1u) << c.line;
        // Checked beside the motors because a keyword can also be a name: in "motors motors low"
        // the first word is the name and the second opens the list, whereas "motors" in quotes is
        // a name alone and leaves the gamepad's usual 0xF.
        EXPECT_EQ(scenario.pads[0].displayName, c.name) << c.line;
        EXPECT_EQ(scenario.pads[0].motors, c.motors) << c.line;
    }
}

// The sensors at the first connection, before the motors; none unless given.
TEST(ScenarioConnect, GivesTheSensorsAndWhetherTheirReadingsAreKeptApart) {
    // The same leading space as in the motors' test, for the same joining of the rows.
    const std::string id = std::string(" ") + kIdA;
    const struct {
        std::string line;
        std::optional<std::string> name;
        // Bits again, whatever the order in the line: "orientation compass" gives 8 + 4 = 0xC.
        std::uint32_t sensors;  // accelerometer 1, gyroscope 2, compass 4, orientation 8
        // True only for the row whose list of sensors ends in the word "apart".
        bool apart;
        // Shows where the list of sensors ends. In "sensors orientation compass apart motors low"
        // the motors have to come out as 0x1, and a line with no motors clause keeps its kind's
        // usual ones, 0xF for a gamepad and 0x3 for a racing wheel.
        std::uint32_t motors;
    } cases[] = {
        {"0 connect A" + id + " \"Pad\"", "Pad", 0x0, false, 0xF},
        {"0 connect A" + id + " \"Pad\" labels sony sensors accelerometer gyroscope", "Pad", 0x3, false, 0xF},
        {"0 connect A" + id + " sensors orientation compass apart motors low", std::nullopt, 0xC, true, 0x1},
        {"0 connect A" + id + " kind racing-wheel sensors accelerometer", std::nullopt, 0x1, false, 0x3},
        {"0 connect A" + id + " sensors sensors gyroscope", "sensors", 0x2, false, 0xF},  // a name may be "sensors"
    };
    // Every row is a line of its own with one pad, parsed afresh, so nothing carries over from one
    // row to the next.
    for (const auto& c : cases) {
        const Scenario scenario = ParseScenario(c.line + "\n1 end\n", "connect.scenario");
        // Guards the indexing of the first pad below; a failure ends the test here.
        ASSERT_EQ(scenario.pads.size(), 1u) << c.line;
        EXPECT_EQ(scenario.pads[0].displayName, c.name) << c.line;
        EXPECT_EQ(scenario.pads[0].sensors, c.sensors) << c.line;
        EXPECT_EQ(scenario.pads[0].sensorsApart, c.apart) << c.line;
        EXPECT_EQ(scenario.pads[0].motors, c.motors) << c.line;
    }
}

// The scenarios shipped for developers to run parse as they are.
class ShippedScenario : public ::testing::TestWithParam<const char*> {};

// Asks only that loading throws nothing; the scenarios are neither run nor compared with an
// expected output. The slash is added here, so HOSTSIM_SCENARIOS needs none at its end.
TEST_P(ShippedScenario, Parses) { EXPECT_NO_THROW(LoadScenario(std::string(HOSTSIM_SCENARIOS) + "/" + GetParam())); }

// The files are listed by hand and the directory is not searched, so a new scenario is covered
// only once its name is added here.
INSTANTIATE_TEST_SUITE_P(Files, ShippedScenario,
                         ::testing::Values("default.scenario", "failures.scenario", "unplug.scenario"),
                         [](const auto& info) {
                             // Made a std::string first, since the parameter is a plain character
                             // pointer without find or substr.
                             const std::string file = info.param;
                             // Keeps the part before the first dot, because a dot is not allowed
                             // in a gtest name: "default.scenario" becomes "default". Two files
                             // alike up to that dot would get the same name.
                             return file.substr(0, file.find('.'));
                         });

}  // namespace
