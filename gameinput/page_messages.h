// Every message the page and the module exchange, and every text their
// replies carry, in one place: the bridge dispatches what comes in by walking
// kPageMessages, and everything that goes out takes its id and its texts
// from here. The report an "input-update" carries takes its keys from
// report_keys.h, beside this, and its layouts from report_layouts.h.
#pragma once

#include "enum_table.h"

#include <cstddef>
#include <string_view>

enum class PageMessage {
    // From the page, each with an async id.
    Init,              // optional Booleans: [true] extended reports, [true, true] frame reports; replied "isOk"
    PollGamepadState,  // no reply: "input-update" answers it
    PlayEffect,        // replied "isOk" and "result" when the effect ends
    ResetEffects,      // replied "isOk" and "result"
    // To the page, as events with async id -1.
    InputUpdate,          // "data": the report as JSON text
    GamepadDisconnected,  // "index": the pad's index
};

enum class MessageDirection { FromPage, ToPage };

struct PageMessageId {
    PageMessage message;
    MessageDirection direction;
    std::string_view id;
};

inline constexpr PageMessageId kPageMessages[] = {
    {PageMessage::Init, MessageDirection::FromPage, "init"},
    {PageMessage::PollGamepadState, MessageDirection::FromPage, "poll-gamepad-state"},
    {PageMessage::PlayEffect, MessageDirection::FromPage, "play-effect"},
    {PageMessage::ResetEffects, MessageDirection::FromPage, "reset-effects"},
    {PageMessage::InputUpdate, MessageDirection::ToPage, "input-update"},
    {PageMessage::GamepadDisconnected, MessageDirection::ToPage, "gamepad-disconnected"},
};

static_assert(IndexedByEnum(kPageMessages, &PageMessageId::message), "the table is indexed by its enum");

// The message's id, NUL-terminated: every id above is a literal.
constexpr const char* IdOf(PageMessage message) { return kPageMessages[static_cast<std::size_t>(message)].id.data(); }

// A reply has no id of its own (an empty one) and the request's async id; an
// event carries this one.
inline constexpr char kReplyId[] = "";
inline constexpr double kEventAsyncId = -1.0;

// The names of the parameters the module sends.
inline constexpr char kIsOkParameter[] = "isOk";
inline constexpr char kResultParameter[] = "result";
inline constexpr char kDataParameter[] = "data";
inline constexpr char kIndexParameter[] = "index";

// How an effect request ended, as its reply says it.
enum class EffectResult { Complete, Preempted, InvalidParameter };

struct EffectResultText {
    EffectResult result;
    bool isOk;
    const char* text;
};

inline constexpr EffectResultText kEffectResults[] = {
    {EffectResult::Complete, true, "complete"},
    {EffectResult::Preempted, true, "preempted"},
    {EffectResult::InvalidParameter, false, "invalid-parameter"},
};

static_assert(IndexedByEnum(kEffectResults, &EffectResultText::result), "the table is indexed by its enum");

constexpr const EffectResultText& TextOf(EffectResult result) {
    return kEffectResults[static_cast<std::size_t>(result)];
}
