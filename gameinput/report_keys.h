// The keys of the report that "input-update" carries as its "data": the
// document's, a pad object's and a button's. The values they hold that are
// texts come from their own tables: a pad's "kind" and "mapping" from
// controller_kind.h, its "vibrationEffects" from vibration_effects.h.
#pragma once

#include <initializer_list>
#include <string_view>

inline constexpr char kGamepadsKey[] = "gamepads";
// In frame reports: GameInput's clock when the poll read its pads, on which
// every timestamp of the report is.
inline constexpr char kNowKey[] = "now";

// A pad object's members, in key order: the order the library writes them
// in, and the order pad_object.cpp adds them in. Frame reports add "frames",
// "framesLost" and "timestamp"; each frame has "axes", "buttons" and
// "timestamp". Extended reports of a pad with motion sensors add "motion".
inline constexpr char kAxesKey[] = "axes";
inline constexpr char kButtonsKey[] = "buttons";
inline constexpr char kFramesKey[] = "frames";
inline constexpr char kFramesLostKey[] = "framesLost";
inline constexpr char kIdKey[] = "id";
inline constexpr char kIndexKey[] = "index";
inline constexpr char kKindKey[] = "kind";
inline constexpr char kLabelsKey[] = "labels";  // a gamepad's only
inline constexpr char kMappingKey[] = "mapping";
inline constexpr char kMotionKey[] = "motion";  // a pad with motion sensors' only
inline constexpr char kProductIdKey[] = "productId";
inline constexpr char kTimestampKey[] = "timestamp";
inline constexpr char kVendorIdKey[] = "vendorId";
inline constexpr char kVibrationEffectsKey[] = "vibrationEffects";

// A pad's "motion", likewise: its sensors' values, in frame reports its
// turn since the last report, and its sensors' reading's time.
inline constexpr char kAccelerationKey[] = "acceleration";
inline constexpr char kAngularVelocityKey[] = "angularVelocity";
inline constexpr char kOrientationKey[] = "orientation";
inline constexpr char kRotationKey[] = "rotation";
inline constexpr char kRotationLostKey[] = "rotationLost";

// A button's, likewise.
inline constexpr char kPressedKey[] = "pressed";
inline constexpr char kValueKey[] = "value";

namespace report_keys {
constexpr bool InKeyOrder(std::initializer_list<std::string_view> keys) {
    std::string_view previous;
    for (const std::string_view key : keys) {
        if (!(previous < key)) return false;
        previous = key;
    }
    return true;
}
}  // namespace report_keys

static_assert(report_keys::InKeyOrder({kGamepadsKey, kNowKey}));
static_assert(report_keys::InKeyOrder({kAxesKey, kButtonsKey, kFramesKey, kFramesLostKey, kIdKey, kIndexKey, kKindKey,
                                       kLabelsKey, kMappingKey, kMotionKey, kProductIdKey, kTimestampKey, kVendorIdKey,
                                       kVibrationEffectsKey}));
static_assert(report_keys::InKeyOrder(
    {kAccelerationKey, kAngularVelocityKey, kOrientationKey, kRotationKey, kRotationLostKey, kTimestampKey}));
static_assert(report_keys::InKeyOrder({kAxesKey, kButtonsKey, kTimestampKey}));
static_assert(report_keys::InKeyOrder({kPressedKey, kValueKey}));
