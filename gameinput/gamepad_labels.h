// What is printed on a gamepad's buttons, as extended reports give it in a
// gamepad object's "labels": one text per button of the object, in its
// order, so that a game can draw its prompts ("Cross", "A", "Options")
// without guessing from USB ids. The texts come from GameInput's labels,
// read once at connection from the pad's gamepad info. Tests and the page
// keep their own copies on purpose, as of the layouts.
#pragma once

#include "enum_table.h"
#include "report_layouts.h"
#include "platform/gameinput_interface.h"

#include <array>
#include <cstddef>
#include <string_view>

// The label values the module names. Every other value (none, unknown, and
// the icons and letters between these) has no text: "".
struct LabelText {
    GameInputLabel label;
    std::string_view text;
};
inline constexpr LabelText kLabelTexts[] = {
    {GameInputLabelXboxA, "A"},
    {GameInputLabelXboxB, "B"},
    {GameInputLabelXboxX, "X"},
    {GameInputLabelXboxY, "Y"},
    {GameInputLabelIconCross, "Cross"},
    {GameInputLabelIconCircle, "Circle"},
    {GameInputLabelIconSquare, "Square"},
    {GameInputLabelIconTriangle, "Triangle"},
    {GameInputLabelXboxMenu, "Menu"},
    {GameInputLabelXboxView, "View"},
    {GameInputLabelXboxBack, "Back"},
    {GameInputLabelXboxStart, "Start"},
    {GameInputLabelSelect, "Select"},
    {GameInputLabelStart, "Start"},
    {GameInputLabelOptions, "Options"},
    {GameInputLabelShare, "Share"},
    {GameInputLabelHome, "Home"},
    {GameInputLabelXboxLeftShoulder, "LB"},
    {GameInputLabelXboxRightShoulder, "RB"},
    {GameInputLabelXboxLeftStickButton, "LS"},
    {GameInputLabelXboxRightStickButton, "RS"},
    {GameInputLabelL1, "L1"},
    {GameInputLabelR1, "R1"},
    {GameInputLabelL3, "L3"},
    {GameInputLabelR3, "R3"},
    {GameInputLabelXboxDPadUp, "Up"},
    {GameInputLabelXboxDPadDown, "Down"},
    {GameInputLabelXboxDPadLeft, "Left"},
    {GameInputLabelXboxDPadRight, "Right"},
    {GameInputLabelArrowUp, "Up"},
    {GameInputLabelArrowDown, "Down"},
    {GameInputLabelArrowLeft, "Left"},
    {GameInputLabelArrowRight, "Right"},
};
// LetterA to LetterZ: the letter itself.
inline constexpr std::string_view kLetterTexts = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

constexpr std::string_view TextOfLabel(GameInputLabel label) {
    if (label >= GameInputLabelLetterA && label <= GameInputLabelLetterZ) {
        return kLetterTexts.substr(static_cast<std::size_t>(label - GameInputLabelLetterA), 1);
    }
    for (const LabelText& row : kLabelTexts) {
        if (row.label == label) return row.text;
    }
    return "";
}

// Where each gamepad button's label comes from: a field of its gamepad
// info, or, for a button without one, a text of its own ("" for the
// triggers and the home button, "P1" to "P4" for the paddles).
struct ButtonLabelSource {
    std::size_t button;  // GamepadButton
    GameInputLabel GameInputGamepadInfo::*field;
    std::string_view fixed;  // without a field
};
inline constexpr ButtonLabelSource kGamepadButtonLabels[] = {
    {GamepadButton::A, &GameInputGamepadInfo::aButtonLabel, ""},
    {GamepadButton::B, &GameInputGamepadInfo::bButtonLabel, ""},
    {GamepadButton::X, &GameInputGamepadInfo::xButtonLabel, ""},
    {GamepadButton::Y, &GameInputGamepadInfo::yButtonLabel, ""},
    {GamepadButton::LeftShoulder, &GameInputGamepadInfo::leftShoulderButtonLabel, ""},
    {GamepadButton::RightShoulder, &GameInputGamepadInfo::rightShoulderButtonLabel, ""},
    {GamepadButton::LeftTrigger, nullptr, ""},
    {GamepadButton::RightTrigger, nullptr, ""},
    {GamepadButton::View, &GameInputGamepadInfo::viewButtonLabel, ""},
    {GamepadButton::Menu, &GameInputGamepadInfo::menuButtonLabel, ""},
    {GamepadButton::LeftThumbstick, &GameInputGamepadInfo::leftThumbstickButtonLabel, ""},
    {GamepadButton::RightThumbstick, &GameInputGamepadInfo::rightThumbstickButtonLabel, ""},
    {GamepadButton::DPadUp, &GameInputGamepadInfo::dpadUpLabel, ""},
    {GamepadButton::DPadDown, &GameInputGamepadInfo::dpadDownLabel, ""},
    {GamepadButton::DPadLeft, &GameInputGamepadInfo::dpadLeftLabel, ""},
    {GamepadButton::DPadRight, &GameInputGamepadInfo::dpadRightLabel, ""},
    {GamepadButton::Home, nullptr, ""},
    {GamepadButton::Paddle1, nullptr, "P1"},
    {GamepadButton::Paddle2, nullptr, "P2"},
    {GamepadButton::Paddle3, nullptr, "P3"},
    {GamepadButton::Paddle4, nullptr, "P4"},
};
static_assert(IndexedByEnum(kGamepadButtonLabels, &ButtonLabelSource::button), "indexed by GamepadButton");
static_assert(std::size(kGamepadButtonLabels) == std::size(kGamepadButtons), "a label for every button");

// A gamepad's labels by GamepadButton, in fixed room: texts of the tables
// above, which live as long as the module.
using GamepadLabels = std::array<std::string_view, std::size(kGamepadButtons)>;

// The labels of a pad with this gamepad info; all "" without one.
constexpr GamepadLabels LabelsOf(const GameInputGamepadInfo* info) {
    GamepadLabels labels{};
    if (info == nullptr) return labels;
    for (const ButtonLabelSource& source : kGamepadButtonLabels) {
        labels[source.button] = source.field != nullptr ? TextOfLabel(info->*source.field) : source.fixed;
    }
    return labels;
}

// Whether a pad with this gamepad info has paddles: any paddle bit in its layout.
constexpr bool HasPaddles(const GameInputGamepadInfo* info) {
    return info != nullptr && (info->supportedLayout & kGamepadPaddleBits) != 0;
}
