/*
 * Turns the text of a scenario into its pads and timed steps, or throws a ScenarioError that names
 * the file and, where one is to blame, the line. ParseScenario cuts the text into lines and gives
 * them in order to one Parser, which splits a line into tokens, checks its time and passes the
 * arguments to the step's own parser. The step parsers check names against the tables at the top,
 * largely built from the module's layouts, and pads against what earlier lines connected, then
 * append a step. Finish hands the result over once an end step was read.
 */
#include "scenario.h"

#include "decimal.h"
#include "gameinput/page_messages.h"
#include "gameinput/report_layouts.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <span>
#include <sstream>
#include <type_traits>

namespace {

// A scenario names a control by its readable name (the module's layouts,
// gameinput/report_layouts.h) in lower case, and the d-pad's or an arcade
// stick's directions by the direction alone: "a", "lb", "next-gear", "up".
std::string ScenarioName(std::string_view readable) {
    // Both prefixes are tried in turn: "dpad-Up" becomes "up", and a name without either, such as
    // "LB", is only put in lower case.
    for (const std::string_view prefix : {"dpad-", "stick-"}) {
        if (readable.starts_with(prefix)) readable.remove_prefix(prefix.size());
    }
    std::string name(readable);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// A button name of the scenario format and its flag in the buttons word of
// its kind, or, for a gamepad's home button, in its system buttons.
struct ButtonName {
    std::string name;
    std::uint64_t flag;
    // Chooses the word ParseButtons puts the flag in; the two words number their bits separately,
    // so a system flag must not be mixed into the buttons.
    bool system = false;
};
// An axis name of the scenario format, its range as GameInput gives it, and
// its position in its kind's layout.
struct AxisName {
    std::string name;
    double low;
    double high;
    // Goes into the AxisStep as the axis's number, so it has to be the layout's position and not
    // the place in this list.
    std::size_t at;
};
// A generic controller's axes are numbered; GameInput gives each from 0 to 1.
const AxisName kControllerAxis = {"", 0.0, 1.0, 0};

// A hat's positions: GameInput's switch position, and the flight stick's
// hat bits that say the same direction.
struct PositionName {
    std::string_view name;
    GameInputSwitchPosition position;
    std::uint32_t hatBits;
};
// Built by search, so that the hat bits agree with HatPosition. Adding the lowest hat bit again
// and again counts through the combinations of the four bits, and the search ends only if each
// position from centre to up-left has one. The enumerators have to be consecutive, and
// kHatDirections in their order.
const std::vector<PositionName> kPositions = [] {
    std::vector<PositionName> positions;
    for (GameInputSwitchPosition position = GameInputSwitchCenter; position <= GameInputSwitchUpLeft; ++position) {
        // The first bits by value that say it: none, one, or two.
        std::uint32_t bits = 0;
        while (HatPosition(bits) != position) bits += GameInputFlightStickHatUp;
        positions.push_back({kHatDirections[position], position, bits});
    }
    return positions;
}();

// The kinds a scenario connects, by the names reports give them, with their
// named controls from their layouts. A generic controller's are numbered,
// from its counts.
struct KindName {
    // A generic controller's lists stay empty, and its steps check numbers against the pad's
    // counts instead. A kind without `hat` and without counts has its switch steps refused.
    std::string_view name;
    ControllerKind kind;
    const char* words;  // "a racing wheel"
    std::vector<ButtonName> buttons;  // the digital ones: a gamepad's triggers move by trigger steps
    std::vector<AxisName> axes;       // a gamepad's move by stick steps
    std::optional<std::string> hat;   // a flight stick's switch: its hat
};

// A kind's controls by their scenario names, from its layout: its digital
// buttons and its axes, and a flight stick's hat, whose four bits are
// buttons of its word too: pressed by name ("hat-up"), they can say what no
// hat can (up and down at once).
template <typename State>
void AddControls(const TypedLayout<State>& layout, KindName& kind) {
    // Rows with another source than these two, such as a gamepad's triggers, are left out, so that
    // a press step cannot name them.
    for (const ButtonRow<State>& row : layout.buttons) {
        if (row.source == ButtonSource::Flag) kind.buttons.push_back({ScenarioName(row.name), row.flag});
        if (row.source == ButtonSource::SystemButton) kind.buttons.push_back({ScenarioName(row.name), row.flag, true});
    }
    if (kind.kind == ControllerKind::Gamepad) return;
    for (const AxisRow<State>& row : layout.axes) {
        if (row.source != AxisSource::HatBits) {
            // The range the axis step enforces: 0 to 1 for a row of AxisRange::ZeroToOne, -1 to 1
            // for the others.
            const double low = row.range == AxisRange::ZeroToOne ? 0.0 : -1.0;
            kind.axes.push_back({ScenarioName(row.name), low, 1.0, row.position});
            continue;
        }
        kind.hat = ScenarioName(row.name);
        // Walks the hat's bits upward from the up bit until the shifted bit leaves the mask, so
        // the bits have to be adjacent with up as the lowest. Each is named after the direction it
        // gives alone.
        for (std::uint32_t bit = GameInputFlightStickHatUp; (bit & kFlightStickHatBits) != 0; bit <<= 1) {
            kind.buttons.push_back({*kind.hat + "-" + std::string(kHatDirections[HatPosition(bit)]), bit});
        }
    }
}

// How the messages call a pad of each kind.
struct KindWords {
    ControllerKind kind;
    const char* words;
};
constexpr KindWords kKindWords[] = {
    {ControllerKind::Gamepad, "a gamepad"},
    {ControllerKind::RacingWheel, "a racing wheel"},
    {ControllerKind::FlightStick, "a flight stick"},
    {ControllerKind::ArcadeStick, "an arcade stick"},
    {ControllerKind::Controller, "a generic controller"},
};
// The table is read as kKindWords[kind], so a row out of place would give a pad another kind's
// words without any error.
static_assert(IndexedByEnum(kKindWords, &KindWords::kind), "the table is indexed by its enum");

// One row for each of the module's kinds, in their order, which is also the order error messages
// list them in. The numbered layout has no named controls to add, and AddControls takes typed
// layouts alone, so the choice has to be made at compile time.
const std::vector<KindName> kKinds = [] {
    std::vector<KindName> all;
    for (const ControllerKindInfo& kind : kControllerKinds) {
        const char* words = kKindWords[static_cast<std::size_t>(kind.kind)].words;
        KindName& named = all.emplace_back(KindName{kind.name, kind.kind, words, {}, {}, {}});
        VisitLayout(kind.kind, [&](const auto& layout) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(layout)>, NumberedLayout>) AddControls(layout, named);
        });
    }
    return all;
}();
// What follows a generic controller's kind.
constexpr char kControllerCounts[] = "AXES BUTTONS SWITCHES";

// "gamepad, racing-wheel, ... or controller AXES BUTTONS SWITCHES"
std::string KindChoices() {
    std::string text;
    for (std::size_t at = 0; at < kKinds.size(); ++at) {
        if (at > 0) text.append(at + 1 == kKinds.size() ? " or " : ", ");
        text.append(kKinds[at].name);
        if (kKinds[at].kind == ControllerKind::Controller) text.append(" ").append(kControllerCounts);
    }
    return text;
}

// Which GameInput operations a scenario can make fail, and whether for all
// devices, for one pad, or either.
enum class Scope { Runtime, Pad, Either };
// ParseResult holds the scope against the step's arguments: Runtime forbids a pad, Pad demands
// one, and with Either the pad may be left out.
struct OperationName {
    std::string_view name;
    FakeOperation operation;
    Scope scope;
};
constexpr OperationName kOperations[] = {
    {"GameInputInitialize", FakeOperation::GameInputInitialize, Scope::Runtime},
    {"CreateDispatcher", FakeOperation::CreateDispatcher, Scope::Runtime},
    {"RegisterDeviceCallback", FakeOperation::RegisterDeviceCallback, Scope::Runtime},
    {"RegisterSystemButtonCallback", FakeOperation::RegisterSystemButtonCallback, Scope::Runtime},
    {"GetDeviceInfo", FakeOperation::GetDeviceInfo, Scope::Pad},
    {"GetCurrentReading", FakeOperation::GetCurrentReading, Scope::Either},
    {"GetGamepadState", FakeOperation::GetGamepadState, Scope::Either},
    {"GetRacingWheelState", FakeOperation::GetRacingWheelState, Scope::Either},
    {"GetFlightStickState", FakeOperation::GetFlightStickState, Scope::Either},
    {"GetArcadeStickState", FakeOperation::GetArcadeStickState, Scope::Either},
    {"GetNextReading", FakeOperation::GetNextReading, Scope::Either},
    {"GetSensorsState", FakeOperation::GetSensorsState, Scope::Either},
};

// The rumble motors of the scenario format, as a device record lists them.
struct MotorName {
    std::string_view name;
    std::uint32_t motors;
};
constexpr MotorName kMotors[] = {
    {"low", GameInputRumbleLowFrequency},
    {"high", GameInputRumbleHighFrequency},
    {"left-trigger", GameInputRumbleLeftTrigger},
    {"right-trigger", GameInputRumbleRightTrigger},
    {"none", GameInputRumbleNone},
};
// A kind's motors unless its connect step names them: what such devices
// commonly have. Wheels and sticks, flight and arcade, rumble in their body
// alone; a controller GameInput knows no layout for has none that it can drive.
struct KindMotors {
    ControllerKind kind;
    std::uint32_t motors;
};
constexpr KindMotors kKindMotors[] = {
    {ControllerKind::Gamepad, GameInputRumbleLowFrequency | GameInputRumbleHighFrequency | GameInputRumbleLeftTrigger |
                                  GameInputRumbleRightTrigger},
    {ControllerKind::RacingWheel, GameInputRumbleLowFrequency | GameInputRumbleHighFrequency},
    {ControllerKind::FlightStick, GameInputRumbleLowFrequency | GameInputRumbleHighFrequency},
    {ControllerKind::ArcadeStick, GameInputRumbleLowFrequency | GameInputRumbleHighFrequency},
    {ControllerKind::Controller, GameInputRumbleNone},
};
// ParseConnect reads the table by the kind's value, so the rows have to stay in the enum's order.
static_assert(IndexedByEnum(kKindMotors, &KindMotors::kind), "the table is indexed by its enum");

// What a gamepad's connect step can say is printed on its buttons: the
// labels of a style of pad, or none, a gamepad without gamepad info.
struct LabelsName {
    std::string_view name;
    const GameInputGamepadInfo* info;
};
// The null of "none" is also what ParseConnect tests before it allows paddles.
constexpr LabelsName kLabelStyles[] = {
    {"xbox", &kFakeXboxGamepadInfo},
    {"sony", &kFakeSonyGamepadInfo},
    {"nintendo", &kFakeNintendoGamepadInfo},
    {"none", nullptr},
};

// The sensors a connect step can give a pad, as its device's sensors info
// lists them; the last word of the list may be `apart`.
struct SensorName {
    std::string_view name;
    std::uint32_t sensor;
};
constexpr SensorName kSensors[] = {
    {"accelerometer", GameInputSensorsAccelerometer},
    {"gyroscope", GameInputSensorsGyrometer},
    {"compass", GameInputSensorsCompass},
    {"orientation", GameInputSensorsOrientation},
};
// Not a row of kSensors, because it is no sensor: it has a meaning only as the list's last word,
// and Sensors takes it off before it looks up the rest.
constexpr char kSensorsApart[] = "apart";

// The steps that move a pad's sensors: the sensor each needs, and the
// range of its values.
struct SensorStepForm {
    // One row serves the whole step: ParseSensorStep takes the form shown in messages, the sensor
    // to ask for, the number of values and their range from it. `sensorName` has to be spelt as in
    // kSensors, since the message for a missing sensor tells the reader to write it.
    SensorValue what;
    const char* usage;
    std::uint32_t sensor;
    const char* sensorName;  // as the connect step names it
    std::size_t count;
    double most;  // each value from -most to most
};
constexpr SensorStepForm kSensorSteps[] = {
    {SensorValue::AngularVelocity,
     "turn PAD X Y Z (rad/s about the pad's axes from now on: X to its right, Y out of its face, Z out of its "
     "bottom edge toward the player; -100 to 100)",
     GameInputSensorsGyrometer, "gyroscope", 3, 100.0},
    {SensorValue::Acceleration,
     "tilt PAD X Y Z (g along the pad's axes from now on, gravity included: 0 1 0 lying flat; -16 to 16)",
     GameInputSensorsAccelerometer, "accelerometer", 3, 16.0},
    {SensorValue::Orientation, "orientation PAD W X Y Z (the pad's orientation quaternion from now on; -1 to 1)",
     GameInputSensorsOrientation, "orientation", 4, 1.0},
};

struct FocusName {
    std::string_view name;
    bool hasFocus;
};
constexpr FocusName kFocusChanges[] = {
    {"lost", false},
    {"back", true},
};

// A day: 24 x 60 x 60 x 1000. The message in Time spells the number out, so the two have to change
// together, as do the rate below and the text of the reports step.
constexpr double kLongestScenarioMs = 86400000.0;
// The fastest a device reports: USB's fastest polling.
constexpr double kMostReportsPerSecond = 8000.0;

// The names of a table's rows, as an error message lists them: "a b x".
template <typename Table>
std::string NamesOf(const Table& table) {
    std::string names;
    for (const auto& row : table) {
        names.append(names.empty() ? "" : " ").append(row.name);
    }
    return names;
}

// Keywords, numbers and names from tables are matched against unquoted tokens. The flag is what
// lets a pad be called "kind" or "motors" without the connect step taking its name for a keyword.
struct Token {
    std::string text;
    bool quoted = false;
};

// Reads one scenario: Line for each line in file order, then Finish once. What a step may say
// depends on the lines before it, so the pads, their connections and the last time are carried
// along. The first fault throws, and the parser is not used further.
class Parser {
public:
    using StepParser = void (Parser::*)(double time);

    explicit Parser(const std::string& file) : file_(file) {}

    void Line(int number, std::string_view text) {
        line_ = number;
        std::vector<Token> tokens = Tokenize(text);
        // An empty line or one with a comment alone. Tested before the end step is, so that such
        // lines may still follow it.
        if (tokens.empty()) {
            return;
        }
        if (ended_) {
            Fail("a step after the end step (line " + std::to_string(endLine_) + ")");
        }
        const double time = Time(tokens[0]);
        if (tokens.size() < 2) {
            Fail("a time needs a step after it");
        }
        // Moves out the words after the step's name; the name itself, tokens[1], stays in place
        // for the lookup below.
        args_.assign(std::make_move_iterator(tokens.begin() + 2), std::make_move_iterator(tokens.end()));
        // Cleared so that no message can show the form of an earlier step; each step's parser sets
        // its own through Usage.
        usage_ = "";
        (this->*StepParserFor(tokens[1].text))(time);
    }

    Scenario Finish() {
        if (!ended_) {
            throw ScenarioError(file_, 0, "no end step: the scenario's last step is 'TIME end'");
        }
        return std::move(scenario_);
    }

private:
    // The steps of the format, each with its parser.
    struct StepName {
        std::string_view name;
        StepParser parse;
    };
    static const StepName kSteps[];

    StepParser StepParserFor(const std::string& step) const;

    [[noreturn]] void Fail(const std::string& message) const { throw ScenarioError(file_, line_, message); }

    // The row of `table` that an unquoted token names; otherwise the failure
    // "unknown WHAT 'TEXT' (the table's names)".
    template <typename Table>
    const auto& Named(const Table& table, const Token& token, const char* what) const {
        // Returns a reference into the table, so the table has to outlive its use, as the constant
        // tables here do. A quoted token matches no row, even if its text is a row's name.
        for (const auto& row : table) {
            if (!token.quoted && row.name == token.text) return row;
        }
        Fail(std::string("unknown ").append(what).append(" '").append(token.text).append("' (").append(NamesOf(table))
                 .append(")"));
    }

    // Cuts a line at blanks; a '#' outside quotes ends it, even right after a word. A quote also
    // ends the word before it, so ab"c d" gives the tokens ab and c d, the second quoted. An empty
    // pair of quotes is a token too, with empty text.
    std::vector<Token> Tokenize(std::string_view text) const {
        std::vector<Token> tokens;
        std::size_t at = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == ' ' || c == '\t') {
                ++at;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                Token token{{}, true};
                for (++at;; ++at) {
                    if (at == text.size()) {
                        Fail("a quoted text without its closing '\"'");
                    }
                    if (text[at] == '"') {
                        break;
                    }
                    // The backslash is skipped and the character after it is taken as it stands,
                    // so an escaped quote reaches the push below without ending the text.
                    if (text[at] == '\\') {
                        if (at + 1 == text.size() || (text[at + 1] != '"' && text[at + 1] != '\\')) {
                            Fail("in a quoted text only \\\" and \\\\ are escapes");
                        }
                        ++at;
                    }
                    token.text.push_back(text[at]);
                }
                ++at;
                tokens.push_back(std::move(token));
            } else {
                // Without a further separator `end` is npos, and the length end - at is then large
                // enough for substr to take the rest of the line.
                const std::size_t end = text.find_first_of(" \t#\"", at);
                tokens.push_back({std::string(text.substr(at, end - at)), false});
                at = end == std::string_view::npos ? text.size() : end;
            }
        }
        return tokens;
    }

    double Time(const Token& token) {
        const std::optional<double> time = token.quoted ? std::nullopt : ParseDecimal(token.text);
        if (!time || *time < 0.0) {
            Fail("malformed time '" + token.text + "' (milliseconds from the start, such as 500 or 1250.5)");
        }
        if (*time > kLongestScenarioMs) {
            Fail("time " + token.text + " is beyond a day (86400000 ms), the longest a scenario runs");
        }
        // Only an earlier time is refused: steps may share a time and then stay in file order. So
        // file order is time order, and the state gathered from earlier lines is the state at this
        // step's time.
        if (*time < lastTime_) {
            Fail("time " + token.text + " comes before the previous step's " + lastTimeText_);
        }
        lastTime_ = *time;
        // Kept as it was typed, so that the message shows the number the reader can find in the
        // file.
        lastTimeText_ = token.text;
        return *time;
    }

    // Checks the argument count against the step's form, which the message shows.
    void Usage(std::string usage, std::size_t least, std::size_t most) {
        // Stored before the check, because Over and the connect and reports steps quote the form
        // again for faults that a count alone does not show.
        usage_ = std::move(usage);
        if (args_.size() < least || args_.size() > most) {
            Fail("wrong arguments; the step is: " + usage_);
        }
    }

    // Both ends of the range are allowed. The message gives the number as typed.
    double Number(const Token& token, const char* what, double low, double high) const {
        const std::optional<double> value = token.quoted ? std::nullopt : ParseDecimal(token.text);
        if (!value) {
            Fail("malformed number '" + token.text + "' for " + what);
        }
        if (*value < low || *value > high) {
            std::ostringstream range;
            range << low << " to " << high;
            Fail(std::string(what) + " " + token.text + " is outside " + range.str());
        }
        return *value;
    }

    // A 32-bit value written as 0x followed by hexadecimal digits, or in decimal.
    std::optional<std::int64_t> Integer(const std::string& text) const {
        std::int64_t value = 0;
        const bool hex = text.starts_with("0x") || text.starts_with("0X");
        const char* first = text.data() + (hex ? 2 : 0);
        const char* last = text.data() + text.size();
        // Refuses an empty text, a bare 0x, more than eight hexadecimal digits, and a minus sign
        // after 0x, which from_chars would accept for a signed value. A decimal may still be wider
        // than 32 bits, so each caller checks the range.
        if (first == last || (hex && (last - first > 8 || *first == '-'))) {
            return std::nullopt;
        }
        const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
        if (error != std::errc() || end != last) {
            return std::nullopt;
        }
        return value;
    }

    // A pad stays known after it is disconnected, so steps other than disconnect may name it while
    // it is away.
    std::size_t KnownPad(const Token& token) const {
        const auto found = padIndex_.find(token.text);
        if (found == padIndex_.end()) {
            Fail("unknown pad '" + token.text + "' (a pad is named by its first connect step)");
        }
        return found->second;
    }

    Side StickOrTrigger(const Token& token, const char* what) const {
        if (!token.quoted && token.text == "left") return Side::Left;
        if (!token.quoted && token.text == "right") return Side::Right;
        Fail(std::string(what) + " is 'left' or 'right', not '" + token.text + "'");
    }

    // Reads the optional "over MS" that starts at argument `at`, and gives 0 without it. For
    // "stick P left 1 0 over 200" there are six arguments and `at` is 4: args_[4] is "over" and
    // args_[5] is 200. A lone fifth argument passes Usage and is refused here.
    double Over(std::size_t at) const {
        if (args_.size() <= at) {
            return 0.0;
        }
        if (args_.size() != at + 2 || args_[at].quoted || args_[at].text != "over") {
            Fail(std::string("wrong arguments; the step is: ") + usage_);
        }
        return Number(args_[at + 1], "a duration", 0.0, std::numeric_limits<double>::max());
    }

    // The line goes along with the step, so that a step can be traced to its place in the file.
    void Add(double time, StepAction action) { scenario_.steps.push_back({time, line_, std::move(action)}); }

    // The optional parts are peeled off from the end, each shrinking the range left for those
    // before it. After P, ID and "Pad", "usb V:P kind controller 2 10 1 sensors gyroscope motors
    // none" makes 14 arguments: motors is at 12, sensors at 10, kind at 5 and usb at 3, which
    // leaves the name at 2. A later connect of the same pad takes its label alone and uses the
    // first one's definition.
    void ParseConnect(double time) {
        Usage("connect PAD [ID [\"NAME\"] [usb VENDOR:PRODUCT] [kind KIND] [paddles] [labels STYLE] "
              "[sensors SENSOR... [apart]] [motors MOTOR...]] "
              "(the ID, 64 hexadecimal digits, the name, the USB ids, the kind, a gamepad's paddles and labels, the "
              "sensors and the motors at the pad's first connection only; KIND " +
                  KindChoices() + "; STYLE " + NamesOf(kLabelStyles) + "; SENSOR " + NamesOf(kSensors) +
                  ", apart: their readings kept apart from the pad's; MOTOR " + NamesOf(kMotors) + ")",
              1, std::numeric_limits<std::size_t>::max());
        // The motors come last, the sensors before them, then a gamepad's
        // labels and paddles, the kind and the USB ids before them, each
        // after its keyword, so that a name needs no other marking.
        const std::optional<std::size_t> motorsAt = KeywordFromTheEnd("motors");
        const std::size_t sensorsEnd = motorsAt.value_or(args_.size());
        const std::optional<std::size_t> sensorsAt = KeywordFromTheEnd("sensors", sensorsEnd);
        const std::size_t gamepadEnd = sensorsAt.value_or(sensorsEnd);
        std::size_t kindEnd = gamepadEnd;
        const auto keywordBefore = [&](std::size_t end, std::size_t back, std::string_view keyword) {
            // The first condition keeps the index at 2 or more, past the label and the id, and the
            // unsigned subtraction from wrapping.
            return end >= 2 + back && !args_[end - back].quoted && args_[end - back].text == keyword;
        };
        std::optional<std::size_t> labelsAt;
        // Caught before the test for a style, since a closing "labels" would otherwise end as
        // wrong arguments without saying what is missing.
        if (keywordBefore(kindEnd, 1, "labels")) {
            Fail("labels needs the style printed on the pad (" + NamesOf(kLabelStyles) + ")");
        }
        if (keywordBefore(kindEnd, 2, "labels")) {
            labelsAt = kindEnd - 2;
            kindEnd -= 2;
        }
        const bool paddles = keywordBefore(kindEnd, 1, "paddles");
        if (paddles) --kindEnd;
        std::size_t end = kindEnd;
        // The longest form left here has ten words: the pad, the id, the name, two for the USB ids
        // and five for a generic controller with its counts.
        if (end > 10) {
            Fail(std::string("wrong arguments; the step is: ") + usage_);
        }
        const auto keywordAt = [&](std::size_t at, std::string_view keyword) {
            return at >= 2 && at < end && !args_[at].quoted && args_[at].text == keyword;
        };
        std::size_t kindAt = end;
        // "kind" stands two words before the end with a plain kind, and five before it with a
        // generic controller's three counts; other distances are not taken for a kind.
        if (end >= 4 && keywordAt(end - 2, "kind")) {
            kindAt = end - 2;
        } else if (end >= 7 && keywordAt(end - 5, "kind")) {
            kindAt = end - 5;
        }
        end = kindAt;
        // The lambda reads the `end` just moved to the kind, so "usb" is looked for right before
        // it. The result is 2 without a name and 3 with one; without "usb" it equals `end`, which
        // is 3 when a name closes the arguments.
        const std::size_t usbAt = end >= 4 && keywordAt(end - 2, "usb") ? end - 2 : end;
        if (usbAt > 3 || (usbAt == end && end > 3)) {
            Fail(std::string("wrong arguments; the step is: ") + usage_);
        }
        const Token& label = args_[0];
        const auto known = padIndex_.find(label.text);
        if (known != padIndex_.end()) {
            const PadDefinition& pad = scenario_.pads[known->second];
            if (args_.size() > 1) {
                Fail("pad '" + label.text + "' is known from line " + std::to_string(pad.line) +
                     "; connect it again without id, name, USB ids, kind, paddles, labels, sensors or motors");
            }
            if (connected_[known->second]) {
                Fail("pad '" + label.text + "' is already connected");
            }
            // Reuses the index of the first connection, so the pad keeps its id, kind and counts
            // through a reconnection.
            connected_[known->second] = true;
            return Add(time, ConnectStep{known->second});
        }
        if (args_.size() < 2) {
            Fail("the first connection of pad '" + label.text + "' needs its device id (64 hexadecimal digits)");
        }
        PadDefinition pad;
        pad.label = label.text;
        pad.line = line_;
        pad.id = DeviceId(args_[1]);
        for (const PadDefinition& other : scenario_.pads) {
            if (other.id == pad.id) {
                Fail("pad '" + other.label + "' (line " + std::to_string(other.line) + ") has that device id already");
            }
        }
        if (usbAt == 3) {
            pad.displayName = args_[2].text;
        }
        if (usbAt < end) {
            UsbIds(args_[usbAt + 1], pad);
        }
        if (kindAt < kindEnd) {
            Kind(kindAt + 1, kindEnd, pad);
        }
        // Needs the kind to be read already, as do the motors below, whose default depends on it.
        if ((paddles || labelsAt) && pad.kind != ControllerKind::Gamepad) {
            Fail(std::string("only a gamepad has paddles and labels; pad '") + pad.label + "' is " +
                 kKindWords[static_cast<std::size_t>(pad.kind)].words);
        }
        if (labelsAt) {
            pad.labels = Named(kLabelStyles, args_[*labelsAt + 1], "labels").info;
        }
        // Comes after the labels are looked up, because "labels none" is what leaves the pad
        // without gamepad info.
        if (paddles && pad.labels == nullptr) {
            Fail("paddles are in a gamepad info, which a pad of 'labels none' does not have");
        }
        pad.paddles = paddles;
        if (sensorsAt) Sensors(*sensorsAt + 1, sensorsEnd, pad);
        pad.motors = motorsAt ? Motors(*motorsAt + 1) : kKindMotors[static_cast<std::size_t>(pad.kind)].motors;
        // The size before the push is the new pad's index. padIndex_, scenario_.pads and
        // connected_ have to grow together, since one index serves them all.
        padIndex_.emplace(pad.label, scenario_.pads.size());
        scenario_.pads.push_back(std::move(pad));
        connected_.push_back(true);
        Add(time, ConnectStep{scenario_.pads.size() - 1});
    }

    // The last unquoted `keyword` after the pad's label and id, before `end`.
    std::optional<std::size_t> KeywordFromTheEnd(std::string_view keyword,
                                                 std::size_t end = std::numeric_limits<std::size_t>::max()) const {
        // Compares before it decrements, so the first word looked at is end - 1 and the last is 2;
        // with two arguments or fewer there is nothing to look at. Quoted words are passed over,
        // so a name that reads like a keyword is not taken for one.
        for (std::size_t at = std::min(end, args_.size()); at-- > 2;) {
            if (!args_[at].quoted && args_[at].text == keyword) return at;
        }
        return std::nullopt;
    }

    // The sensors from `at` to `end`: any of them once, then perhaps `apart`.
    void Sensors(std::size_t at, std::size_t end, PadDefinition& pad) const {
        // Taken off first, so that a list with nothing but `apart` is seen as empty below.
        if (end > at && !args_[end - 1].quoted && args_[end - 1].text == kSensorsApart) {
            pad.sensorsApart = true;
            --end;
        }
        if (at == end) {
            Fail("sensors needs the pad's sensors (" + NamesOf(kSensors) + "), then perhaps " + kSensorsApart);
        }
        for (std::size_t word = at; word < end; ++word) {
            const SensorName& sensor = Named(kSensors, args_[word], "sensor");
            if ((pad.sensors & sensor.sensor) != 0) {
                Fail("sensor '" + args_[word].text + "' is named twice");
            }
            pad.sensors |= sensor.sensor;
        }
    }

    // The motors from `at` to the end of the line: any of them once, or none.
    std::uint32_t Motors(std::size_t at) const {
        if (at == args_.size()) {
            Fail("motors needs the pad's motors (" + NamesOf(kMotors) + ")");
        }
        std::uint32_t motors = 0;
        for (std::size_t word = at; word < args_.size(); ++word) {
            const MotorName& motor = Named(kMotors, args_[word], "motor");
            // None has no bit, so the test for a repeated motor cannot see it. Requiring it to
            // stand alone also refuses "none none".
            if (motor.motors == GameInputRumbleNone && args_.size() - at > 1) {
                Fail("motors none stands alone: a pad without motors has no other");
            }
            if ((motors & motor.motors) != 0) {
                Fail("motor '" + args_[word].text + "' is named twice");
            }
            motors |= motor.motors;
        }
        return motors;
    }

    // KIND, and a generic controller's counts after it, up to `end`.
    void Kind(std::size_t at, std::size_t end, PadDefinition& pad) const {
        // `at` is the word after "kind", and ParseConnect calls with one or four words left. With
        // at 6 and end 10 the counts are arguments 7, 8 and 9, so they are read only once
        // `counted` holds.
        const KindName& found = Named(kKinds, args_[at], "kind");
        pad.kind = found.kind;
        const bool counted = end == at + 4;
        if (pad.kind != ControllerKind::Controller) {
            if (counted) {
                Fail(std::string("only a generic controller has counts; ") + found.words + " has its own layout");
            }
            return;
        }
        if (!counted) {
            Fail(std::string("a generic controller needs its counts: kind controller ").append(kControllerCounts));
        }
        pad.axes = ControlCount(args_[at + 1], "axes");
        pad.buttons = ControlCount(args_[at + 2], "buttons");
        pad.switches = ControlCount(args_[at + 3], "switches");
        if (pad.axes + pad.buttons + pad.switches == 0) {
            Fail("a generic controller needs an axis, a button or a switch");
        }
    }

    // A count or a control's number: decimal digits alone.
    static std::optional<std::uint32_t> Whole(const Token& token) {
        // Signs, blanks and trailing letters leave `end` short of the last character, and a number
        // beyond 32 bits sets the error, so none of them gives a value. Leading zeros are
        // accepted: "007" is 7.
        std::uint32_t value = 0;
        const char* last = token.text.data() + token.text.size();
        const auto [end, error] = std::from_chars(token.text.data(), last, value);
        if (token.quoted || token.text.empty() || !std::isdigit(static_cast<unsigned char>(token.text[0])) ||
            error != std::errc() || end != last) {
            return std::nullopt;
        }
        return value;
    }

    std::uint32_t ControlCount(const Token& token, const char* what) const {
        const std::optional<std::uint32_t> count = Whole(token);
        if (!count || *count > kFakeControllerCapacity) {
            Fail(std::string("malformed count of ").append(what).append(" '").append(token.text).append("' (0 to ")
                     .append(std::to_string(kFakeControllerCapacity)).append(")"));
        }
        return static_cast<std::uint32_t>(*count);
    }

    // VENDOR:PRODUCT, four hexadecimal digits each, as a browser writes them.
    void UsbIds(const Token& token, PadDefinition& pad) const {
        const std::string& text = token.text;
        const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        // The length is tested before the fixed positions are read. The digits are checked here
        // because the results of from_chars below are not, and it would stop quietly at the first
        // wrong one.
        if (token.quoted || text.size() != 9 || text[4] != ':' || !std::all_of(text.begin(), text.begin() + 4, isHex) ||
            !std::all_of(text.begin() + 5, text.end(), isHex)) {
            Fail("malformed USB ids '" + text + "' (VENDOR:PRODUCT, four hexadecimal digits each, such as 045e:0b12)");
        }
        std::from_chars(text.data(), text.data() + 4, pad.vendorId, 16);
        std::from_chars(text.data() + 5, text.data() + 9, pad.productId, 16);
    }

    std::array<std::uint8_t, 32> DeviceId(const Token& token) const {
        std::array<std::uint8_t, 32> id{};
        const std::string& text = token.text;
        const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        if (token.quoted || text.size() != 64 || !std::all_of(text.begin(), text.end(), isHex)) {
            Fail("malformed device id '" + text + "' (64 hexadecimal digits)");
        }
        // Characters 2i and 2i + 1 make byte i: a text that begins "0aff" gives 0x0a and 0xff.
        // Both cases of letters are accepted.
        for (std::size_t i = 0; i < id.size(); ++i) {
            std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, id[i], 16);
        }
        return id;
    }

    void ParseDisconnect(double time) {
        Usage("disconnect PAD [STATUS]", 1, 2);
        const std::size_t pad = KnownPad(args_[0]);
        if (!connected_[pad]) {
            Fail("pad '" + args_[0].text + "' is not connected");
        }
        GameInputDeviceStatus status = 0;
        if (args_.size() == 2) {
            const std::optional<std::int64_t> value = args_[1].quoted ? std::nullopt : Integer(args_[1].text);
            // Integer lets a longer decimal through, so the value is held to 32 bits before it is
            // narrowed.
            if (!value || *value < 0 || *value > 0xFFFFFFFF) {
                Fail("malformed device status '" + args_[1].text + "' (such as 0 or 0x00000010)");
            }
            status = static_cast<GameInputDeviceStatus>(*value);
            // The flag would say that the pad is still there, against the step itself.
            if ((status & GameInputDeviceConnected) != 0) {
                Fail("a disconnection's status cannot hold the connected flag 0x1");
            }
        }
        connected_[pad] = false;
        Add(time, DisconnectStep{pad, status});
    }

    // Dereferences what it finds, so each kind a pad can have needs its row in kKinds; Kind takes
    // the kind from those rows.
    const KindName& KindOf(std::size_t pad) const {
        return *std::find_if(std::begin(kKinds), std::end(kKinds),
                             [&](const KindName& k) { return k.kind == scenario_.pads[pad].kind; });
    }

    // "pad 'W' is a racing wheel"
    std::string PadIs(std::size_t pad) const {
        return std::string("pad '").append(scenario_.pads[pad].label).append("' is ").append(KindOf(pad).words);
    }

    // One of a generic controller's `count` controls by its number.
    std::size_t Numbered(const Token& token, std::size_t pad, std::uint32_t count, const char* what,
                         const char* plural) const {
        const std::optional<std::uint32_t> at = Whole(token);
        if (!at || *at >= count) {
            // The message says what would have been right: "no axes" for a count of 0, "only axis
            // 0" for 1, "axes 0 to 2" for 3.
            const std::string has = count == 0   ? std::string("no ") + plural
                                    : count == 1 ? std::string("only ") + what + " 0"
                                                 : std::string(plural) + " 0 to " + std::to_string(count - 1);
            Fail(std::string("unknown ").append(what).append(" '").append(token.text).append("' (pad '")
                     .append(scenario_.pads[pad].label).append("' has ").append(has).append(")"));
        }
        return static_cast<std::size_t>(*at);
    }

    // Gathers all the buttons into one step, so they change together. A button named twice sets
    // the same bit again, and whether it is already down is not checked.
    void ParseButtons(double time, bool pressed) {
        Usage(std::string(pressed ? "press" : "release")
                  .append(" PAD BUTTON... (by the names of the pad's kind; a generic controller's by number)"),
              2, std::numeric_limits<std::size_t>::max());
        const std::size_t pad = KnownPad(args_[0]);
        const KindName& kind = KindOf(pad);
        std::uint64_t buttons = 0;
        GameInputSystemButtons systemButtons = GameInputSystemButtonNone;
        for (std::size_t at = 1; at < args_.size(); ++at) {
            if (kind.kind == ControllerKind::Controller) {
                // Button 3 becomes the bit 8. The one has to be 64 bits wide for numbers from 31
                // up, and the word holds numbers to 63, so a kFakeControllerCapacity above 64
                // would not fit this step.
                buttons |= std::uint64_t{1} << Numbered(args_[at], pad, scenario_.pads[pad].buttons, "button", "buttons");
                continue;
            }
            const ButtonName& button = Named(kind.buttons, args_[at], "button");
            if (kind.kind == ControllerKind::Gamepad && (button.flag & kGamepadPaddleBits) != 0 &&
                !scenario_.pads[pad].paddles) {
                Fail("pad '" + scenario_.pads[pad].label + "' has no paddles (its first connect step gives them: paddles)");
            }
            // The home button belongs to the system buttons; the step carries both words, so one
            // press step can name it beside ordinary buttons.
            if (button.system) {
                systemButtons |= static_cast<GameInputSystemButtons>(button.flag);
            } else {
                buttons |= button.flag;
            }
        }
        Add(time, ButtonsStep{pad, buttons, pressed, systemButtons});
    }

    // Sticks and triggers are a gamepad's; other kinds move by axis steps.
    std::size_t GamepadOf(const Token& token, const char* step) const {
        // Checks the pad before the step's other arguments, so a wheel is told to use axis steps
        // and not that a side or value is malformed.
        const std::size_t pad = KnownPad(token);
        if (scenario_.pads[pad].kind != ControllerKind::Gamepad) {
            Fail(PadIs(pad) + "; " + step + " steps are for gamepads, axis steps for its axes");
        }
        return pad;
    }

    void ParseStick(double time) {
        Usage("stick PAD left|right X Y [over MS] (X and Y from -1 to 1, Y up)", 4, 6);
        const std::size_t pad = GamepadOf(args_[0], "stick");
        const Side side = StickOrTrigger(args_[1], "a stick");
        const double x = Number(args_[2], "a stick's X", -1.0, 1.0);
        const double y = Number(args_[3], "a stick's Y", -1.0, 1.0);
        Add(time, StickStep{pad, side, x, y, Over(4)});
    }

    void ParseTrigger(double time) {
        Usage("trigger PAD left|right VALUE [over MS] (VALUE from 0 to 1)", 3, 5);
        const std::size_t pad = GamepadOf(args_[0], "trigger");
        const Side side = StickOrTrigger(args_[1], "a trigger");
        const double value = Number(args_[2], "a trigger's value", 0.0, 1.0);
        Add(time, TriggerStep{pad, side, value, Over(3)});
    }

    // Generic controllers name an axis by number and share the range 0 to 1; the other kinds find
    // a row, which gives the range and the axis's position. So -0.5 is accepted for an axis of -1
    // to 1 and refused for one of 0 to 1.
    void ParseAxis(double time) {
        Usage("axis PAD AXIS VALUE [over MS] (AXIS by the names of the pad's kind, a generic controller's by number; "
              "VALUE in its range)",
              3, 5);
        const std::size_t pad = KnownPad(args_[0]);
        const KindName& kind = KindOf(pad);
        const Token& name = args_[1];
        if (kind.kind == ControllerKind::Gamepad) {
            Fail(PadIs(pad) + ": its sticks and triggers move by stick and trigger steps");
        }
        std::size_t at = 0;
        const AxisName* axis = &kControllerAxis;
        std::string what;
        if (kind.kind == ControllerKind::Controller) {
            at = Numbered(name, pad, scenario_.pads[pad].axes, "axis", "axes");
            what = std::string("axis ").append(name.text).append("'s value");
        } else {
            // Without this a name would fail as an unknown axis with an empty list of choices.
            if (kind.axes.empty()) {
                Fail(PadIs(pad) + ", which has no axes");
            }
            axis = &Named(kind.axes, name, "axis");
            at = axis->at;
            what = std::string("the ").append(name.text).append("'s value");
        }
        const double value = Number(args_[2], what.c_str(), axis->low, axis->high);
        Add(time, AxisStep{pad, at, value, Over(3)});
    }

    // The step holds the position in both encodings, as a switch position and as hat bits, so one
    // form serves generic controllers and flight sticks. A hat is the kind's single switch and
    // keeps the number 0.
    void ParseSwitch(double time) {
        Usage(std::string("switch PAD SWITCH POSITION (SWITCH a flight stick's hat or a generic controller's number; "
                          "POSITION ")
                  .append(NamesOf(kPositions))
                  .append(")"),
              3, 3);
        const std::size_t pad = KnownPad(args_[0]);
        const KindName& kind = KindOf(pad);
        std::size_t at = 0;
        if (kind.kind == ControllerKind::Controller) {
            at = Numbered(args_[1], pad, scenario_.pads[pad].switches, "switch", "switches");
        } else if (!kind.hat) {
            Fail(PadIs(pad) + ", which has no switches");
        } else if (args_[1].quoted || args_[1].text != *kind.hat) {
            Fail(std::string("unknown switch '").append(args_[1].text).append("' (").append(*kind.hat).append(")"));
        }
        const PositionName& position = Named(kPositions, args_[2], "position");
        Add(time, SwitchStep{pad, at, position.position, position.hatBits});
    }

    // Shared by fail and succeed, which differ in the code: succeed has none and leaves the result
    // 0. The pad need not be connected, just known.
    void ParseResult(double time, bool fails) {
        if (fails) {
            Usage("fail OPERATION CODE [PAD] (CODE negative, such as 0x80004005)", 2, 3);
        } else {
            Usage("succeed OPERATION [PAD]", 1, 2);
        }
        const OperationName& operation = Named(kOperations, args_[0], "operation");
        GameInputResult result = 0;
        if (fails) {
            const std::optional<std::int64_t> value = args_[1].quoted ? std::nullopt : Integer(args_[1].text);
            // Takes a code as an unsigned 32-bit word or as a signed number. 0x80004005 is read as
            // 2147500037 and becomes -2147467259 in the conversion below, the same as when it is
            // written in decimal.
            if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > 0xFFFFFFFF) {
                Fail("malformed result code '" + args_[1].text + "' (such as 0x80004005 or -2147467259)");
            }
            result = static_cast<GameInputResult>(static_cast<std::uint32_t>(*value));
            if (result >= 0) {
                Fail("result code " + args_[1].text + " is a success; a failure is negative (0x80000000 and up)");
            }
        }
        // The pad follows the code, so it is one argument further on in a fail step.
        const std::size_t padAt = fails ? 2 : 1;
        std::optional<std::size_t> pad;
        if (args_.size() > padAt) {
            pad = KnownPad(args_[padAt]);
        }
        if (pad && operation.scope == Scope::Runtime) {
            Fail(std::string(operation.name) + " is not a device's operation; name no pad");
        }
        if (!pad && operation.scope == Scope::Pad) {
            Fail(std::string(operation.name) + " is a device's operation; name the pad");
        }
        Add(time, ResultStep{operation.operation, result, pad});
    }

    // "Hz" is a word of its own: "250 Hz" is accepted, while "250Hz" is one token and leaves an
    // argument missing.
    void ParseReports(double time) {
        Usage("reports PAD RATE Hz (RATE 0 to 8000 readings a second, changed or not; 0 only at changes)", 3, 3);
        const std::size_t pad = KnownPad(args_[0]);
        const double hz = Number(args_[1], "a rate", 0.0, kMostReportsPerSecond);
        if (args_[2].quoted || args_[2].text != "Hz") {
            Fail(std::string("wrong arguments; the step is: ") + usage_);
        }
        Add(time, ReportsStep{pad, hz});
    }

    // The turn, tilt and orientation steps differ in their row of kSensorSteps alone, so each
    // value passed here needs a row.
    void ParseSensorStep(double time, SensorValue what) {
        const SensorStepForm& form =
            *std::find_if(std::begin(kSensorSteps), std::end(kSensorSteps), [&](const SensorStepForm& f) { return f.what == what; });
        Usage(form.usage, 1 + form.count, 1 + form.count);
        const std::size_t pad = KnownPad(args_[0]);
        if ((scenario_.pads[pad].sensors & form.sensor) == 0) {
            Fail(std::string("pad '").append(scenario_.pads[pad].label).append("' has no ").append(form.sensorName)
                     .append(" (its first connect step gives it: sensors ").append(form.sensorName).append(")"));
        }
        static constexpr const char* kAxes[] = {"X", "Y", "Z"};
        static constexpr const char* kQuaternion[] = {"W", "X", "Y", "Z"};
        SensorStep step{pad, what, {}};
        for (std::size_t at = 0; at < form.count; ++at) {
            // Names the value for a message, such as "an accelerometer's X" or "a gyroscope's Z".
            // Four values are read as a quaternion with W first, other counts as X, Y, Z, so a
            // form's count has to be 3 or 4.
            const std::string value = std::string(std::strchr("aeiou", form.sensorName[0]) ? "an " : "a ") +
                                      form.sensorName + "'s " +
                                      (form.count == 4 ? kQuaternion[at] : kAxes[at]);
            step.values[at] = Number(args_[1 + at], value.c_str(), -form.most, form.most);
        }
        Add(time, step);
    }
    void ParseTurn(double time) { ParseSensorStep(time, SensorValue::AngularVelocity); }
    void ParseTilt(double time) { ParseSensorStep(time, SensorValue::Acceleration); }
    void ParseOrientation(double time) { ParseSensorStep(time, SensorValue::Orientation); }

    void ParseFocus(double time) {
        Usage("focus lost|back", 1, 1);
        Add(time, FocusStep{Named(kFocusChanges, args_[0], "focus change").hasFocus});
    }

    void ParsePress(double time) { ParseButtons(time, true); }
    void ParseRelease(double time) { ParseButtons(time, false); }
    void ParseFail(double time) { ParseResult(time, true); }
    void ParseSucceed(double time) { ParseResult(time, false); }

    // Adds no step: the time becomes the scenario's length, and ended_ makes Line refuse any step
    // that follows.
    void ParseEnd(double time) {
        Usage("end", 0, 0);
        scenario_.endMs = time;
        ended_ = true;
        endLine_ = line_;
    }


    // The message id is taken as written, without a lookup, and the step carries no parameters. It
    // does not use up a number of the requests that play-effect and reset-effects count.
    void ParseSend(double time) {
        Usage("send MESSAGE_ID [ASYNC_ID] (ASYNC_ID -1 by default)", 1, 2);
        double asyncId = -1.0;
        if (args_.size() == 2) {
            asyncId = AnyNumber(args_[1], "an async id");
        }
        Add(time, SendStep{args_[0].text, asyncId, {}});
    }

    double AnyNumber(const Token& token, const char* what) const {
        // lowest() and not min(), which for a double is the smallest positive value and would
        // refuse zero and all negative numbers.
        return Number(token, what, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    }
    PageParam NumberParam(const Token& token, const char* what) const {
        return {MessageParamType::Number, AnyNumber(token, what), {}};
    }

    // The page's requests, numbered from 2 in file order ("init" is 1). Their
    // values are not checked: answering a bad one is the module's part.
    void ParsePlayEffect(double time) {
        // The six optional numbers make eight arguments the most, which keeps the index into
        // kNumbers below 6. Those left out are not filled in: "play-effect 0 dual-rumble 200"
        // sends three parameters, 0, "dual-rumble" and 200.
        Usage("play-effect INDEX TYPE [DURATION [START_DELAY [STRONG [WEAK [LEFT [RIGHT]]]]]]", 2, 8);
        static constexpr const char* kNumbers[] = {"a duration", "a start delay", "a strong magnitude",
                                                   "a weak magnitude", "a left trigger magnitude",
                                                   "a right trigger magnitude"};
        std::vector<PageParam> params = {NumberParam(args_[0], "an index"),
                                         {MessageParamType::String, 0.0, args_[1].text}};
        for (std::size_t at = 2; at < args_.size(); ++at) {
            params.push_back(NumberParam(args_[at], kNumbers[at - 2]));
        }
        // Takes the number and then raises it, so the first request of a scenario has 2, whichever
        // of the two request steps it is.
        Add(time, SendStep{IdOf(PageMessage::PlayEffect), nextRequest_++, std::move(params)});
    }

    void ParseResetEffects(double time) {
        Usage("reset-effects INDEX", 1, 1);
        Add(time, SendStep{IdOf(PageMessage::ResetEffects), nextRequest_++, {NumberParam(args_[0], "an index")}});
    }

    // A reference: the file name has to outlive the parser, as ParseScenario's argument does.
    const std::string& file_;
    int line_ = 0;
    std::vector<Token> args_;
    std::string usage_;
    Scenario scenario_;
    std::map<std::string, std::size_t> padIndex_;
    // For each pad, by its index in scenario_.pads, whether it is connected after the steps read
    // so far.
    std::vector<bool> connected_;
    double lastTime_ = 0.0;
    std::string lastTimeText_;
    bool ended_ = false;
    int endLine_ = 0;
    double nextRequest_ = 2.0;
};

// A new step needs its row here to be found; an unknown step's message lists the names in this
// order.
const Parser::StepName Parser::kSteps[] = {
    {"connect", &Parser::ParseConnect},
    {"disconnect", &Parser::ParseDisconnect},
    {"press", &Parser::ParsePress},
    {"release", &Parser::ParseRelease},
    {"stick", &Parser::ParseStick},
    {"trigger", &Parser::ParseTrigger},
    {"axis", &Parser::ParseAxis},
    {"switch", &Parser::ParseSwitch},
    {"fail", &Parser::ParseFail},
    {"succeed", &Parser::ParseSucceed},
    {"send", &Parser::ParseSend},
    {"reports", &Parser::ParseReports},
    {"turn", &Parser::ParseTurn},
    {"tilt", &Parser::ParseTilt},
    {"orientation", &Parser::ParseOrientation},
    {"focus", &Parser::ParseFocus},
    {"play-effect", &Parser::ParsePlayEffect},
    {"reset-effects", &Parser::ParseResetEffects},
    {"end", &Parser::ParseEnd},
};

// Defined after the table, because the loop in Named needs the array's size, which the declaration
// in the class does not give.
Parser::StepParser Parser::StepParserFor(const std::string& step) const {
    return Named(kSteps, Token{step, false}, "step").parse;
}

std::string Where(const std::string& file, int line) {
    return line > 0 ? file + ":" + std::to_string(line) : file;
}

}  // namespace

ScenarioError::ScenarioError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(Where(file, line) + ": " + message) {}

Scenario ParseScenario(std::string_view text, const std::string& fileName) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    Parser parser(fileName);
    int number = 0;
    // Lines are counted from 1. A newline at the very end starts no further line, and an empty
    // text passes through once as an empty line, after which Finish reports the missing end step.
    while (!text.empty() || number == 0) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Past the newline, or everything when there is none; npos + 1 would wrap to 0 and the
        // loop would not end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Text written with Windows line ends leaves a carriage return, which Tokenize would
        // otherwise make part of the last word.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        parser.Line(++number, line);
    }
    return parser.Finish();
}

Scenario LoadScenario(const std::string& path) {
    // The path is UTF-8; on Windows it must reach the wide file functions as such.
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::error_code error;
    std::ifstream in;
    // On some systems a directory can be opened like a file and fails only when read. It is left
    // unopened here, so it ends in the same error as a missing file. The overload with `error`
    // does not throw for a path that cannot be examined.
    if (!std::filesystem::is_directory(file, error)) {
        in.open(file, std::ios::binary);
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Tested apart from the text, since a file that did not open reads as empty and would be
    // reported as a scenario without an end step.
    if (!in.is_open() || in.bad()) {
        throw ScenarioError(path, 0, "cannot read the scenario file");
    }
    return ParseScenario(text, path);
}
