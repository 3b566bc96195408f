// Gamepad infos for the stand-in's devices: layouts and the labels printed
// on three styles of pad, for the programs that script it (a scenario's
// "labels", a test's pad). The values are GameInput's; which texts a report
// makes of them is the module's business, not the stand-in's.
#pragma once

#include "gameinput/platform/gameinput_interface.h"

#include <cstdint>

// A standard pad's layout, and an Elite pad's, which adds its four paddles.
inline constexpr std::uint32_t kFakeStandardLayout = 0x03FF3FFF;
inline constexpr std::uint32_t kFakeEliteLayout = 0x3FFF3FFF;

// The pad GameInput knows best, as the stand-in's gamepads are unless told otherwise.
inline constexpr GameInputGamepadInfo kFakeXboxGamepadInfo = {
    .supportedLayout = kFakeStandardLayout,
    .menuButtonLabel = GameInputLabelXboxMenu,
    .viewButtonLabel = GameInputLabelXboxView,
    .aButtonLabel = GameInputLabelXboxA,
    .bButtonLabel = GameInputLabelXboxB,
    .cButtonLabel = GameInputLabelNone,
    .xButtonLabel = GameInputLabelXboxX,
    .yButtonLabel = GameInputLabelXboxY,
    .zButtonLabel = GameInputLabelNone,
    .dpadUpLabel = GameInputLabelXboxDPadUp,
    .dpadDownLabel = GameInputLabelXboxDPadDown,
    .dpadLeftLabel = GameInputLabelXboxDPadLeft,
    .dpadRightLabel = GameInputLabelXboxDPadRight,
    .leftShoulderButtonLabel = GameInputLabelXboxLeftShoulder,
    .rightShoulderButtonLabel = GameInputLabelXboxRightShoulder,
    .leftThumbstickButtonLabel = GameInputLabelXboxLeftStickButton,
    .rightThumbstickButtonLabel = GameInputLabelXboxRightStickButton,
    .extraButtonCount = 0,
    .extraAxisCount = 0,
};

// Sony's faces and names.
inline constexpr GameInputGamepadInfo kFakeSonyGamepadInfo = {
    .supportedLayout = kFakeStandardLayout,
    .menuButtonLabel = GameInputLabelOptions,
    .viewButtonLabel = GameInputLabelShare,
    .aButtonLabel = GameInputLabelIconCross,
    .bButtonLabel = GameInputLabelIconCircle,
    .cButtonLabel = GameInputLabelNone,
    .xButtonLabel = GameInputLabelIconSquare,
    .yButtonLabel = GameInputLabelIconTriangle,
    .zButtonLabel = GameInputLabelNone,
    .dpadUpLabel = GameInputLabelArrowUp,
    .dpadDownLabel = GameInputLabelArrowDown,
    .dpadLeftLabel = GameInputLabelArrowLeft,
    .dpadRightLabel = GameInputLabelArrowRight,
    .leftShoulderButtonLabel = GameInputLabelL1,
    .rightShoulderButtonLabel = GameInputLabelR1,
    .leftThumbstickButtonLabel = GameInputLabelL3,
    .rightThumbstickButtonLabel = GameInputLabelR3,
    .extraButtonCount = 0,
    .extraAxisCount = 0,
};

// Nintendo's letters, B A Y X on the bottom, right, left and top faces, L
// and R shoulders, Start and Select, and nothing printed on the sticks.
inline constexpr GameInputGamepadInfo kFakeNintendoGamepadInfo = {
    .supportedLayout = kFakeStandardLayout,
    .menuButtonLabel = GameInputLabelStart,
    .viewButtonLabel = GameInputLabelSelect,
    .aButtonLabel = GameInputLabelLetterA + ('B' - 'A'),
    .bButtonLabel = GameInputLabelLetterA,
    .cButtonLabel = GameInputLabelNone,
    .xButtonLabel = GameInputLabelLetterA + ('Y' - 'A'),
    .yButtonLabel = GameInputLabelLetterA + ('X' - 'A'),
    .zButtonLabel = GameInputLabelNone,
    .dpadUpLabel = GameInputLabelArrowUp,
    .dpadDownLabel = GameInputLabelArrowDown,
    .dpadLeftLabel = GameInputLabelArrowLeft,
    .dpadRightLabel = GameInputLabelArrowRight,
    .leftShoulderButtonLabel = GameInputLabelLetterA + ('L' - 'A'),
    .rightShoulderButtonLabel = GameInputLabelLetterA + ('R' - 'A'),
    .leftThumbstickButtonLabel = GameInputLabelNone,
    .rightThumbstickButtonLabel = GameInputLabelNone,
    .extraButtonCount = 0,
    .extraAxisCount = 0,
};
