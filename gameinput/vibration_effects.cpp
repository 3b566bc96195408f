#include "vibration_effects.h"

#include "extension.h"
#include "log.h"
#include "platform/monotonic_clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr double kLongestTimeMs = 5000.0;  // as browsers clamp duration and startDelay
constexpr GameInputRumbleParams kStill = {0.0f, 0.0f, 0.0f, 0.0f};

// Parameters 3 to 8 of "play-effect", each a Number that counts as 0 when left off.
struct NumberParameter {
    enum Kind { Time, Magnitude } kind;
    std::int64_t EffectRequest::*time;
    float GameInputRumbleParams::*motor;
};
constexpr NumberParameter kNumberParameters[] = {
    {NumberParameter::Time, &EffectRequest::duration, nullptr},
    {NumberParameter::Time, &EffectRequest::startDelay, nullptr},
    {NumberParameter::Magnitude, nullptr, &GameInputRumbleParams::lowFrequency},   // strongMagnitude
    {NumberParameter::Magnitude, nullptr, &GameInputRumbleParams::highFrequency},  // weakMagnitude
    {NumberParameter::Magnitude, nullptr, &GameInputRumbleParams::leftTrigger},
    {NumberParameter::Magnitude, nullptr, &GameInputRumbleParams::rightTrigger},
};

// Whole microseconds, rounded up: a time above 0 never becomes 0.
std::int64_t Microseconds(double milliseconds) {
    return static_cast<std::int64_t>(std::ceil(std::clamp(milliseconds, 0.0, kLongestTimeMs) * 1000.0));
}

std::optional<EffectType> TypeNamed(const MessageParam& param) {
    if (param.type != MessageParamType::String || param.text == nullptr) {
        return std::nullopt;
    }
    const std::string_view name(param.text, std::strlen(param.text));
    for (const EffectTypeName& known : kEffectTypes) {
        if (known.name == name) {
            return known.type;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<EffectRequest> ParseEffectRequest(const MessageParam* params, std::uint64_t count) {
    if (params == nullptr || count < 2 || params[0].type != MessageParamType::Number) {
        return std::nullopt;
    }
    EffectRequest request;
    request.index = params[0].number;
    const std::optional<EffectType> type = TypeNamed(params[1]);
    if (!type) {
        return std::nullopt;
    }
    request.type = *type;
    const std::uint64_t given = std::min<std::uint64_t>(count - 2, std::size(kNumberParameters));
    for (std::uint64_t at = 0; at < given; ++at) {
        const MessageParam& param = params[2 + at];
        const NumberParameter& meaning = kNumberParameters[at];
        if (param.type != MessageParamType::Number || !std::isfinite(param.number)) {
            return std::nullopt;
        }
        if (meaning.kind == NumberParameter::Time) {
            request.*meaning.time = Microseconds(param.number);
        } else if (param.number < 0.0 || param.number > 1.0) {
            return std::nullopt;
        } else {
            request.motors.*meaning.motor = static_cast<float>(param.number);
        }
    }
    if (request.type == EffectType::DualRumble) {
        request.motors.leftTrigger = request.motors.rightTrigger = 0.0f;
    }
    return request;
}

bool CanPlay(std::uint32_t motors, EffectType type) {
    const bool body = (motors & (GameInputRumbleLowFrequency | GameInputRumbleHighFrequency)) != 0;
    const bool triggers = (motors & (GameInputRumbleLeftTrigger | GameInputRumbleRightTrigger)) != 0;
    return type == EffectType::DualRumble ? body : body && triggers;
}

DeviceEntry* WrapperExtension::EntryWithIndex(double index) {
    for (DeviceEntry& entry : devices) {
        // A pad the reports do not show is no pad to the page.
        if (ReportShows(reportForm, entry.kind) && static_cast<double>(entry.index) == index) {
            return &entry;
        }
    }
    return nullptr;
}

void WrapperExtension::StartEffect(DeviceEntry& entry) {
    Effect& effect = entry.effect;
    effect.phase = Effect::Phase::Playing;
    effect.dueAt = callTime + effect.duration;
    entry.device->SetRumbleState(&effect.motors);
}

void WrapperExtension::EndEffect(DeviceEntry& entry, EffectResult result) {
    if (entry.effect.phase == Effect::Phase::None) {
        return;
    }
    const bool rumbling = entry.effect.phase == Effect::Phase::Playing;
    const double asyncId = entry.effect.asyncId;
    entry.effect = Effect{};
    // A pad that waited for its start never rumbled: it needs no zeros.
    if (rumbling) {
        entry.device->SetRumbleState(&kStill);
    }
    SendEffectReply(asyncId, result);
}

void WrapperExtension::EndAllEffects() {
    for (DeviceEntry& entry : devices) {
        EndEffect(entry, EffectResult::Preempted);
    }
}

void WrapperExtension::RunDueEffects() {
    callTime = platform::MonotonicMicroseconds();
    for (DeviceEntry& entry : devices) {
        Effect& effect = entry.effect;
        if (effect.phase == Effect::Phase::Waiting && callTime >= effect.dueAt) {
            StartEffect(entry);
        } else if (effect.phase == Effect::Phase::Playing && callTime >= effect.dueAt) {
            EndEffect(entry, EffectResult::Complete);
        }
    }
}

void WrapperExtension::PlayEffect(const MessageParam* params, std::uint64_t count, double asyncId) {
    const std::optional<EffectRequest> request = ParseEffectRequest(params, count);
    DeviceEntry* const entry = request && InputReadable() ? EntryWithIndex(request->index) : nullptr;
    if (entry == nullptr) {
        return SendEffectReply(asyncId, EffectResult::InvalidParameter);
    }
    if (!CanPlay(entry->rumbleMotors, request->type)) {
        Log("No rumble motors for " + std::string(kEffectTypes[static_cast<int>(request->type)].name) +
                " on device '" + entry->displayName + "'",
            LogLevel::Error);
        return SendEffectReply(asyncId, EffectResult::InvalidParameter);
    }
    EndEffect(*entry, EffectResult::Preempted);
    if (request->duration == 0) {
        return SendEffectReply(asyncId, EffectResult::Complete);
    }
    entry->effect = {Effect::Phase::Waiting, asyncId, callTime + request->startDelay, request->duration,
                     request->motors};
    if (request->startDelay == 0) {
        StartEffect(*entry);
    }
}

void WrapperExtension::ResetEffects(const MessageParam* params, std::uint64_t count, double asyncId) {
    DeviceEntry* const entry = params != nullptr && count >= 1 && params[0].type == MessageParamType::Number
                                   ? EntryWithIndex(params[0].number)
                                   : nullptr;
    if (entry == nullptr) {
        return SendEffectReply(asyncId, EffectResult::InvalidParameter);
    }
    EndEffect(*entry, EffectResult::Preempted);
    SendEffectReply(asyncId, EffectResult::Complete);
}
