#include "steps.h"

#include "expected_texts.h"
#include "standin/fake_gamepad_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// splitmix64: the same numbers from a seed on every platform and compiler.
class Random {
public:
    // Any seed will do, 0 included, since Next moves the state on before mixing it.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        // The state is a plain counter that wraps at 64 bits. The mixing works on the copy z, so
        // the output never feeds back into the state.
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Gives 0 to bound - 1 from one draw. The bound must not be 0, which would divide by zero, and
    // must fit an int.
    int Below(std::size_t bound) { return static_cast<int>(Next() % bound); }
    bool OneIn(int n) { return Below(static_cast<std::size_t>(n)) == 0; }
    // Entries are equally likely, so repeating one in a table raises its weight: kMotors holds 0xF
    // twice among six, and it comes up one time in three.
    template <typename T, std::size_t N>
    const T& Pick(const std::array<T, N>& table) { return table[static_cast<std::size_t>(Below(N))]; }

private:
    std::uint64_t state_;
};

// All are negative in the signed result type. DescribeStep tells a failure from a mend by that
// sign, so a new code must be negative too.
const std::array<GameInputResult, 5> kFailureCodes = {
    static_cast<GameInputResult>(0x80004002), static_cast<GameInputResult>(0x80000000), -1,
    static_cast<GameInputResult>(0x838A0001), static_cast<GameInputResult>(0x80070005)};

// Held as bit patterns, because as doubles -0.0 would equal 0.0 and a NaN would not even equal
// itself.
const std::array<std::uint64_t, 10> kAsyncIds = {
    Bits(-1.0), Bits(0.0), Bits(-0.0), Bits(1.0), Bits(2.5), Bits(1e300), Bits(-123456.789),
    0x7ff8000000000123ull,  // a NaN with a payload: handed back bit for bit
    0x0000000000000001ull,  // the smallest subnormal
    Bits(std::numeric_limits<double>::infinity())};

// Connected is bit 0; everything else counts for nothing.
const std::array<GameInputDeviceStatus, 7> kDisconnectStatuses = {0, 0xFFFFFFFE, 0x2, 0x6, 0x80000000, 0x1, 0x7};

// None of these is an id that Apply sends for its own steps. Most miss "init" or
// "poll-gamepad-state" by letter case, a space or one character, so a comparison that ignores
// case, trims or matches a prefix would take some of them for the real message.
const std::array<const char*, 14> kOtherIds = {
    "", "Init", "INIT", "init ", "ini", "initx", "poll-gamepad-stat", "poll-gamepad-states", "Poll-gamepad-state",
    "poll_gamepad_state", "\xff\xfe", "gamepad-disconnected", "input-update", " init"};

// Parameters of the effect messages: mostly what a page sends, sometimes not.
const std::array<double, 13> kEffectNumbers = {0.0,    0.5,  1.0, 0.25, 16.0, 100.0, 5000.0, 6000.0, -1.0, 1.5,
                                               std::numeric_limits<double>::quiet_NaN(),
                                               std::numeric_limits<double>::infinity(), 0.0001};
// The first parameter of both effect messages. The last two values are no whole numbers and so
// cannot be an index.
const std::array<double, 6> kEffectIndices = {0.0, 1.0, 2.0, 3.0, 0.5, std::numeric_limits<double>::quiet_NaN()};
// The repeated entry makes trigger rumble come up half the time.
const std::array<const char*, 4> kEffectTypes = {"dual-rumble", "trigger-rumble", "trigger-rumble", "sine"};
const std::array<std::uint32_t, 6> kMotors = {0xF, 0xF, 0x3, 0x1, 0x4, 0x0};
// In microseconds, from one millisecond to six seconds.
const std::array<std::int64_t, 6> kClockSteps = {1000, 16667, 50000, 100000, 1000000, 6000000};
// Guide and share, alone, together, or neither.
const std::array<GameInputSystemButtons, 6> kSystemButtons = {0x1, 0x0, 0x1, 0x0, 0x2, 0x3};
const std::array<std::optional<GameInputSystemButtons>, 5> kSupportedSystemButtons = {std::nullopt, std::nullopt, 0x1,
                                                                                      0x0, 0x3};

// The info is taken by value, so the shared original keeps its layout.
GameInputGamepadInfo WithLayout(GameInputGamepadInfo info, std::uint32_t layout) {
    info.supportedLayout = layout;
    return info;
}

// Labels of values no text names, and one paddle bit alone.
GameInputGamepadInfo OddLabels() {
    // The first mask has bits 0 to 13 and 16 to 25; with bit 27 added the layout is 0x0BFF3FFF.
    GameInputGamepadInfo info = WithLayout(kFakeSonyGamepadInfo, 0x03FF3FFF | 0x08000000);
    info.aButtonLabel = -1;
    info.bButtonLabel = 1;  // the guide's own label, never a face's text
    info.menuButtonLabel = 96;
    info.dpadUpLabel = std::numeric_limits<GameInputLabel>::min();
    info.leftShoulderButtonLabel = 113;
    info.rightThumbstickButtonLabel = 125;
    return info;
}
// This layout has all of bits 26 to 29 on top of 0x03FF3FFF, where the one below adds bits 26 and
// 28 alone. kGamepadInfos keeps pointers to these three objects, so they must live as long as that
// table.
const GameInputGamepadInfo kElite = WithLayout(kFakeXboxGamepadInfo, 0x3FFF3FFF);
const GameInputGamepadInfo kTwoPaddles = WithLayout(kFakeNintendoGamepadInfo, 0x03FF3FFF | 0x14000000);
const GameInputGamepadInfo kOddLabels = OddLabels();

IncomingParam NumberParam(double value) {
    IncomingParam param;
    // The types used here are 0 for a Boolean, 1 for a number and 2 for a text.
    param.type = 1;
    param.number = value;
    return param;
}

// One in ten parameters of another type.
IncomingParam MaybeMistyped(Random& random, IncomingParam param) {
    // The type alone changes, to Boolean or text with equal chance; the number stays in place. The
    // callers pass number parameters, so either choice is a mismatch.
    if (random.OneIn(10)) param.type = random.OneIn(2) ? 0 : 2;
    return param;
}

// Builds an index, then for play-effect a type and up to six numbers. One list in twelve is empty.
// A reset stops after the index, so it takes fewer draws than a play.
std::vector<IncomingParam> EffectParams(Random& random, bool play) {
    std::vector<IncomingParam> params;
    if (random.OneIn(12)) return params;
    params.push_back(MaybeMistyped(random, NumberParam(random.Pick(kEffectIndices))));
    if (!play) return params;
    IncomingParam type;
    type.type = 2;
    // With a null fixedText, ParamText falls back to the text index.
    type.fixedText = random.OneIn(15) ? nullptr : random.Pick(kEffectTypes);
    // The text stays in place while the type says number.
    if (random.OneIn(15)) type.type = 1;
    params.push_back(type);
    // Below(7) gives 0 to 6, so the list may stop short anywhere among the numbers.
    for (int count = random.Below(7); count > 0; --count) {
        params.push_back(MaybeMistyped(random, NumberParam(random.Pick(kEffectNumbers))));
    }
    return params;
}

// Sometimes any bits, sometimes only the fourteen buttons, sometimes none.
std::uint32_t RandomButtons(Random& random) {
    switch (random.Below(3)) {
    case 0: return static_cast<std::uint32_t>(random.Next());
    case 1: return static_cast<std::uint32_t>(random.Next()) & 0x3FFF;
    default: return 0;
    }
}

// Mostly a few controls; sometimes more than a report shows.
std::uint32_t RandomCount(Random& random, int few) {
    // The + 1 lets the count reach kPoolControls itself. Otherwise the count stays below few: 7
    // gives 0 to 6.
    return static_cast<std::uint32_t>(random.OneIn(5) ? random.Below(kPoolControls + 1) : random.Below(static_cast<std::size_t>(few)));
}

// Fills a whole state, whatever kinds the device has. The floats, otherFloats, sensors and axes
// receive table indices, not values. Controls beyond the three counts are drawn as well, so the
// number of draws does not depend on the counts.
PadState RandomState(Random& random) {
    PadState state;
    state.buttons = RandomButtons(random);
    for (int& value : state.floats) value = random.Below(kFloats.size());
    state.otherButtons = RandomButtons(random);
    for (int& value : state.otherFloats) value = random.Below(kFloats.size());
    // Gives 0 to 9, one more than the highest position, 8.
    state.hatSwitch = random.Below(10);
    state.axisCount = RandomCount(random, 7);
    state.buttonCount = RandomCount(random, 12);
    state.switchCount = RandomCount(random, 3);
    for (int& axis : state.axes) axis = random.Below(kControllerAxes.size());
    // Buttons 0 or 1 as GameInput gives them, now and then another byte.
    for (std::uint8_t& byte : state.buttonBytes) byte = static_cast<std::uint8_t>(random.OneIn(20) ? random.Next() : random.Below(2));
    // Positions 0 to 8, now and then one no switch has.
    for (std::int32_t& position : state.switches) {
        position = random.OneIn(15) ? static_cast<std::int32_t>(random.Next()) : random.Below(9);
    }
    // Mostly the plain values a sensor reads, now and then any float.
    for (int& value : state.sensors) value = random.OneIn(6) ? random.Below(kFloats.size()) : random.Below(6);
    return state;
}

IncomingParam RandomParam(Random& random) {
    IncomingParam param;
    // One time in five the type is any 32 bits, so it will hardly ever be one of the three known
    // types.
    param.type = random.OneIn(5) ? static_cast<std::int32_t>(random.Next()) : random.Below(3);
    std::memcpy(&param.number, &kAsyncIds[static_cast<std::size_t>(random.Below(kAsyncIds.size()))], sizeof(double));
    // Gives -1 to 12. ParamText turns -1 into a null pointer, and the last name in the table is
    // null as well.
    param.text = random.Below(kNames.size() + 1) - 1;
    return param;
}

std::vector<IncomingParam> RandomParams(Random& random) {
    // Half the lists are empty outright and a quarter of the rest draw a length of 0, so five in
    // eight have no parameters; the longest has three.
    std::vector<IncomingParam> params(static_cast<std::size_t>(random.OneIn(2) ? 0 : random.Below(4)));
    for (IncomingParam& param : params) param = RandomParam(random);
    return params;
}

// What a page may send with "init": often the one Boolean that asks for
// extended reports, or the two that ask for frame reports (mostly, in a
// sequence about frames), or near misses of them, else anything at all.
std::vector<IncomingParam> RandomInitParams(Random& random, bool aboutFrames) {
    // Each call takes a draw for the text, so the number of Booleans built affects the choices
    // that follow.
    const auto boolean = [&](double value) {
        IncomingParam param;
        param.type = 0;  // Boolean
        param.number = value;
        param.text = random.Below(kNames.size() + 1) - 1;  // never read
        return param;
    };
    // Two in three sequences' messages about frames end here; the draw is skipped altogether when
    // the sequence is about something else.
    if (aboutFrames && !random.OneIn(3)) return {boolean(1.0), boolean(1.0)};
    // Of nine equal chances, two ask for extended reports, one sends false, one adds a random
    // second parameter, two ask for frame reports and one has three parameters. The remaining two
    // reach the default, which sends true and false one time in three and a random list otherwise.
    switch (random.Below(9)) {
    case 0:
    case 1: return {boolean(1.0)};
    case 2: return {boolean(0.0)};
    case 3: return {boolean(1.0), RandomParam(random)};
    case 4:
    case 5: return {boolean(1.0), boolean(1.0)};  // frame reports
    case 6:
        // Background input with either form, or a third parameter of any kind.
        return {boolean(1.0), boolean(random.OneIn(2) ? 0.0 : 1.0),
                random.OneIn(2) ? boolean(random.OneIn(3) ? 0.0 : 1.0) : RandomParam(random)};
    default: return random.OneIn(3) ? std::vector<IncomingParam>{boolean(1.0), boolean(0.0)} : RandomParams(random);
    }
}

// [true], or [true, true] for frame reports.
std::vector<IncomingParam> ExtendedInitParams(bool frames) {
    // Makes no draw, unlike RandomInitParams, and leaves the text at its default.
    IncomingParam param;
    param.type = 0;  // Boolean
    param.number = 1.0;
    return frames ? std::vector<IncomingParam>{param, param} : std::vector<IncomingParam>{param};
}

const char* OperationName(FakeOperation operation) {
    // There is no default label, so a compiler that checks switches over enums can point out an
    // operation without a name.
    switch (operation) {
    case FakeOperation::GameInputInitialize: return "GameInputInitialize";
    case FakeOperation::CreateDispatcher: return "CreateDispatcher";
    case FakeOperation::RegisterDeviceCallback: return "RegisterDeviceCallback";
    case FakeOperation::GetDeviceInfo: return "GetDeviceInfo";
    case FakeOperation::GetCurrentReading: return "GetCurrentReading";
    case FakeOperation::GetGamepadState: return "GetGamepadState";
    case FakeOperation::GetRacingWheelState: return "GetRacingWheelState";
    case FakeOperation::GetFlightStickState: return "GetFlightStickState";
    case FakeOperation::GetArcadeStickState: return "GetArcadeStickState";
    case FakeOperation::RegisterSystemButtonCallback: return "RegisterSystemButtonCallback";
    case FakeOperation::GetNextReading: return "GetNextReading";
    case FakeOperation::GetCurrentSensorsReading: return "GetCurrentSensorsReading";
    case FakeOperation::GetSensorsState: return "GetSensorsState";
    }
    return "?";
}

std::string AsyncText(std::uint64_t bits) {
    char text[32];
    // Sixteen digits show the whole pattern, zeros included: the bits of 1.0 read
    // 0x3ff0000000000000. DescribeStep writes host handles with it as well.
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(bits));
    return text;
}

// Uses the tables' texts, so a NaN and both infinities all read "null" and cannot be told apart
// here. An axis likewise shows its converted value: a raw 0.25 reads -0.5.
std::string StateText(const PadState& state) {
    std::string line = std::string("buttons ").append(Hex32(state.buttons));
    for (int value : state.floats) line.append(" ").append(kFloats[static_cast<std::size_t>(value)].text);
    line.append("; others' buttons ").append(Hex32(state.otherButtons));
    for (int value : state.otherFloats) line.append(" ").append(kFloats[static_cast<std::size_t>(value)].text);
    line.append(", hat field ").append(std::to_string(state.hatSwitch)).append("; controller axes");
    // The generator's counts never exceed kPoolControls; the second bound keeps a larger count in
    // a state made otherwise from reading past the array.
    for (std::uint32_t at = 0; at < state.axisCount && at < kPoolControls; ++at) {
        line.append(" ").append(kControllerAxes[static_cast<std::size_t>(state.axes[at])].text);
    }
    line.append(", switches");
    for (std::uint32_t at = 0; at < state.switchCount && at < kPoolControls; ++at) {
        line.append(" ").append(std::to_string(state.switches[at]));
    }
    line.append(", buttons");
    for (std::uint32_t at = 0; at < state.buttonCount && at < kPoolControls; ++at) {
        line.append(" ").append(std::to_string(state.buttonBytes[at]));
    }
    return line;
}

std::string SensorsText(const PadState& state) {
    std::string line = "acceleration";
    // Entries 0 to 2 are the acceleration, 3 to 5 the angular velocity and the rest the
    // orientation, the same split that ToSensors makes.
    for (std::size_t at = 0; at < state.sensors.size(); ++at) {
        if (at == 3) line.append(", angular velocity");
        if (at == 6) line.append(", orientation");
        line.append(" ").append(kFloats[static_cast<std::size_t>(state.sensors[at])].text);
    }
    return line;
}

std::string UsbIdsText(int which) {
    char text[16];
    const UsbIds& ids = kUsbIds[static_cast<std::size_t>(which)];
    // Both ids are padded to four digits, as in 054c:0ce6.
    std::snprintf(text, sizeof text, "%04x:%04x", static_cast<unsigned>(ids.vendorId), static_cast<unsigned>(ids.productId));
    return text;
}

std::string ParamsText(const std::vector<IncomingParam>& params) {
    std::string text = std::to_string(params.size()) + " params";
    for (std::size_t i = 0; i < params.size(); ++i) {
        char number[64];
        // Seventeen significant digits tell any two different finite doubles apart. A NaN's
        // payload does not show.
        std::snprintf(number, sizeof number, "%.17g", params[i].number);
        text += std::string(i == 0 ? ": " : ", ") + "type " + std::to_string(params[i].type) + " number " + number;
        // Only a parameter typed as text shows its text, though Apply passes the text along for
        // the other types too.
        if (params[i].type == 2) text += " text " + Printable(ParamText(params[i]));
    }
    return text;
}

}  // namespace

// The text is the shortest decimal that gives back the float once widened to a double, which is
// why 0.3f has so many digits. JSON has no NaN or infinity, so those read null. Keep the first six
// entries in place, since RandomState picks a sensor's plain values from them, and change a value
// and its text together.
const std::array<ReportedFloat, 14> kFloats = {{
    {0.0f, "0.0"},
    {-0.0f, "-0.0"},
    {0.5f, "0.5"},
    {0.75f, "0.75"},
    {1.0f, "1.0"},
    {-1.0f, "-1.0"},
    {0.3f, "0.30000001192092896"},
    {0.4999999701976776f, "0.4999999701976776"},  // the float just below 0.5
    {1e-5f, "9.999999747378752e-06"},
    {3.0e38f, "3.0000000054977558e+38"},
    {1.0e15f, "999999986991104.0"},
    {std::numeric_limits<float>::quiet_NaN(), "null"},
    {kInfinity, "null"},
    {-kInfinity, "null"},
}};

const std::array<ReportedFloat, 12> kControllerAxes = {{
    {0.0f, "-1.0"},
    {0.5f, "0.0"},
    {1.0f, "1.0"},
    {0.25f, "-0.5"},
    {0.75f, "0.5"},
    {0.3f, "-0.3999999761581421"},
    {1e-5f, "-0.9999800000005052"},
    {0.999f, "0.9980000257492065"},
    {2.0f, "3.0"},  // beyond its range: written as computed
    {-1.0f, "-3.0"},
    {std::numeric_limits<float>::quiet_NaN(), "null"},
    {kInfinity, "null"},
}};

// Picked with equal chance for a new device and for a SetKinds step, so the repeated entries count
// twice. Six of the seventeen include the gamepad bit.
const std::array<GameInputKind, 17> kKinds = {
    GameInputKindGamepad,
    GameInputKindGamepad,
    GameInputKindGamepad | GameInputKindSensors,
    GameInputKindGamepad | GameInputKindSensors,
    GameInputKindRacingWheel | GameInputKindController | GameInputKindSensors,
    GameInputKindSensors,  // sensors alone: no controller
    GameInputKindGamepad | GameInputKindController,
    GameInputKindGamepad | GameInputKindRacingWheel | GameInputKindController,  // a gamepad first
    GameInputKindRacingWheel | GameInputKindController,
    GameInputKindFlightStick | GameInputKindController,
    GameInputKindArcadeStick | GameInputKindController,
    GameInputKindController,
    GameInputKindControllerAxis | GameInputKindControllerSwitch,
    GameInputKindControllerButton,
    GameInputKindRacingWheel | GameInputKindFlightStick | GameInputKindControllerAxis,
    GameInputKindRacingWheel,                        // no bit an extended registration asks for
    GameInputKindKeyboard | GameInputKindMouse,      // no controller at all
};

const std::array<GamepadInfoChoice, 8> kGamepadInfos = {{
    {"the stand-in's own", nullptr, false},
    {"xbox", &kFakeXboxGamepadInfo, true},
    {"sony", &kFakeSonyGamepadInfo, true},
    {"nintendo", &kFakeNintendoGamepadInfo, true},
    {"elite", &kElite, true},
    {"two paddles", &kTwoPaddles, true},
    {"odd labels", &kOddLabels, true},
    {"none", nullptr, true},
}};

const std::array<UsbIds, 5> kUsbIds = {{
    {kFakeVendorId, kFakeProductId},
    {0x054c, 0x0ce6},
    {0x057e, 0x2009},
    {0x0000, 0x0000},  // ids the device does not know
    {0xffff, 0x8001},  // the sign bits set
}};

// A hex escape runs on for as long as hex digits follow, so the ones here end at a space, a
// backslash or the closing quote. A letter from a to f straight after one would be swallowed into
// it. Code that reads an entry must allow for the null at the end.
const std::array<const char*, 13> kNames = {
    "Pad",
    "",
    "Manette \xc3\xa9\xe2\x82\xac",      // non-ASCII
    "\xf0\x9f\x8e\xae pad",              // four bytes
    "bad \xff end",                      // a byte that starts nothing
    "cut \xc3",                          // a sequence cut off by the end
    "cut \xe2\x82 mid",                  // cut off by the next character
    "\xed\xa0\x80 surrogate",            // a surrogate, not a character
    "\xc0\xaf overlong",                 // an overlong form
    "quote\" back\\ \b\f\n\r\t \x01\x1f\x7f",  // what JSON text must escape
    "\x80\x80\x80",                      // continuation bytes alone
    "\xf4\x90\x80\x80 beyond",           // beyond U+10FFFF
    nullptr,                             // no name at all
};

GameInputGamepadState PadState::ToState() const {
    GameInputGamepadState state{};
    state.buttons = buttons;
    // This order ties floats[0] to the left trigger and floats[5] to the right thumbstick's Y, and
    // it is also the order in which StateText prints them.
    float* fields[] = {&state.leftTrigger,      &state.rightTrigger,     &state.leftThumbstickX,
                       &state.leftThumbstickY,  &state.rightThumbstickX, &state.rightThumbstickY};
    for (std::size_t i = 0; i < 6; ++i) *fields[i] = kFloats[static_cast<std::size_t>(floats[i])].value;
    return state;
}

// The wheel, the flight stick and the arcade stick share otherButtons, and the first two also
// share the hat and otherFloats. The values are placed by position, so they must follow the order
// of the struct's fields.
GameInputRacingWheelState PadState::ToRacingWheel() const {
    const auto value = [&](std::size_t at) { return kFloats[static_cast<std::size_t>(otherFloats[at])].value; };
    return {otherButtons, hatSwitch, value(0), value(1), value(2), value(3), value(4)};
}

GameInputFlightStickState PadState::ToFlightStick() const {
    // Takes the first four of the five floats the wheel uses, so both kinds show the same leading
    // values.
    const auto value = [&](std::size_t at) { return kFloats[static_cast<std::size_t>(otherFloats[at])].value; };
    return {otherButtons, hatSwitch, value(0), value(1), value(2), value(3)};
}

GameInputArcadeStickState PadState::ToArcadeStick() const { return {otherButtons}; }

FakeControllerState PadState::ToController() const {
    FakeControllerState state;
    state.axisCount = axisCount;
    state.buttonCount = buttonCount;
    state.switchCount = switchCount;
    // Copies every slot and not just those within the counts, which go along to say how many
    // controls there are.
    for (std::size_t at = 0; at < kPoolControls; ++at) {
        state.axes[at] = kControllerAxes[static_cast<std::size_t>(axes[at])].value;
        state.buttons[at] = buttonBytes[at];
        state.switches[at] = switches[at];
    }
    return state;
}

GameInputSensorsState PadState::ToSensors() const {
    const auto value = [&](std::size_t at) { return kFloats[static_cast<std::size_t>(sensors[at])].value; };
    // The 0.0f and the 0 fill two fields that are not drawn, so sensors[6] to sensors[9] land two
    // fields further on.
    return {value(0), value(1), value(2), value(3), value(4), value(5), 0.0f, 0, value(6), value(7), value(8), value(9)};
}

FakeKindStates PadState::ToStates() const {
    // Every kind is filled, even those the device does not support. The order must match the
    // fields of FakeKindStates.
    return {ToState(), ToRacingWheel(), ToFlightStick(), ToArcadeStick(), ToController(), ToSensors()};
}

// A device's id depends on its class alone, so two devices of one class have the same 32 bytes.
// The cast keeps the low byte: class 0 starts 0x0f, 0x2c, and its tenth byte, 9 * 29 + 15 = 276,
// becomes 0x14. Class 1 starts at 0x56.
std::array<std::uint8_t, 32> DeviceId(int idClass) {
    std::array<std::uint8_t, 32> id{};
    for (std::size_t i = 0; i < id.size(); ++i) {
        id[i] = static_cast<std::uint8_t>(static_cast<unsigned>(idClass) * 0x47u + i * 0x1du + 0x0fu);
    }
    return id;
}

// Draws the pool first, then what the sequence is about, then the steps. A sequence may be about
// frames and motion at once, or neither. Fields that a step's kind does not use may still be
// filled, and Apply ignores them.
Sequence GenerateSequence(std::uint64_t seed) {
    Random random(seed);
    Sequence sequence;
    sequence.seed = seed;
    const int deviceCount = 1 + random.Below(5);
    for (int d = 0; d < deviceCount; ++d) {
        PoolDevice device;
        device.label = std::string("D").append(std::to_string(d));
        // Four classes for up to five devices, so duplicate ids are common and a pool of five
        // cannot do without one.
        device.idClass = random.Below(4);
        device.name = random.Below(kNames.size());
        device.state = RandomState(random);
        device.motors = random.Pick(kMotors);
        device.usbIds = random.Below(kUsbIds.size());
        device.kinds = random.Pick(kKinds);
        device.gamepadInfo = random.Below(kGamepadInfos.size());
        device.supportedSystemButtons = random.Pick(kSupportedSystemButtons);
        // Any of the four sensors, none, or no sensors info at all.
        if (!random.OneIn(3)) device.sensorsInfo = static_cast<std::uint32_t>(random.Below(16));
        device.sensorsApart = random.OneIn(2);
        sequence.devices.push_back(device);
    }
    // Some sequences never start input at all; half are about frames: their
    // pads change and report between polls more often; in half of them the
    // page asks for extended reports (frame reports in those about frames)
    // nearly always, as a page with the companion does.
    const bool inputStarts = !random.OneIn(10);
    const bool aboutFrames = random.OneIn(2);
    const bool extendedPage = random.OneIn(2);
    // A third are about motion: most of their devices have sensors, which
    // move often.
    const bool aboutMotion = random.OneIn(3);
    if (aboutMotion) {
        for (PoolDevice& device : sequence.devices) {
            // A device passed over here keeps the kinds it drew, which may include sensors anyway.
            if (random.OneIn(4)) continue;
            device.kinds |= GameInputKindSensors;
            // Gives 1 to 15, so at least one of the four sensor bits is set, where the first draw
            // could give 0 or no info.
            device.sensorsInfo = static_cast<std::uint32_t>(1 + random.Below(15));
        }
    }
    // Counts turns of the loop below. The opening steps and the polls added after a guide change
    // come on top of it.
    const int length = 1 + random.Below(aboutFrames ? 64 : 48);
    // A sequence about motion starts with its devices connected and the
    // page's "init", so that its pads move while the module reads them.
    if (aboutMotion && inputStarts) {
        for (int d = 0; d < deviceCount; ++d) {
            Step connect;
            connect.kind = Step::Connect;
            connect.device = d;
            sequence.steps.push_back(connect);
        }
        Step init;
        init.kind = Step::Init;
        init.asyncIdBits = Bits(1.0);
        // Two in three ask for frame reports as well.
        init.params = ExtendedInitParams(!random.OneIn(3));
        sequence.steps.push_back(init);
    }
    for (int s = 0; s < length; ++s) {
        Step step;
        step.device = random.Below(static_cast<std::size_t>(deviceCount));
        step.asyncIdBits = kAsyncIds[static_cast<std::size_t>(random.Below(kAsyncIds.size()))];
        step.params = RandomParams(random);
        // Used by the last group of branches alone, where each bound is the sum of the chances so
        // far: polls take 24 in 100, connects the next 16. The earlier branches come first, so in
        // a sequence about neither frames nor motion the roll decides 7/8 * 3/4, or 21 in 32
        // steps.
        const int roll = random.Below(100);
        if (aboutMotion && random.OneIn(3)) {
            // Turns between polls, their times, the history running out.
            static const std::array<Step::Kind, 5> kinds = {Step::SetSensors, Step::SetSensors, Step::Poll,
                                                            Step::Report, Step::Advance};
            step.kind = random.Pick(kinds);
            step.state = RandomState(random);
            // Time mostly moves by 4 ms, and one time in six by a step from the table.
            step.microseconds = random.OneIn(6) ? random.Pick(kClockSteps) : 4000;
        } else if (aboutFrames && random.OneIn(2)) {
            static const std::array<Step::Kind, 6> kinds = {Step::Poll,   Step::SetState, Step::SetState,
                                                            Step::Report, Step::Advance,  Step::SetSensors};
            step.kind = random.Pick(kinds);
            step.state = RandomState(random);
            step.microseconds = random.OneIn(4) ? random.Pick(kClockSteps) : 4000;
        } else if (random.OneIn(8)) {
            // The guide going down or up, now and then another gamepad info.
            step.kind = random.OneIn(6) ? Step::SetGamepadInfo : Step::SystemButtons;
            step.systemButtons = random.Pick(kSystemButtons);
            // Gives 1 to 7, leaving out the first entry, which cannot be set.
            step.gamepadInfo = 1 + random.Below(kGamepadInfos.size() - 1);
            // Mostly on a gamepad, if the pool has one: only a gamepad has a home button.
            const int first = random.Below(static_cast<std::size_t>(deviceCount));
            // Goes once round the pool from a random start: with three devices and first at 2 it
            // tries 2, 0 and 1. Before each try there is one chance in four of giving up. If that
            // happens, or no device is a gamepad, the device drawn at the top of the loop stays.
            for (int at = 0; at < deviceCount && !random.OneIn(4); ++at) {
                const int candidate = (first + at) % deviceCount;
                if ((sequence.devices[static_cast<std::size_t>(candidate)].kinds & GameInputKindGamepad) != 0) {
                    step.device = candidate;
                    break;
                }
            }
        } else if (random.OneIn(4)) {
            // Of eight equal chances, four play an effect, one resets and three move the clock.
            const int effect = random.Below(8);
            step.kind = effect < 4 ? Step::PlayEffect : effect < 5 ? Step::ResetEffects : Step::Advance;
            // The kind must be set by now, as it decides the shape of the list. An Advance step
            // gets a reset's parameters, which are not sent.
            step.params = EffectParams(random, step.kind == Step::PlayEffect);
            step.microseconds = random.Pick(kClockSteps);
        } else if (roll < 24) {
            step.kind = Step::Poll;
        } else if (roll < 40) {
            step.kind = Step::Connect;
        } else if (roll < 52) {
            step.kind = Step::Disconnect;
            step.status = random.Pick(kDisconnectStatuses);
        } else if (roll < 62) {
            step.kind = inputStarts ? Step::Init : Step::Poll;
            static const std::array<InitFailure, 9> failures = {
                InitFailure::None,       InitFailure::None,
                InitFailure::None,       InitFailure::None,
                InitFailure::None,       InitFailure::Initialize,
                InitFailure::CreateDispatcher, InitFailure::RegisterDeviceCallback,
                InitFailure::RegisterSystemButtonCallback};
            // A sequence about frames skips the table three times in four. With four failures
            // among the nine entries, its chance of one is 1/4 * 4/9, or one in nine, against four
            // in nine elsewhere.
            step.failing = aboutFrames && !random.OneIn(4) ? InitFailure::None : random.Pick(failures);
            step.result = random.Pick(kFailureCodes);
            // Five in six of these messages ask properly. A sequence about frames then asks for
            // frame reports, and one about motion alone does so two times in three.
            step.params = (extendedPage || aboutMotion) && !random.OneIn(6)
                              ? ExtendedInitParams(aboutFrames || (aboutMotion && !random.OneIn(3)))
                              : RandomInitParams(random, aboutFrames);
        } else if (roll < 66) {
            step.kind = Step::Shutdown;
        } else if (roll < 70) {
            step.kind = Step::OtherMessage;
            step.messageId = random.Pick(kOtherIds);
        } else if (roll < 75) {
            step.kind = Step::Rename;
            step.name = random.Below(kNames.size());
        } else if (roll < 83) {
            // Changes and unchanged reports between polls make the frames and the turns.
            step.kind = random.OneIn(3) ? Step::Report : random.OneIn(3) ? Step::SetSensors : Step::SetState;
            // Drawn for a Report too, which has no use for it.
            step.state = RandomState(random);
        } else if (roll < 85) {
            step.kind = random.OneIn(3) ? Step::SetKinds : Step::SetUsbIds;
            step.usbIds = random.Below(kUsbIds.size());
            step.kinds = random.Pick(kKinds);
        } else if (roll < 97) {
            step.kind = Step::DeviceResult;
            static const std::array<FakeOperation, 9> operations = {
                FakeOperation::GetDeviceInfo,       FakeOperation::GetCurrentReading,
                FakeOperation::GetGamepadState,     FakeOperation::GetRacingWheelState,
                FakeOperation::GetFlightStickState, FakeOperation::GetArcadeStickState,
                FakeOperation::GetNextReading,      FakeOperation::GetCurrentSensorsReading,
                FakeOperation::GetSensorsState};
            step.operation = random.Pick(operations);
            // Half the time the operation is mended. Apply takes back the failure of an init by
            // itself but leaves this one standing, so an operation can go on failing over many
            // steps.
            step.result = random.OneIn(2) ? 0 : random.Pick(kFailureCodes);
        } else if (roll < 99) {
            step.kind = Step::HostHandle;
            step.handle = random.OneIn(2) ? 0 : static_cast<std::uintptr_t>(random.Next());
        } else {
            step.kind = Step::HostNotification;
        }
        sequence.steps.push_back(step);
        // A guide's change is mostly followed by a poll, which shows it.
        if (step.kind == Step::SystemButtons && !random.OneIn(3)) {
            // This poll has no parameters and repeats the id of the step before it, which Apply
            // does not send for a guide change.
            Step poll;
            poll.kind = Step::Poll;
            poll.asyncIdBits = step.asyncIdBits;
            sequence.steps.push_back(poll);
        }
    }
    return sequence;
}

// Gives plain ASCII whatever the bytes are, and stops at the first zero byte. A null pointer reads
// null without quotes, so it differs from a name spelled that way.
std::string Printable(const char* bytes) {
    if (bytes == nullptr) return "null";
    std::string text = "\"";
    for (const char* at = bytes; *at != '\0'; ++at) {
        // Where char is signed, a byte from 0x80 up would be negative and would print as a longer
        // number than its two digits.
        const auto byte = static_cast<unsigned char>(*at);
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text + "\"";
}

std::string MotorsText(const Motors& motors) {
    char text[128];
    // Nine significant digits tell any two different finite floats apart. RumblingPads fills the
    // four in the order low, high, left trigger, right trigger.
    std::snprintf(text, sizeof text, "%.9g, %.9g, %.9g, %.9g", motors[0], motors[1], motors[2], motors[3]);
    return text;
}

std::string RumbleText(const std::string& label, const Motors& motors) {
    // A still pad gives no text at all. The comparison is by value, so -0.0 counts as still, while
    // a NaN equals nothing and is shown.
    if (motors == Motors{}) return "";
    std::string text = MotorsText(motors);
    // The motors 0.5, 0, 0, 1 of D1 become D1=0.5/0/0/1 and a closing space, which parts the pads
    // when RumblingPads joins them. That space is added after the others are erased.
    std::replace(text.begin(), text.end(), ',', '/');
    std::erase(text, ' ');
    return label + "=" + text + " ";
}

const char* ParamText(const IncomingParam& param) {
    // A fixed text wins over the index. The result may be null, either from a negative index or
    // from the last name.
    if (param.fixedText != nullptr) return param.fixedText;
    return param.text < 0 ? nullptr : kNames[static_cast<std::size_t>(param.text)];
}

// The sensors' part keeps a device without sensors info, "info none", apart from one whose info
// names no sensor and so shows a zero mask.
std::string DescribeDevice(const PoolDevice& device) {
    char motors[16];
    std::snprintf(motors, sizeof motors, "0x%x", static_cast<unsigned>(device.motors));
    return device.label + ": id class " + std::to_string(device.idClass) + ", name " +
           Printable(kNames[static_cast<std::size_t>(device.name)]) + ", USB " + UsbIdsText(device.usbIds) + ", kinds " +
           Hex32(device.kinds) + ", " + StateText(device.state) + ", motors " + motors + ", gamepad info " +
           kGamepadInfos[static_cast<std::size_t>(device.gamepadInfo)].name + ", system buttons " +
           (device.supportedSystemButtons ? Hex32(*device.supportedSystemButtons) : std::string("the stand-in's own")) +
           ", sensors " + (device.sensorsInfo ? Hex32(*device.sensorsInfo) : std::string("info none")) +
           (device.sensorsApart ? " apart, " : " together, ") + SensorsText(device.state);
}


std::string DescribeStep(const Step& step, const std::vector<PoolDevice>& devices) {
    // Looked up for every kind of step, so even a Shutdown needs a valid device index here, just
    // as it does in Apply.
    const std::string device = devices.at(static_cast<std::size_t>(step.device)).label;
    std::string message = "async " + AsyncText(step.asyncIdBits) + ", " + ParamsText(step.params);
    char code[16];
    // Printed as a signed decimal, so 0x80004002 reads -2147467262.
    std::snprintf(code, sizeof code, "%d", static_cast<int>(step.result));
    switch (step.kind) {
    case Step::Init: {
        // Indexed by InitFailure like the operations in Apply, so a new failure needs an entry in
        // both, at the same place.
        static const char* const failing[] = {"", ", GameInputInitialize fails ", ", CreateDispatcher fails ",
                                              ", RegisterDeviceCallback fails ",
                                              ", RegisterSystemButtonCallback fails "};
        const auto which = static_cast<std::size_t>(step.failing);
        return "init (" + message + failing[which] + (which != 0 ? code : "") + ")";
    }
    case Step::Poll: return "poll (" + message + ")";
    case Step::Shutdown: return "Shutdown";
    case Step::OtherMessage: return "message " + Printable(step.messageId.c_str()) + " (" + message + ")";
    case Step::Connect: return "connect " + device;
    case Step::Disconnect:
        return std::string("disconnect ").append(device).append(" with status ").append(Hex32(step.status));
    case Step::Rename: return "rename " + device + " to " + Printable(kNames[static_cast<std::size_t>(step.name)]);
    case Step::SetState: return "state of " + device + ": " + StateText(step.state);
    case Step::SetUsbIds: return "USB ids of " + device + ": " + UsbIdsText(step.usbIds);
    case Step::DeviceResult:
        // The sign decides the wording: a negative result reads as a failure with its code, and 0
        // as a mend without one.
        return std::string(step.result < 0 ? "fail " : "mend ") + OperationName(step.operation) + " of " + device +
               (step.result < 0 ? std::string(" with ") + code : "");
    case Step::HostHandle: return "SetHostHandle(" + AsyncText(step.handle) + ")";
    case Step::HostNotification: return "OnHostNotification";
    case Step::PlayEffect: return "play-effect (" + message + ")";
    case Step::ResetEffects:
        return "reset-effects (" + message + ")";
    case Step::Advance: return "clock + " + std::to_string(step.microseconds) + " us";
    case Step::SetKinds: return std::string("kinds of ").append(device).append(": ").append(Hex32(step.kinds));
    case Step::SystemButtons:
        return std::string("system buttons of ").append(device).append(": ").append(Hex32(step.systemButtons));
    case Step::SetGamepadInfo:
        return std::string("gamepad info of ").append(device).append(": ").append(
            kGamepadInfos[static_cast<std::size_t>(step.gamepadInfo)].name);
    case Step::Report: return "report of " + device;
    case Step::SetSensors: return "sensors of " + device + ": " + SensorsText(step.state);
    }
    return "?";
}
