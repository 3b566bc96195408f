// Vibration effects as the page asks for them ("play-effect",
// "reset-effects"), played through GameInput's rumble. There is no timer:
// each host call first does what has fallen due, so an effect starts and ends
// at the first host call at or after its time, up to one poll late.
#pragma once

#include "enum_table.h"
#include "platform/gameinput_interface.h"
#include "platform/host_interface.h"

#include <cstdint>
#include <optional>
#include <string_view>

enum class EffectType { DualRumble, TriggerRumble };

// One pad's effect. A pad has at most one: a newer one ends it first.
struct Effect {
    enum class Phase {
        None,
        Waiting,  // for its start delay; the pad is not rumbling yet
        Playing,  // the pad rumbles with `motors` until it ends
    };
    Phase phase = Phase::None;
    double asyncId = 0.0;      // of the request, for its one reply
    std::int64_t dueAt = 0;    // microseconds: the start while waiting, the end while playing
    std::int64_t duration = 0;  // microseconds, more than 0
    GameInputRumbleParams motors{};
};

// A "play-effect" whose parameters are all valid; which pad it is for is not
// checked here.
struct EffectRequest {
    double index = 0.0;
    EffectType type = EffectType::DualRumble;
    std::int64_t duration = 0;  // microseconds, clamped to 0..5 s
    std::int64_t startDelay = 0;
    GameInputRumbleParams motors{};
};

// None for parameters that are missing, of the wrong type, not finite, a
// magnitude outside 0..1 or an unknown type. Parameters after the eighth are
// not read.
std::optional<EffectRequest> ParseEffectRequest(const MessageParam* params, std::uint64_t count);

// Whether a pad with these GameInputRumbleMotors bits can play the type.
bool CanPlay(std::uint32_t motors, EffectType type);

// The effect types a pad can play, in the order the report lists them.
struct EffectTypeName {
    EffectType type;
    std::string_view name;
};
inline constexpr EffectTypeName kEffectTypes[] = {
    {EffectType::DualRumble, "dual-rumble"},
    {EffectType::TriggerRumble, "trigger-rumble"},
};
static_assert(IndexedByEnum(kEffectTypes, &EffectTypeName::type), "the table is indexed by type");

