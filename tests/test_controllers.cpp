// Racing wheels, flight sticks, arcade sticks and other controllers: in
// extended reports each with its kind, mapping and layout; in plain ones none.
#include "case_names.h"
#include "module_fixture.h"

#include <nlohmann/json.hpp>

namespace {

constexpr GameInputKind kWheelKinds = GameInputKindRacingWheel | GameInputKindController;
constexpr GameInputKind kFlightKinds = GameInputKindFlightStick | GameInputKindController;
constexpr GameInputKind kArcadeKinds = GameInputKindArcadeStick | GameInputKindController;
constexpr GameInputKind kPadKinds = GameInputKindGamepad | GameInputKindController;

const std::string kCentre = kHatCentreText;

// Buttons as the report writes them, one per character: '1' pressed, '0' not.
std::string Buttons(const std::string& pressed) {
    std::string text = "[";
    for (std::size_t at = 0; at < pressed.size(); ++at) {
        text.append(at ? "," : "")
            .append(pressed[at] == '1' ? R"({"pressed":true,"value":1.0})" : R"({"pressed":false,"value":0.0})");
    }
    return text + "]";
}

// An extended pad object of the stand-in's ids; `effects` what its motors
// can play, the stand-in's four all.
std::string Pad(const std::string& axes, const std::string& buttons, const std::string& id, int index,
                const std::string& kind, const std::string& mapping = "",
                const std::string& effects = R"("dual-rumble","trigger-rumble")") {
    return std::string("{\"axes\":").append(axes).append(",\"buttons\":").append(buttons).append(",\"id\":\"")
        .append(id).append("\",\"index\":").append(std::to_string(index)).append(",\"kind\":\"").append(kind)
        .append("\",\"mapping\":\"").append(mapping)
        .append(R"(","productId":2834,"vendorId":1118,"vibrationEffects":[)").append(effects).append("]}");
}

// A gamepad at rest beside them: with its home button and the stand-in's labels.
std::string RestingGamepad(const std::string& id, int index) {
    return RestingPad(id, index, ExtendedGamepadMembers(kFakeVendorId, kFakeProductId));
}

FakeControllerState Controller(std::vector<float> axes, std::vector<std::uint8_t> buttons,
                               std::vector<GameInputSwitchPosition> switches) {
    FakeControllerState state;
    state.axisCount = static_cast<std::uint32_t>(axes.size());
    state.buttonCount = static_cast<std::uint32_t>(buttons.size());
    state.switchCount = static_cast<std::uint32_t>(switches.size());
    std::copy(axes.begin(), axes.end(), state.axes);
    std::copy(buttons.begin(), buttons.end(), state.buttons);
    std::copy(switches.begin(), switches.end(), state.switches);
    return state;
}

class ControllerTest : public ModuleTest {
protected:
    FakeDevice AddController(const char* label, std::uint8_t fill, const char* name, GameInputKind kinds) {
        const FakeDevice device = AddPad(label, fill, name);
        fake->SetSupportedInput(device, kinds);
        return device;
    }

    // W a wheel, G a gamepad, F a flight stick, A an arcade stick, C a
    // generic controller: connected, in this order, before any "init".
    void ConnectOneOfEachKind() {
        fake->Connect(AddController("W", 0x01, "Wheel", kWheelKinds));
        fake->Connect(AddController("G", 0x02, "Pad", kPadKinds));
        fake->Connect(AddController("F", 0x03, "Stick", kFlightKinds));
        fake->Connect(AddController("A", 0x04, "Arcade", kArcadeKinds));
        fake->Connect(AddController("C", 0x05, "Joy", GameInputKindController));
    }

    // The report's pads as "id:index:kind", in order.
    std::string PadsInLastReport() const {
        const Lines reports = Reports();
        if (reports.empty()) return "(no report)";
        std::string text;
        const nlohmann::json report = nlohmann::json::parse(reports.back());
        for (const auto& pad : report["gamepads"]) {
            text.append(text.empty() ? "" : " ")
                .append(pad["id"].get<std::string>())
                .append(":")
                .append(std::to_string(pad["index"].get<int>()))
                .append(":")
                .append(pad.value("kind", std::string("-")));
        }
        return text;
    }

    // The calls of the last poll's reading of `label`, from its
    // GetCurrentReading to the release of its reading.
    Lines ReadingCalls(const std::string& label) const {
        Lines calls;
        bool in = false;
        for (const std::string& call : FakeCalls(*fake)) {
            if (call.starts_with("gameInput") && call.find("GetCurrentReading(") != std::string::npos) {
                in = call.ends_with(", " + label + ")");
                if (in) calls.clear();
            }
            if (in) calls.push_back(call);
            if (in && call.ends_with(".Release")) in = false;
        }
        return calls;
    }
};

struct KindCase {
    const char* name;
    GameInputKind kinds;
    const char* kind;        // in the report; null when the device is never registered
    const char* readingKind;  // what GetCurrentReading is asked for
};
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

const KindCase kKindCases[] = {
    {"gamepad alone", GameInputKindGamepad, "gamepad", "0x00040000"},
    {"gamepad that is also a controller", kPadKinds, "gamepad", "0x00040000"},
    {"gamepad and racing wheel", GameInputKindGamepad | kWheelKinds, "gamepad", "0x00040000"},
    {"racing wheel", kWheelKinds, "racing-wheel", "0x00080000"},
    {"racing wheel and flight stick", kWheelKinds | GameInputKindFlightStick, "racing-wheel", "0x00080000"},
    {"flight stick", kFlightKinds, "flight-stick", "0x00020000"},
    {"flight stick and arcade stick", kFlightKinds | GameInputKindArcadeStick, "flight-stick", "0x00020000"},
    {"arcade stick", kArcadeKinds, "arcade-stick", "0x00010000"},
    {"axes alone", GameInputKindControllerAxis, "controller", "0x0000000e"},
    {"buttons alone", GameInputKindControllerButton, "controller", "0x0000000e"},
    {"switches and a keyboard", GameInputKindControllerSwitch | GameInputKindKeyboard, "controller", "0x0000000e"},
    {"keyboard and mouse", GameInputKindKeyboard | GameInputKindMouse, nullptr, nullptr},
    {"sensors", GameInputKindSensors, nullptr, nullptr},
    {"a racing wheel bit without a controller's", GameInputKindRacingWheel, nullptr, nullptr},
};

class ControllerKindOrder : public ControllerTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ControllerKindOrder, AKindIsTheFirstTheDeviceSupportsInThisOrder) {
    const KindCase& c = GetParam();
    const FakeDevice device = AddController("D", 0x0d, "Dev", c.kinds);
    fake->Connect(device);
    InitExtended();
    Clear();
    Poll();
    if (c.kind == nullptr) {
        EXPECT_EQ(PadsInLastReport(), "");
        EXPECT_EQ(Held(), "gameInput1=1 dispatcher1=1") << "never registered";
        return;
    }
    EXPECT_EQ(PadsInLastReport(), std::string("Dev:0:") + c.kind);
    EXPECT_EQ(FakeCalls(*fake).at(1), std::string("gameInput1.GetCurrentReading(") + c.readingKind + ", D)");
}

INSTANTIATE_TEST_SUITE_P(Devices, ControllerKindOrder, ::testing::ValuesIn(kKindCases), NamedCase());

TEST_F(ControllerTest, ADeviceThatIsNoControllerWhenItsCallbackComesIsNotRegistered) {
    const FakeDevice device = AddController("K", 0x0b, "Keys", GameInputKindControllerButton);
    InitExtended();
    fake->Connect(device);  // heard of as a controller
    fake->SetSupportedInput(device, GameInputKindKeyboard);  // its record says otherwise when the callback reads it
    Clear();
    Poll();
    EXPECT_EQ(Traffic(), (Lines{"callback(K, 0x00000001)", "K.GetDeviceInfo"})) << "no reference taken, no line";
    EXPECT_EQ(Reports(), Lines{Report("")});
}

// Each kind's layout is written out by hand here on purpose, flag by position:
// the module's tables (gameinput/report_layouts.h) are what this checks.
TEST_F(ControllerTest, EachKindsStateGivesTheseBytes) {
    const FakeDevice wheel = AddController("W", 0x01, "Wheel", kWheelKinds);
    const FakeDevice flight = AddController("F", 0x02, "Stick", kFlightKinds);
    const FakeDevice arcade = AddController("A", 0x03, "Arcade", kArcadeKinds);
    const FakeDevice generic = AddController("C", 0x04, "Joy", GameInputKindController);
    const FakeDevice still = AddController("S", 0x05, "Still", GameInputKindController);
    for (const FakeDevice device : {wheel, flight, arcade, generic, still}) fake->Connect(device);
    InitExtended();

    const struct {
        const char* name;
        void (*set)(FakeGameInputControl&, FakeDevice);
        FakeDevice device;
        std::string pad;
    } cases[] = {
        {"racing wheel at rest", [](FakeGameInputControl&, FakeDevice) {}, wheel,
         Pad("[0.0,0.0,0.0,0.0,0.0]", Buttons("00000000000000"), "Wheel", 0, "racing-wheel")},
        {"racing wheel turned, pedals down, each button its place",
         [](FakeGameInputControl& f, FakeDevice d) {
             f.SetRacingWheelState(d, {GameInputRacingWheelA | GameInputRacingWheelNextGear | GameInputRacingWheelMenu |
                                           GameInputRacingWheelRightThumbstick | GameInputRacingWheelDpadLeft,
                                       3, -0.3f, 0.75f, 1.0f, 0.25f, 0.5f});
         },
         wheel,
         Pad("[-0.30000001192092896,0.75,1.0,0.25,0.5]", Buttons("10000101010010"), "Wheel", 0, "racing-wheel")},
        {"racing wheel: B X Y, previous gear, view, left stick, dpad up down right",
         [](FakeGameInputControl& f, FakeDevice d) {
             f.SetRacingWheelState(d, {0x3FFFu & ~(GameInputRacingWheelA | GameInputRacingWheelNextGear |
                                                   GameInputRacingWheelMenu | GameInputRacingWheelRightThumbstick |
                                                   GameInputRacingWheelDpadLeft),
                                       0, 1.0f, 0, 0, 0, 0});
         },
         wheel, Pad("[1.0,0.0,0.0,0.0,0.0]", Buttons("01111010101101"), "Wheel", 0, "racing-wheel")},
        {"flight stick: axes, hat up-right from its bits, not from its hat field",
         [](FakeGameInputControl& f, FakeDevice d) {
             f.SetFlightStickState(d, {GameInputFlightStickFirePrimary | GameInputFlightStickB |
                                           GameInputFlightStickRightShoulder | GameInputFlightStickMenu |
                                           GameInputFlightStickHatUp | GameInputFlightStickHatRight,
                                       7, -1.0f, 0.5f, -0.25f, 0.3f});
         },
         flight,
         Pad("[-1.0,0.5,-0.25,0.30000001192092896,-0.7142857142857143]", Buttons("1001000101"), "Stick", 1,
             "flight-stick")},
        {"flight stick: the other buttons, hat centred",
         [](FakeGameInputControl& f, FakeDevice d) {
             f.SetFlightStickState(d, {GameInputFlightStickFireSecondary | GameInputFlightStickA |
                                           GameInputFlightStickX | GameInputFlightStickY |
                                           GameInputFlightStickLeftShoulder | GameInputFlightStickView,
                                       1, 0, 0, 0, 1.0f});
         },
         flight, Pad("[0.0,0.0,0.0,1.0," + kCentre + "]", Buttons("0110111010"), "Stick", 1, "flight-stick")},
        {"arcade stick: actions 1, 3, 5, special 2, menu, up, right",
         [](FakeGameInputControl& f, FakeDevice d) {
             f.SetArcadeStickState(d, {GameInputArcadeStickAction1 | GameInputArcadeStickAction3 |
                                       GameInputArcadeStickAction5 | GameInputArcadeStickSpecial2 |
                                       GameInputArcadeStickMenu | GameInputArcadeStickUp | GameInputArcadeStickRight});
         },
         arcade, Pad("[]", Buttons("10101001011001"), "Arcade", 2, "arcade-stick")},
        {"arcade stick: the others", [](FakeGameInputControl& f, FakeDevice d) {
             f.SetArcadeStickState(d, {0x3FFFu & ~(GameInputArcadeStickAction1 | GameInputArcadeStickAction3 |
                                                   GameInputArcadeStickAction5 | GameInputArcadeStickSpecial2 |
                                                   GameInputArcadeStickMenu | GameInputArcadeStickUp |
                                                   GameInputArcadeStickRight)});
         },
         arcade, Pad("[]", Buttons("01010110100110"), "Arcade", 2, "arcade-stick")},
        {"controller: axes as 2v-1 in double, then its switches, buttons in order, any byte but 0 pressed",
         [](FakeGameInputControl& f, FakeDevice d) {
             f.SetControllerState(d, Controller({0.0f, 0.5f, 1.0f, 0.25f, 0.3f, 0.1f}, {1, 0, 0, 1, 2, 255, 0},
                                                {GameInputSwitchCenter, 3}));
         },
         generic,
         Pad("[-1.0,0.0,1.0,-0.5,-0.3999999761581421,-0.7999999970197678," + kCentre + ",-0.4285714285714286]",
             Buttons("1001110"), "Joy", 3, "controller")},
        {"controller without controls", [](FakeGameInputControl&, FakeDevice) {}, still,
         Pad("[]", "[]", "Still", 4, "controller")},
    };
    // Every pad's object as it stands, in registry order.
    std::string pads[] = {cases[0].pad, Pad("[0.0,0.0,0.0,0.0," + kCentre + "]", Buttons("0000000000"), "Stick", 1,
                                            "flight-stick"),
                          Pad("[]", Buttons(std::string(14, '0')), "Arcade", 2, "arcade-stick"),
                          Pad("[]", "[]", "Joy", 3, "controller"), cases[8].pad};
    for (const auto& c : cases) {
        c.set(*fake, c.device);
        pads[c.device] = c.pad;
        Clear();
        Poll();
        EXPECT_EQ(Reports(), Lines{Report(pads[0] + "," + pads[1] + "," + pads[2] + "," + pads[3] + "," + pads[4])})
            << c.name;
    }
}

TEST_F(ControllerTest, AFlightSticksHatBitsGiveEveryPositionAndImpossibleOnesTheCentre) {
    constexpr std::uint32_t U = GameInputFlightStickHatUp, D = GameInputFlightStickHatDown,
                            L = GameInputFlightStickHatLeft, R = GameInputFlightStickHatRight;
    const struct {
        std::uint32_t bits;
        std::string axis;
    } rows[] = {
        {U, kHatAxisTexts[0]},         {U | R, kHatAxisTexts[1]},     {R, kHatAxisTexts[2]},         {D | R, kHatAxisTexts[3]},
        {D, kHatAxisTexts[4]},         {D | L, kHatAxisTexts[5]},     {L, kHatAxisTexts[6]},         {U | L, kHatAxisTexts[7]},
        {0, kCentre},              {U | D, kCentre},          {L | R, kCentre},          {U | D | L, kCentre},
        {U | D | R, kCentre},      {U | L | R, kCentre},      {D | L | R, kCentre},      {U | D | L | R, kCentre},
    };
    const FakeDevice stick = AddController("F", 0x02, "Stick", kFlightKinds);
    fake->Connect(stick);
    InitExtended();
    for (const auto& row : rows) {
        // Every other bit set too: none of them moves the hat.
        fake->SetFlightStickState(stick, {row.bits | (0x3FFFu & ~(U | D | L | R)), GameInputSwitchUp, 0, 0, 0, 0});
        Clear();
        Poll();
        EXPECT_EQ(Reports(), Lines{Report(Pad("[0.0,0.0,0.0,0.0," + row.axis + "]", Buttons("1111111111"), "Stick", 0,
                                              "flight-stick"))})
            << std::hex << row.bits;
    }
}

TEST_F(ControllerTest, AControllersSwitchPositionsGiveTheSameHatAxes) {
    const struct {
        GameInputSwitchPosition position;
        std::string axis;
    } rows[] = {
        {1, kHatAxisTexts[0]}, {2, kHatAxisTexts[1]}, {3, kHatAxisTexts[2]}, {4, kHatAxisTexts[3]}, {5, kHatAxisTexts[4]},
        {6, kHatAxisTexts[5]}, {7, kHatAxisTexts[6]}, {8, kHatAxisTexts[7]}, {0, kCentre},      {9, kCentre},
        {-1, kCentre},     {0x7FFFFFFF, kCentre}, {static_cast<GameInputSwitchPosition>(0x80000000), kCentre},
    };
    const FakeDevice joystick = AddController("C", 0x03, "Joy", GameInputKindController);
    fake->Connect(joystick);
    InitExtended();
    for (const auto& row : rows) {
        fake->SetControllerState(joystick, Controller({0.5f}, {}, {row.position, GameInputSwitchCenter}));
        Clear();
        Poll();
        EXPECT_EQ(Reports(), Lines{Report(Pad("[0.0," + row.axis + "," + kCentre + "]", "[]", "Joy", 0, "controller"))})
            << row.position;
    }
}

struct RoomCase {
    const char* name;
    std::uint32_t axes, switches, buttons;
    std::size_t shownAxes;  // of which the last are switches
    std::size_t shownButtons;
    Lines calls;  // the reading's, after GetCurrentReading and before its release
};
void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

const RoomCase kRoomCases[] = {
    {"room for all", 3, 2, 5, 5, 5,
     {"GetControllerAxisCount", "GetControllerAxisState(3)", "GetControllerSwitchCount", "GetControllerSwitchState(2)",
      "GetControllerButtonCount", "GetControllerButtonState(5)"}},
    {"sixteen axes and thirty-two buttons", 16, 0, 32, 16, 32,
     {"GetControllerAxisCount", "GetControllerAxisState(16)", "GetControllerButtonCount",
      "GetControllerButtonState(32)"}},
    {"seventeen axes and thirty-three buttons", 17, 0, 33, 16, 32,
     {"GetControllerAxisCount", "GetControllerAxisState(16)", "GetControllerButtonCount",
      "GetControllerButtonState(32)"}},
    {"switches pushing past sixteen", 14, 3, 0, 16, 0,
     {"GetControllerAxisCount", "GetControllerAxisState(14)", "GetControllerSwitchCount",
      "GetControllerSwitchState(2)", "GetControllerButtonCount"}},
    {"axes filling the room before the switches", 20, 4, 1, 16, 1,
     {"GetControllerAxisCount", "GetControllerAxisState(16)", "GetControllerButtonCount",
      "GetControllerButtonState(1)"}},
    {"switches alone", 0, 20, 40, 16, 32,
     {"GetControllerAxisCount", "GetControllerSwitchCount", "GetControllerSwitchState(16)",
      "GetControllerButtonCount", "GetControllerButtonState(32)"}},
    {"nothing at all", 0, 0, 0, 0, 0,
     {"GetControllerAxisCount", "GetControllerSwitchCount", "GetControllerButtonCount"}},
};

class ControllerRoom : public ControllerTest, public ::testing::WithParamInterface<RoomCase> {};

// At most 16 axes, the switch axes after the others, and 32 buttons: each
// call asks for no more than there is room for.
TEST_P(ControllerRoom, AControllerShowsAtMostSixteenAxesAndThirtyTwoButtons) {
    const RoomCase& c = GetParam();
    const FakeDevice joystick = AddController("C", 0x03, "Joy", GameInputKindController);
    // Axis i at 1.0 (shown 1.0), switch j at up (-1.0), button k pressed when k is odd.
    FakeControllerState state;
    state.axisCount = c.axes;
    state.switchCount = c.switches;
    state.buttonCount = c.buttons;
    for (float& axis : state.axes) axis = 1.0f;
    for (GameInputSwitchPosition& position : state.switches) position = GameInputSwitchUp;
    for (std::size_t at = 0; at < kFakeControllerCapacity; ++at) state.buttons[at] = at % 2;
    fake->SetControllerState(joystick, state);
    fake->Connect(joystick);
    InitExtended();
    Clear();
    Poll();
    std::string axes = "[";
    for (std::size_t at = 0; at < c.shownAxes; ++at) {
        axes.append(at ? "," : "").append(at < c.axes ? "1.0" : "-1.0");
    }
    std::string buttons;
    for (std::size_t at = 0; at < c.shownButtons; ++at) buttons += at % 2 ? '1' : '0';
    EXPECT_EQ(Reports(), Lines{Report(Pad(axes + "]", Buttons(buttons), "Joy", 0, "controller"))});
    Lines calls = {"gameInput1.GetCurrentReading(0x0000000e, C)"};
    for (const std::string& call : c.calls) calls.push_back("reading1." + call);
    calls.push_back("reading1.Release");
    EXPECT_EQ(ReadingCalls("C"), calls);
}

INSTANTIATE_TEST_SUITE_P(Counts, ControllerRoom, ::testing::ValuesIn(kRoomCases), NamedCase());

// A runtime may write fewer values than its own count said: the report shows
// those written, and nothing of what lay in the module's room before, which
// the first poll's values fill.
TEST_F(ControllerTest, AReadingThatWritesFewerThanItsCountShowsOnlyWhatItWrote) {
    const FakeDevice joystick = AddController("C", 0x03, "Joy", GameInputKindController);
    fake->SetControllerState(joystick, Controller({0.0f, 0.25f, 0.75f, 1.0f, 0.125f, 1.0f}, {1, 1, 1, 1, 1, 1, 1},
                                                  {GameInputSwitchUp, 3 /* right */}));
    fake->Connect(joystick);
    InitExtended();
    Clear();
    Poll();
    fake->SetControllerState(joystick, Controller({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0, 0, 0, 0},
                                                  {5, 5} /* down */));
    fake->SetControllerValuesWritten(joystick, 2, 3, 1);
    Poll();
    fake->SetControllerValuesWritten(joystick, 0, 0, 0);
    Poll();
    EXPECT_EQ(Reports(), (Lines{
                             Report(Pad("[-1.0,-0.5,0.5,1.0,-0.75,1.0,-1.0,-0.4285714285714286]", Buttons("1111111"),
                                        "Joy", 0, "controller")),
                             Report(Pad("[0.0,0.0,0.1428571428571428]", Buttons("000"), "Joy", 0, "controller")),
                             Report(Pad("[]", "[]", "Joy", 0, "controller")),
                         }));
    // reading2 was made by the second state; the limit is the device's, as scripted at each call.
    EXPECT_EQ(ReadingCalls("C"), (Lines{"gameInput1.GetCurrentReading(0x0000000e, C)", "reading2.GetControllerAxisCount",
                                        "reading2.GetControllerAxisState(6)", "reading2.GetControllerSwitchCount",
                                        "reading2.GetControllerSwitchState(2)", "reading2.GetControllerButtonCount",
                                        "reading2.GetControllerButtonState(7)", "reading2.Release"}))
        << "each call asks for the count, whatever the last one wrote";
}

TEST_F(ControllerTest, PlainReportsShowGamepadsAloneAndRegisterForThemAlone) {
    ConnectOneOfEachKind();
    Clear();
    Init();
    Poll();
    EXPECT_EQ(Traffic(), (Lines{
                             "GameInputInitialize({20efc1c7-5d9a-43ba-b26f-b807fa48609c})",
                             "gameInput1.CreateDispatcher",
                             "gameInput1.RegisterDeviceCallback(null, 0x00040000, 0x00000001, 2, context, callback)",
                             "callback(G, 0x00000001)",
                             "G.GetDeviceInfo",
                             "G.AddRef",
                             "HostLog(0, \"" + ConnectedLine(0, "Pad", 0x02) + "\")",
                             "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                             "SendPageMessage(\"\", 1, [isOk:Boolean=1], 1)",
                         }));
    EXPECT_EQ(Reports(), Lines{Report(RestingPad("Pad", 0))});
    EXPECT_EQ(ReadingCalls("G").front(), "gameInput1.GetCurrentReading(0x00040000, G)");
}

TEST_F(ControllerTest, ExtendedReportsRegisterForEveryControllerAndShowEachBesideAGamepad) {
    ConnectOneOfEachKind();
    fake->Connect(AddController("K", 0x06, "Keys", GameInputKindKeyboard));
    Clear();
    InitExtended();
    Poll();
    Lines expected = {
        "GameInputInitialize({20efc1c7-5d9a-43ba-b26f-b807fa48609c})",
        "gameInput1.CreateDispatcher",
        "gameInput1.RegisterDeviceCallback(null, 0x0004000e, 0x00000001, 2, context, callback)",
    };
    const struct {
        const char* label;
        const char* name;
        std::uint8_t fill;
    } devices[] = {{"W", "Wheel", 0x01}, {"G", "Pad", 0x02}, {"F", "Stick", 0x03}, {"A", "Arcade", 0x04}, {"C", "Joy", 0x05}};
    int index = 0;
    for (const auto& device : devices) {
        const std::string label = device.label;
        expected.insert(expected.end(), {"callback(" + label + ", 0x00000001)", label + ".GetDeviceInfo",
                                         label + ".AddRef",
                                         "HostLog(0, \"" + ConnectedLine(index++, device.name, device.fill) + "\")"});
    }
    expected.insert(expected.end(), {"gameInput1.RegisterSystemButtonCallback(null, 0x00000001, context, callback)",
                                     "HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
                                     "SendPageMessage(\"\", 1, [isOk:Boolean=1], 1)"});
    EXPECT_EQ(Traffic(), expected);
    EXPECT_EQ(Reports(), Lines{Report(Pad("[0.0,0.0,0.0,0.0,0.0]", Buttons(std::string(14, '0')), "Wheel", 0,
                                          "racing-wheel") +
                                      "," + RestingGamepad("Pad", 1) + "," +
                                      Pad("[0.0,0.0,0.0,0.0," + kCentre + "]", Buttons(std::string(10, '0')), "Stick",
                                          2, "flight-stick") +
                                      "," + Pad("[]", Buttons(std::string(14, '0')), "Arcade", 3, "arcade-stick") +
                                      "," + Pad("[]", "[]", "Joy", 4, "controller"))});
    EXPECT_EQ(Held(), "W=1 G=1 F=1 A=1 C=1 gameInput1=1 dispatcher1=1");
}

TEST_F(ControllerTest, AllKindsShareTheRegistryItsIndicesAndItsAnnouncements) {
    const FakeDevice wheel = AddController("W", 0x01, "Wheel", kWheelKinds);
    const FakeDevice pad = AddController("G", 0x02, "Pad", GameInputKindGamepad);
    const FakeDevice stick = AddController("F", 0x03, "Stick", kFlightKinds);
    const FakeDevice joystick = AddController("C", 0x04, "Joy", GameInputKindController);
    const FakeDevice arcade = AddController("A", 0x05, "Arcade", kArcadeKinds);
    fake->SetDeviceResult(arcade, FakeOperation::GetArcadeStickState, -1);  // never reports
    InitExtended();
    const struct {
        bool connect;
        FakeDevice device;
        const char* pads;   // after the step's poll
        Lines messages;     // the step's messages before its report
    } steps[] = {
        {true, wheel, "Wheel:0:racing-wheel", {}},
        {true, pad, "Wheel:0:racing-wheel Pad:1:gamepad", {}},
        {true, arcade, "Wheel:0:racing-wheel Pad:1:gamepad", {}},  // index 2, unread
        {false, wheel, "Pad:1:gamepad", {"SendPageMessage(\"gamepad-disconnected\", 1, [index:Number=0], -1)"}},
        {true, stick, "Pad:1:gamepad Stick:0:flight-stick", {}},  // takes the wheel's index
        {true, joystick, "Pad:1:gamepad Stick:0:flight-stick Joy:3:controller", {}},
        {false, arcade, "Pad:1:gamepad Stick:0:flight-stick Joy:3:controller", {}},  // never reported
        {true, wheel, "Pad:1:gamepad Stick:0:flight-stick Joy:3:controller Wheel:2:racing-wheel", {}},
        {false, pad, "Stick:0:flight-stick Joy:3:controller Wheel:2:racing-wheel",
         {"SendPageMessage(\"gamepad-disconnected\", 1, [index:Number=1], -1)"}},
        {false, joystick, "Stick:0:flight-stick Wheel:2:racing-wheel",
         {"SendPageMessage(\"gamepad-disconnected\", 1, [index:Number=3], -1)"}},
        {true, arcade, "Stick:0:flight-stick Wheel:2:racing-wheel", {}},  // index 1, unread
        {true, pad, "Stick:0:flight-stick Wheel:2:racing-wheel Pad:3:gamepad", {}},
    };
    for (const auto& step : steps) {
        Clear();
        if (step.connect) {
            fake->Connect(step.device);
        } else {
            fake->Disconnect(step.device, 0);
        }
        Poll();
        EXPECT_EQ(PadsInLastReport(), step.pads);
        Lines messages = host->Messages();
        messages.pop_back();  // the report
        EXPECT_EQ(messages, step.messages) << step.pads;
    }
    EXPECT_EQ(Held(), "W=1 G=1 F=1 A=1 gameInput1=1 dispatcher1=1");
}

struct FailingReadingCase {
    const char* name;
    GameInputKind kinds;
    FakeOperation failing;
    GameInputResult code;
    const char* line;
};
void PrintTo(const FailingReadingCase& c, std::ostream* out) { *out << c.name; }

const FailingReadingCase kFailingReadingCases[] = {
    {"racing wheel state", kWheelKinds, FakeOperation::GetRacingWheelState, -1,
     "GetRacingWheelState() not available for device 'Dev'"},
    {"flight stick state", kFlightKinds, FakeOperation::GetFlightStickState, -1,
     "GetFlightStickState() not available for device 'Dev'"},
    {"arcade stick state", kArcadeKinds, FakeOperation::GetArcadeStickState, -1,
     "GetArcadeStickState() not available for device 'Dev'"},
    {"gamepad state", kPadKinds, FakeOperation::GetGamepadState, -1, "GetGamepadState() not available for device 'Dev'"},
    {"a wheel's reading", kWheelKinds, FakeOperation::GetCurrentReading, static_cast<GameInputResult>(0x80004005),
     "GetCurrentReading() failed for device 'Dev' (-2147467259)"},
    {"a controller's reading", GameInputKindController, FakeOperation::GetCurrentReading, -7,
     "GetCurrentReading() failed for device 'Dev' (-7)"},
};

class FailingReading : public ControllerTest, public ::testing::WithParamInterface<FailingReadingCase> {};

TEST_P(FailingReading, AReadingThatFailsLeavesThePadOutWithItsLine) {
    const FailingReadingCase& c = GetParam();
    const FakeDevice device = AddController("D", 0x0d, "Dev", c.kinds);
    fake->Connect(AddController("G", 0x02, "Pad", GameInputKindGamepad));
    fake->Connect(device);
    fake->SetDeviceResult(device, c.failing, c.code);
    InitExtended();
    Clear();
    Poll();
    EXPECT_EQ(host->LogLines(), Lines{std::string("[GameInput] ") + c.line});
    EXPECT_EQ(Reports(), Lines{Report(RestingGamepad("Pad", 0))});
    EXPECT_EQ(Held(), "D=1 G=1 gameInput1=1 dispatcher1=1") << "the reading released";
    Clear();
    fake->Disconnect(device, 0);
    Poll();
    EXPECT_EQ(host->Messages().size(), 1u) << "never reported: its leaving is not announced";
}

INSTANTIATE_TEST_SUITE_P(Calls, FailingReading, ::testing::ValuesIn(kFailingReadingCases), NamedCase());

TEST_F(ControllerTest, AReadingOfAKindTheDeviceNoLongerHasFailsAsTheRuntimeSays) {
    const FakeDevice wheel = AddController("W", 0x01, "Wheel", kWheelKinds);
    fake->Connect(wheel);
    InitExtended();
    fake->SetSupportedInput(wheel, GameInputKindController);  // the kind is decided once, at connection
    Clear();
    Poll();
    EXPECT_EQ(host->LogLines(), Lines{"[GameInput] GetCurrentReading() failed for device 'Wheel' (-2088108029)"});
    EXPECT_EQ(Reports(), Lines{Report("")});
}

// The registry keeps every entry through a plain "init": the others keep
// their index, unread, unreported and unlogged, until an extended one shows them again.
TEST_F(ControllerTest, BackToPlainTheOtherKindsKeepTheirIndexUnreadAndComeBackWithExtendedReports) {
    const FakeDevice wheel = AddController("W", 0x01, "Wheel", kWheelKinds);
    const FakeDevice pad = AddController("G", 0x02, "Pad", kPadKinds);
    const FakeDevice newcomer = AddController("N", 0x03, "New", GameInputKindGamepad);
    fake->Connect(wheel);
    fake->Connect(pad);
    fake->SetDeviceResult(wheel, FakeOperation::GetRacingWheelState, -1);  // would log if read
    InitExtended();
    Poll();
    fake->SetDeviceResult(wheel, FakeOperation::GetRacingWheelState, 0);
    Poll();
    EXPECT_EQ(PadsInLastReport(), "Wheel:0:racing-wheel Pad:1:gamepad");

    Clear();
    Init(2.0);
    fake->Connect(newcomer);
    Poll();
    Poll();
    EXPECT_EQ(host->LogLines(), (Lines{"[GameInput] Successfully initialized GameInput", ConnectedLine(2, "New", 0x03)}))
        << "the wheel keeps index 0 and is not logged";
    EXPECT_EQ(Reports(), (Lines{Report(RestingPad("Pad", 1) + "," + RestingPad("New", 2)),
                                Report(RestingPad("Pad", 1) + "," + RestingPad("New", 2))}));
    for (const std::string& call : FakeCalls(*fake)) EXPECT_EQ(call.find(", W)"), std::string::npos) << call;

    Clear();
    InitExtended(3.0);
    Poll();
    EXPECT_EQ(host->LogLines(), Lines{"[GameInput] Successfully initialized GameInput"}) << "known: no new line";
    EXPECT_EQ(Reports(), Lines{Report(Pad("[0.0,0.0,0.0,0.0,0.0]", Buttons(std::string(14, '0')), "Wheel", 0,
                                          "racing-wheel") +
                                      "," + RestingGamepad("Pad", 1) + "," + RestingGamepad("New", 2))});
    Clear();
    fake->Disconnect(wheel, 0);
    Poll();
    EXPECT_EQ(host->Messages().front(), "SendPageMessage(\"gamepad-disconnected\", 1, [index:Number=0], -1)");
}

TEST_F(ControllerTest, EffectsPlayOnEveryKindThatHasMotorsButOnlyOnPadsTheReportsShow) {
    const FakeDevice wheel = AddController("W", 0x01, "Wheel", kWheelKinds);
    fake->SetRumbleMotors(wheel, GameInputRumbleLowFrequency | GameInputRumbleHighFrequency);
    fake->Connect(wheel);
    const Params dual = {NumberParam(0), StringParam("dual-rumble"), NumberParam(100), NumberParam(0),
                         NumberParam(1.0), NumberParam(0.5)};
    InitExtended();
    Poll();
    EXPECT_EQ(Reports(), Lines{Report(Pad("[0.0,0.0,0.0,0.0,0.0]", Buttons(std::string(14, '0')), "Wheel", 0,
                                          "racing-wheel", "", R"("dual-rumble")"))});
    Clear();
    Send("play-effect", dual, 4.0);
    EXPECT_EQ(FakeCalls(*fake), Lines{"W.SetRumbleState(1, 0.5, 0, 0)"});

    Init(5.0);  // ends the effect; the wheel stays registered, unseen
    Clear();
    Send("play-effect", dual, 6.0);
    Send("reset-effects", {NumberParam(0)}, 7.0);
    EXPECT_EQ(host->Messages(), (Lines{
                                    R"(SendPageMessage("", 2, [isOk:Boolean=0, result:String="invalid-parameter"], 6))",
                                    R"(SendPageMessage("", 2, [isOk:Boolean=0, result:String="invalid-parameter"], 7))",
                                }));
    EXPECT_EQ(FakeCalls(*fake), Lines{});
}

}  // namespace
